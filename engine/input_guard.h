// The input guard: x = 0 where x is not finite; then, where |x| <
// kInputGuardBelow, x = generator · kInputGuardScale.
// This is its frame form; its run form, which reads a whole run of inputs and
// steps the generators in chains side by side, is guard_pass.h.
#pragma once

#include <limits>

#include "engine/generator.h"
#include "engine/sound_constants.h"
#include "engine/stereo_value.h"

namespace keldarro {

// A non-finite sample (from a misbehaving upstream plug-in) counts as silence,
// so one bad sample cannot poison the channel's state for the rest of the
// session; silence then gets the generator's small replacement value.
KELDARRO_ALWAYS_INLINE StereoValue guardUnusualInput(StereoValue x, GeneratorPair generators) {
  x = keepWhere(isFinite(x), x);
  const StereoMask tiny = lessThan(absOf(x), both(kInputGuardBelow));
  return select(tiny, asDoubles(generators) * both(kInputGuardScale), x);
}

// Music is neither tiny nor non-finite: all ones in the lanes of `x` that
// are music. Each constant is the second operand of its comparison, where
// the VEX encoding can read it from memory.
KELDARRO_ALWAYS_INLINE __m128d musicLanes(__m128d x) {
  const StereoValue a = absOf({x});
  return (greaterOrEqual(a, both(kInputGuardBelow)) &
          lessThan(a, both(std::numeric_limits<double>::infinity())))
      .m;
}

KELDARRO_ALWAYS_INLINE bool isMusic(StereoValue x) { return allLanes({musicLanes(x.v)}); }

// One test for both lanes passes music through; silence and bad samples take
// the full guard.
KELDARRO_ALWAYS_INLINE StereoValue guardInput(StereoValue x, GeneratorPair generators) {
  if (isMusic(x)) return x;
  return guardUnusualInput(x, generators);
}

// The smallest float that guardInput lets through: a float input is music
// exactly where its magnitude is at least this and finite.
constexpr float kInputGuardBelowFloat = 0x1.c87d8cp-77f;
static_assert(static_cast<double>(kInputGuardBelowFloat) >= kInputGuardBelow &&
                  static_cast<double>(0x1.c87d8ap-77f) < kInputGuardBelow,
              "the float guard must pass the very floats the double guard passes");
}  // namespace keldarro
