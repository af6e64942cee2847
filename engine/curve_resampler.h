// The curve resampler: phase += c; past 1.0, phase −= 1 and a new held point
// p1 = (1 − meltdown) · accum + meltdown · x; accum += c · x every frame; the
// curve is the Bézier ((3·p3 · q² · t + q³ · p4) + 3·p2 · q · t · t) + t³ · p1
// at t = reach(c) · phase, q = 1 − t (kCurveTriple is the 3).
// The phase step is worked out for a whole run by the control pass
// (control_pass.h); the state step and the curve go frame by frame in both
// the run and the frame form.
#pragma once

#include <cstdint>
#include <limits>

#include "engine/chain_math.h"
#include "engine/chain_state.h"
#include "engine/math_policies.h"
#include "engine/sound_constants.h"
#include "engine/stereo_value.h"

namespace keldarro {

// Up to this curve rate the reach is exactly 1.0 (see math::kReachSaturation;
// halving the rate is exact).
constexpr double kSaturatedRate = 2.0 * math::kReachSaturation;
// Glides whose ends both lie within this bound stay at or below
// kSaturatedRate at every frame (see CurveReachCache::saturatedThroughout):
// 2^-50 below it leaves room for the glide's three roundings.
constexpr double kSaturatedGlide = kSaturatedRate * (1.0 - 0x1p-50);

// The reach changes only when the curve rate does. A steady rate still
// wobbles between neighbouring doubles as the glide weights round (up to
// three of them for some rates), so four rates are remembered, each in the
// slot its two lowest bits choose: neighbouring doubles never share one, and
// the lookup is a single comparison whose outcome stays the same from frame
// to frame (always held while the rate is steady, never while it glides).
template <typename Math = BaselineMath>
class CurveReachCache {
 public:
  KELDARRO_ALWAYS_INLINE double operator()(double c) {
    if (c <= kSaturatedRate) return 1.0;
    const int slot = slotOf(c);
    return rate_[slot] == c ? reach_[slot] : remember(c, slot);
  }

  // Two frames' reaches. Where the rate glides both are new, and working
  // them out side by side takes little more than one.
  KELDARRO_ALWAYS_INLINE void pair(double c0, double c1, double& reach0, double& reach1) {
    if (c0 <= kSaturatedRate && c1 <= kSaturatedRate) {
      reach0 = reach1 = 1.0;
      return;
    }
    const int slot0 = slotOf(c0), slot1 = slotOf(c1);
    if (rate_[slot0] == c0 && rate_[slot1] == c1) {
      reach0 = reach_[slot0];
      reach1 = reach_[slot1];
      return;
    }
    rememberPair(c0, c1, reach0, reach1);
  }

  // Whether a call's rate glides from `start` to `end` with reaches to work
  // out: then nearly every frame's rate is new, and no slot would hold it.
  static KELDARRO_ALWAYS_INLINE bool glidesAbove(double start, double end) {
    return start != end && (start > kSaturatedRate || end > kSaturatedRate);
  }

  // Whether every rate of a glide from `start` to `end` has the reach 1.0
  // without a look: each frame's rate w · end + f · start (f in [0, 1], w =
  // 1 − f rounded) is at most (1 + 2^-53)² · max(|start|, |end|) before its
  // last rounding, which is monotone, so both ends within kSaturatedGlide
  // keep every frame's rate at or below kSaturatedRate. A steady rate's
  // wobbles are such glides too. NaN and infinite ends are never taken.
  static KELDARRO_ALWAYS_INLINE bool saturatedThroughout(double start, double end) {
    return allLanes(lessOrEqual(absOf(pairOf(start, end)), both(kSaturatedGlide)));
  }

  // The reaches of a run whose rate glides, from its rates: all worked out
  // anew, side by side, without a look at the slots (a steady call after it
  // fills them again).
  KELDARRO_ALWAYS_INLINE void run(const double* c, double* reach, int32_t count) const {
    Math::curveReachRun(c, reach, count);
  }

 private:
  static KELDARRO_ALWAYS_INLINE int slotOf(double c) {
    return lowWordOf(c) & (kSize - 1);
  }

  __attribute__((noinline)) double remember(double c, int slot) {
    rate_[slot] = c;
    reach_[slot] = Math::curveReach(c);
    return reach_[slot];
  }

  __attribute__((noinline)) void rememberPair(double c0, double c1, double& reach0, double& reach1) {
    const int slot0 = slotOf(c0), slot1 = slotOf(c1);
    const bool new0 = c0 > kSaturatedRate && rate_[slot0] != c0;
    const bool new1 = c1 > kSaturatedRate && rate_[slot1] != c1;
    if (new0 && new1 && c0 != c1) {
      Math::curveReachPair(c0, c1, reach0, reach1);
      rate_[slot0] = c0, reach_[slot0] = reach0;
      rate_[slot1] = c1, reach_[slot1] = reach1;
      return;
    }
    reach0 = (*this)(c0);
    reach1 = (*this)(c1);
  }

  static constexpr int kSize = 4;
  static constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
  double rate_[kSize] = {kNone, kNone, kNone, kNone};
  double reach_[kSize] = {0.0, 0.0, 0.0, 0.0};
};

// A new held point: the rate-weighted input sum, blended towards the current
// sample by the meltdown amount.
KELDARRO_ALWAYS_INLINE void takePoint(ChainState& s, StereoValue x, double meltdown) {
  s.point4 = s.point3;
  s.point3 = s.point2;
  s.tripled3 = s.tripled2;
  s.point2 = s.point1;
  s.tripled2 = s.point1 * both(kCurveTriple);
  s.point1 = both(1.0 - meltdown) * s.accum + both(meltdown) * x;
  s.accum = both(0.0);
}

// Cubic Bézier through the held points, from the oldest (t = 0) towards the
// newest (t = 1), with the Bernstein weights of one frame (the same in both
// lanes: the channels share the curve parameter).
struct CurveWeights {
  StereoValue t, q, q2, q3, t3;
};

KELDARRO_ALWAYS_INLINE StereoValue bezier(const ChainState& s, const CurveWeights& w) {
  return ((s.tripled3 * w.q2 * w.t + w.q3 * s.point4) + s.tripled2 * w.q * w.t * w.t) + w.t3 * s.point1;
}

// One frame's phase step: advance by the rate, wrap past 1.0 (taking a
// point), and the curve parameter from the new phase. The wrapped and the
// unwrapped phase are both formed and one is picked, so that each frame's
// step waits only for the addition, the comparison and the pick.
template <typename Math>
KELDARRO_ALWAYS_INLINE double phaseStep(StereoValue& phase, double c, double reach, uint8_t& take) {
  const StereoValue unit = leftOnly(1.0);
  const StereoValue advanced = addLeft(phase, leftOnly(c));
  const StereoValue wrapped = subtractLeft(advanced, unit);
  const StereoMask wraps = lessThanLeft(unit, advanced);
  phase = select<Math>(wraps, wrapped, advanced);
  // The upper lane compares 0.0 (from `unit`) and is never set.
  take = static_cast<uint8_t>(laneBits(wraps));
  return reach * leftOf(phase);
}

// The resampler's state step of one frame on its guarded input, with the
// frame's control values from `k` (a ControlRun).
template <typename Control>
KELDARRO_ALWAYS_INLINE void resampleStep(ChainState& s, const Control& k, int32_t j, StereoValue x) {
  s.accum = s.accum + both(k.cutoff()[j]) * x;
  if (k.take[j]) takePoint(s, x, k.meltdown()[j]);
}

}  // namespace keldarro
