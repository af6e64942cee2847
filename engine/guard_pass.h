// The input guard of a run, in passes of its own ahead of the resampler: the
// inputs are read and widened into the run's buffer with a note of what the
// guard will have to replace, and where it has anything to replace, or where
// the dither needs the generators of every frame, one pass steps the
// generators through the run and puts each replacement in its frame's place.
//
// Silence is common (gaps between takes, tails, muted parts) and every frame
// of it needs its generator state, so the generators cannot leap over a
// silent run as they do over music. Their steps are a serial chain, though,
// whose six operations a frame wait on each other: the pass splits the run
// into eight parts, leaps to the start of each with the generator tables,
// and steps the eight chains side by side, two in each register (four in the
// VEX encoding), so that the chain is an eighth as long and each instruction
// steps several frames. Where the last run needed the guard, the next one
// likely does too: the leaps go ahead of the inputs' pass, and in the VEX
// encoding the inputs are read in the loop of the replacements (see
// RunGuard). Short runs take all of it frame by frame in the resampler's
// loop, on the 32-bit path with the generators' steps in the filter pass
// (see kChainedFrom).
#pragma once

#include <cstdint>
#include <limits>

#include "engine/float_lanes.h"
#include "engine/generator.h"
#include "engine/inlining.h"
#include "engine/quad_value.h"
#include "engine/signal_chain.h"
#include "engine/sound_constants.h"
#include "engine/stereo_value.h"
#include "engine/word_lanes.h"

namespace keldarro {

// What the guard has to do in a run.
enum class Guard {
  kNothing,        // every input is music
  kEverything,     // every input is below the guard, or not a number
  kSome,           // some inputs of each kind, none of them infinite
  kSomeInfinite,   // some of each, with an infinite one among them
};

// The notes of a run's inputs: all ones in the lanes where every magnitude so
// far was at least the guard's threshold (a NaN clears its lane), and the
// largest magnitude so far that was a number (maxpd hands on its second
// operand where the first is a NaN, so a NaN leaves it as it was).
struct InputNotes {
  StereoMask above;
  StereoValue largest;
};

KELDARRO_ALWAYS_INLINE InputNotes noNotesYet() { return {allSetMask(), both(0.0)}; }

// Two sets of notes as one: each note's chain waits on one operation a step
// where two sets take turns.
KELDARRO_ALWAYS_INLINE InputNotes merged(const InputNotes& a, const InputNotes& b, double) {
  return {a.above & b.above, maxOf(a.largest, b.largest)};
}
KELDARRO_ALWAYS_INLINE InputNotes merged(const InputNotes& a, const InputNotes& b, float) {
  return {a.above & b.above, doubleBitsOf(maxOf(floatBitsOf(a.largest), floatBitsOf(b.largest)))};
}

KELDARRO_ALWAYS_INLINE void noteMagnitudes(StereoValue magnitude, StereoValue threshold, InputNotes& notes) {
  notes.above = notes.above & greaterOrEqual(magnitude, threshold);
  notes.largest = maxOf(magnitude, notes.largest);
}

KELDARRO_ALWAYS_INLINE void noteMagnitudes(FloatLanes magnitude, FloatLanes threshold, InputNotes& notes) {
  notes.above = notes.above & doubleBitsOf(greaterOrEqual(magnitude, threshold));
  notes.largest = doubleBitsOf(maxOf(magnitude, floatBitsOf(notes.largest)));
}

// A music input is at least the threshold and finite; a NaN or an input
// below the threshold is replaced outright; an infinite one is replaced too,
// and is the only kind that the test against the threshold alone lets pass.
KELDARRO_ALWAYS_INLINE Guard guardOf(bool allAbove, bool allFinite, bool allBelow) {
  if (allAbove && allFinite) return Guard::kNothing;
  if (allBelow) return Guard::kEverything;
  return allFinite ? Guard::kSome : Guard::kSomeInfinite;
}

KELDARRO_ALWAYS_INLINE Guard guardOf(const InputNotes& n, double) {
  const StereoValue largest = n.largest;
  return guardOf(laneBits(n.above) == 3,
                 laneBits(lessThan(largest, both(std::numeric_limits<double>::infinity()))) == 3,
                 laneBits(lessThan(largest, both(kInputGuardBelow))) == 3);
}

KELDARRO_ALWAYS_INLINE Guard guardOf(const InputNotes& n, float) {
  const FloatLanes largest = floatBitsOf(n.largest);
  return guardOf(laneBits(floatBitsOf(n.above)) == 15,
                 laneBits(lessThan(largest, allFloats(std::numeric_limits<float>::infinity()))) == 15,
                 laneBits(lessThan(largest, allFloats(kInputGuardBelowFloat))) == 15);
}

// The run's inputs from the host's channel buffers into `x`, each frame a
// pair of its channels, widened to double, and their notes added to
// `notes`. Without `kKeep`, only the notes: where a run is all replaced, the
// values are never read.
template <bool kKeep>
KELDARRO_ALWAYS_INLINE void noteRun(const double* left, const double* right, int32_t count, StereoValue* x,
                                    InputNotes& notes) {
  InputNotes rightNotes = noNotesYet();
  const StereoValue threshold = both(kInputGuardBelow);
  int32_t j = 0;
  for (; j + 1 < count; j += 2) {
    const StereoValue l = loadPair(left + j), r = loadPair(right + j);
    if constexpr (kKeep) {
      x[j] = firstLanesOf(l, r);
      x[j + 1] = secondLanesOf(l, r);
    }
    noteMagnitudes(absOf(l), threshold, notes);
    noteMagnitudes(absOf(r), threshold, rightNotes);
  }
  notes = merged(notes, rightNotes, double{});
  if (j < count) {
    // The frame's pair in both lanes: the notes take each sample twice.
    const StereoValue frame = loadFrame(left + j, right + j);
    if constexpr (kKeep) x[j] = frame;
    noteMagnitudes(absOf(frame), threshold, notes);
  }
}

// Floats widen to doubles exactly; the notes are taken on the floats, four
// at a time, against the smallest float that the guard passes.
template <bool kKeep>
KELDARRO_ALWAYS_INLINE void noteRun(const float* left, const float* right, int32_t count, StereoValue* x,
                                    InputNotes& notes) {
  InputNotes laterNotes = noNotesYet();
  const FloatLanes threshold = allFloats(kInputGuardBelowFloat);
  // Two frames' pairs of channels, widened into their places; the floats for
  // the notes.
  auto load = [&](int32_t at) KELDARRO_ALWAYS_INLINE_LAMBDA {
    const FloatLanes l = loadFloatPair(left + at), r = loadFloatPair(right + at);
    const FloatLanes frames = interleaveLow(l, r);  // left 0, right 0, left 1, right 1
    if constexpr (kKeep) {
      x[at] = widenLowPair(frames);
      x[at + 1] = widenLowPair(highHalfOf(frames));
    }
    return magnitudesOf(frames);
  };
  int32_t j = 0;
  for (; j + 3 < count; j += 4) {
    noteMagnitudes(load(j), threshold, notes);
    noteMagnitudes(load(j + 2), threshold, laterNotes);
  }
  if (j + 1 < count) {
    noteMagnitudes(load(j), threshold, notes);
    j += 2;
  }
  notes = merged(notes, laterNotes, float{});
  if (j < count) {
    // The frame's pair twice over.
    const FloatLanes frame = interleaveLow(loadFloat(left + j), loadFloat(right + j));
    if constexpr (kKeep) x[j] = widenLowPair(frame);
    noteMagnitudes(magnitudesOf(lowHalvesOf(frame, frame)), threshold, notes);
  }
}

// The same from no notes; returns what the guard has to do with the run.
template <bool kKeep = true, typename Sample>
KELDARRO_ALWAYS_INLINE Guard loadRun(const Sample* left, const Sample* right, int32_t count, StereoValue* x) {
  InputNotes notes = noNotesYet();
  noteRun<kKeep>(left, right, count, x, notes);
  return guardOf(notes, Sample{});
}

// The same where the last run was all replaced: silence tends to go on, so
// the notes come first, and the values only where the run turns out not to
// be all replaced.
template <typename Sample>
KELDARRO_ALWAYS_INLINE Guard loadRun(const Sample* left, const Sample* right, int32_t count, StereoValue* x,
                                     Guard last) {
  if (last == Guard::kEverything) {
    const Guard guard = loadRun<false>(left, right, count, x);
    if (guard == Guard::kEverything) return guard;
  }
  return loadRun<true>(left, right, count, x);
}

// The guard's replacement values for the frames whose generator states are
// the low and the high pair of `states`: state × kInputGuardScale, the state
// taken exactly as 2^52 + state (in the low half of a double with the
// exponent of 2^52) less 2^52.
KELDARRO_ALWAYS_INLINE StereoValue replacementOf(WordLanes statePair) {
  return (asDoubleBits(statePair) - both(0x1p52)) * both(kInputGuardScale);
}
KELDARRO_ALWAYS_INLINE StereoValue lowReplacement(WordLanes states) {
  return replacementOf(interleaveLow(states, allWords(0x43300000u)));
}
KELDARRO_ALWAYS_INLINE StereoValue highReplacement(WordLanes states) {
  return replacementOf(interleaveHigh(states, allWords(0x43300000u)));
}

// One frame's guarded input from its input and its replacement, as the guard
// has to treat the run.
template <typename Pick, Guard kGuard>
KELDARRO_ALWAYS_INLINE void guardFrame(StereoValue& x, StereoValue replacement) {
  if constexpr (kGuard == Guard::kEverything) {
    x = replacement;
  } else if constexpr (kGuard == Guard::kSome) {
    // A NaN fails the comparison and is replaced.
    const StereoMask music = greaterOrEqual(absOf(x), both(kInputGuardBelow));
    x = select<Pick>(music, x, replacement);
  } else if constexpr (kGuard == Guard::kSomeInfinite) {
    x = select<Pick>({musicLanes(x.v)}, x, replacement);
  }
}

// Runs this long go in eight chains, runs from a quarter of that in four;
// shorter ones step one chain, since the leaps to the parts would cost more.
constexpr int32_t kEightChainsFrom = 64;
constexpr int32_t kFourChainsFrom = 16;

// The chains of a run: how many, the frames of each (the frames left over
// after them go on from the last chain's end), and where each starts, the
// state after i · part steps for chain i. Worked out ahead of the inputs'
// pass, so that the leaps, which wait on nothing but the run's first state,
// go on beside it.
struct GeneratorChains {
  int chains;
  int32_t part;
  GeneratorPair starts[8];
};

// A leap with one table, both channels; inline, unlike leapBy.
KELDARRO_ALWAYS_INLINE GeneratorPair leapPair(GeneratorPair g, const LeapTable& table) {
  return generatorPair(leap(leftOf(g), table), leap(rightOf(g), table));
}

// Each start a leap from an earlier one, as few of them after each other as
// there can be: by part, 2 · part and 4 · part, one table each where part is
// a power of two (as in every run of 128 frames).
KELDARRO_ALWAYS_INLINE GeneratorChains chainsFor(GeneratorPair start, int32_t count) {
  GeneratorChains c;
  c.chains = count >= kEightChainsFrom ? 8 : count >= kFourChainsFrom ? 4 : 1;
  c.part = count / c.chains;
  c.starts[0] = start;
  if (c.chains == 1) return c;
  GeneratorPair* const s = c.starts;
  const int32_t part = c.part;
  if ((part & (part - 1)) == 0) {
    const int p = __builtin_ctz(static_cast<uint32_t>(part));
    const LeapTable &once = kLeaps.by[p], &twice = kLeaps.by[p + 1], &fourTimes = kLeaps.by[p + 2];
    s[1] = leapPair(start, once);
    s[2] = leapPair(start, twice);
    s[3] = leapPair(s[1], twice);
    if (c.chains == 8) {
      s[4] = leapPair(start, fourTimes);
      s[5] = leapPair(s[1], fourTimes);
      s[6] = leapPair(s[2], fourTimes);
      s[7] = leapPair(s[3], fourTimes);
    }
    return c;
  }
  s[1] = leapBy(start, part);
  s[2] = leapBy(start, 2 * part);
  s[3] = leapBy(s[1], 2 * part);
  if (c.chains == 8) {
    s[4] = leapBy(start, 4 * part);
    s[5] = leapBy(s[1], 4 * part);
    s[6] = leapBy(s[2], 4 * part);
    s[7] = leapBy(s[3], 4 * part);
  }
  return c;
}

// Steps the generators through the first kChains · part frames of a run
// from the chains' starts, with each frame's input in `x` guarded as
// `kGuard` says (frame j's input is replaced by the state after j steps),
// and, where `kStore`, each frame's state after its step in `stepped`, for
// the dither. Returns the state after those frames.
template <typename Pick, Guard kGuard, bool kStore, int kChains>
KELDARRO_ALWAYS_INLINE GeneratorPair guardChains(const GeneratorPair* starts, int32_t part, StereoValue* x,
                                                 PackedGenerators* stepped) {
  if constexpr (kChains == 1) {
    GeneratorPair g = starts[0];
    for (int32_t j = 0; j < part; ++j) {
      guardFrame<Pick, kGuard>(x[j], lowReplacement(g.states));
      g = xorshiftStep(g);
      if constexpr (kStore) pack(stepped[j], g.states);
    }
    return g;
  } else {
    // Two chains to a register, the frame of the even one in the low pair of
    // lanes.
    constexpr int kRegisters = kChains / 2;
    WordLanes chains[kRegisters];
    for (int r = 0; r < kRegisters; ++r) chains[r] = lowHalvesOf(starts[2 * r].states, starts[2 * r + 1].states);
    for (int32_t k = 0; k < part; ++k) {
      for (int r = 0; r < kRegisters; ++r) {
        guardFrame<Pick, kGuard>(x[2 * r * part + k], lowReplacement(chains[r]));
        guardFrame<Pick, kGuard>(x[(2 * r + 1) * part + k], highReplacement(chains[r]));
      }
      for (int r = 0; r < kRegisters; ++r) chains[r] = xorshiftStep(GeneratorPair{chains[r]}).states;
      if constexpr (kStore) {
        for (int r = 0; r < kRegisters; ++r) {
          pack(stepped[2 * r * part + k], chains[r]);
          pack(stepped[(2 * r + 1) * part + k], highHalfOf(chains[r]));
        }
      }
    }
    return {highHalfOf(chains[kRegisters - 1])};
  }
}

// The eight chains four to a register, in the VEX encoding: each of the
// 256-bit operations steps four frames, or works out the replacements of two.
// Not forced inline, as FusedMath's functions (see math_policies.h): only the
// code for CPUs that have these instructions takes it in.
#define KELDARRO_WIDE_TARGET __attribute__((target("avx2,fma")))

// A frame's pair of doubles in memory, for the loads and stores of halves.
KELDARRO_ALWAYS_INLINE double* lanesOf(StereoValue* frame) { return reinterpret_cast<double*>(frame); }

// Frames a and b of the lower two chains of `chains`, c and d of the upper
// two: their guarded inputs.
template <Guard kGuard>
KELDARRO_WIDE_TARGET inline void guardFourFrames(WideWordLanes chains, StereoValue* a, StereoValue* b,
                                                 StereoValue* c, StereoValue* d) {
  const WideWordLanes biasBits = allWideWords(0x43300000u);
  const QuadValue unbias = quadOf(-0x1p52), scale = quadOf(kInputGuardScale);
  // State × scale per lane, as replacementOf forms it.
  QuadValue ac = (asDoubleBits(interleaveLow(chains, biasBits)) + unbias) * scale;
  QuadValue bd = (asDoubleBits(interleaveHigh(chains, biasBits)) + unbias) * scale;
  if constexpr (kGuard == Guard::kSome || kGuard == Guard::kSomeInfinite) {
    const QuadValue threshold = quadOf(kInputGuardBelow);
    const QuadValue inputsAc = loadQuad(lanesOf(c), lanesOf(a));
    const QuadValue inputsBd = loadQuad(lanesOf(d), lanesOf(b));
    const QuadValue magnitudeAc = absOf(inputsAc);
    const QuadValue magnitudeBd = absOf(inputsBd);
    // A NaN fails the comparison and is replaced; an infinity passes it.
    QuadMask musicAc = greaterOrEqual(magnitudeAc, threshold);
    QuadMask musicBd = greaterOrEqual(magnitudeBd, threshold);
    if constexpr (kGuard == Guard::kSomeInfinite) {
      const QuadValue infinity = quadOf(std::numeric_limits<double>::infinity());
      musicAc = musicAc & lessThan(magnitudeAc, infinity);
      musicBd = musicBd & lessThan(magnitudeBd, infinity);
    }
    ac = select(musicAc, inputsAc, ac);
    bd = select(musicBd, inputsBd, bd);
  }
  if constexpr (kGuard != Guard::kNothing) {
    storeQuad(lanesOf(c), lanesOf(a), ac);
    storeQuad(lanesOf(d), lanesOf(b), bd);
  }
}

KELDARRO_WIDE_TARGET inline WideWordLanes xorshiftStepWide(WideWordLanes s) {
  s = s ^ shiftedLeft<13>(s);
  s = s ^ shiftedRight<17>(s);
  return s ^ shiftedLeft<5>(s);
}

// The four chains' states of a register, each to its frame's place.
KELDARRO_WIDE_TARGET inline void packFour(WideWordLanes chains, PackedGenerators& a, PackedGenerators& b,
                                          PackedGenerators& c, PackedGenerators& d) {
  const WordLanes low = lowWordsOf(chains), high = highWordsOf(chains);
  pack(a, low);
  pack(b, highHalfOf(low));
  pack(c, high);
  pack(d, highHalfOf(high));
}

// As guardChains with eight chains.
template <Guard kGuard, bool kStore>
KELDARRO_WIDE_TARGET inline GeneratorPair guardEightChainsWide(const GeneratorPair* starts, int32_t part,
                                                               StereoValue* x, PackedGenerators* stepped) {
  auto pairOfChains = [&starts](int first) KELDARRO_ALWAYS_INLINE_LAMBDA {
    return lowHalvesOf(starts[first].states, starts[first + 1].states);
  };
  WideWordLanes lower = wideWordsOf(pairOfChains(0), pairOfChains(2));
  WideWordLanes upper = wideWordsOf(pairOfChains(4), pairOfChains(6));
  for (int32_t k = 0; k < part; ++k) {
    StereoValue* const at = x + k;
    guardFourFrames<kGuard>(lower, at, at + part, at + 2 * part, at + 3 * part);
    guardFourFrames<kGuard>(upper, at + 4 * part, at + 5 * part, at + 6 * part, at + 7 * part);
    lower = xorshiftStepWide(lower);
    upper = xorshiftStepWide(upper);
    if constexpr (kStore) {
      PackedGenerators* const to = stepped + k;
      packFour(lower, to[0], to[part], to[2 * part], to[3 * part]);
      packFour(upper, to[4 * part], to[5 * part], to[6 * part], to[7 * part]);
    }
  }
  return {highHalfOf(highWordsOf(upper))};
}

// The notes of eight frames from `at` on, 256 bits at a time, into two
// sets of notes (one for each channel, or for each half of the frames).
KELDARRO_WIDE_TARGET inline void noteEightWide(const double* left, const double* right, QuadMask (&above)[2],
                                               QuadValue (&largest)[2]) {
  const QuadValue threshold = quadOf(kInputGuardBelow);
  const QuadValue magnitudes[4] = {absOf(loadQuad(left)), absOf(loadQuad(left + 4)), absOf(loadQuad(right)),
                                   absOf(loadQuad(right + 4))};
  for (int i = 0; i < 4; ++i) {
    above[i / 2] = above[i / 2] & greaterOrEqual(magnitudes[i], threshold);
    largest[i / 2] = maxOf(magnitudes[i], largest[i / 2]);
  }
}

KELDARRO_WIDE_TARGET inline void noteEightWide(const float* left, const float* right, QuadMask (&above)[2],
                                               QuadValue (&largest)[2]) {
  const WideFloatLanes threshold = allWideFloats(kInputGuardBelowFloat);
  const WideFloatLanes magnitudes[2] = {magnitudesOf(loadWideFloats(left)), magnitudesOf(loadWideFloats(right))};
  for (int i = 0; i < 2; ++i) {
    above[i] = above[i] & doubleBitsOf(greaterOrEqual(magnitudes[i], threshold));
    largest[i] = doubleBitsOf(maxOf(magnitudes[i], floatBitsOf(largest[i])));
  }
}

// Both sets of wide notes as the notes of loadRun.
KELDARRO_WIDE_TARGET inline InputNotes narrowed(const QuadMask (&above)[2], const QuadValue (&largest)[2], double) {
  return {bothHalves(above[0] & above[1]), maxOfHalves(maxOf(largest[0], largest[1]))};
}
KELDARRO_WIDE_TARGET inline InputNotes narrowed(const QuadMask (&above)[2], const QuadValue (&largest)[2], float) {
  const WideFloatLanes l = maxOf(floatBitsOf(largest[0]), floatBitsOf(largest[1]));
  return {bothHalves(above[0] & above[1]), doubleBitsOf(maxOfHalves(l))};
}

// Where the last run was all replaced, this one likely is too: its eight
// chains' replacements go straight into `x`, and the notes of its inputs
// are taken in the same loop, beside the generators' steps that the
// replacements wait on. Returns what the guard has to do with the run; only
// where that is kEverything do `x`, `stepped` and `after` (the state after
// the chains' frames) hold the run's values.
template <bool kStore, typename Sample>
KELDARRO_WIDE_TARGET inline Guard replaceLikelySilence(const GeneratorChains& c, int32_t count, const Sample* left,
                                                      const Sample* right, StereoValue* x, PackedGenerators* stepped,
                                                      GeneratorPair& after) {
  const int32_t part = c.part;
  auto pairOfChains = [&c](int first) KELDARRO_ALWAYS_INLINE_LAMBDA {
    return lowHalvesOf(c.starts[first].states, c.starts[first + 1].states);
  };
  WideWordLanes lower = wideWordsOf(pairOfChains(0), pairOfChains(2));
  WideWordLanes upper = wideWordsOf(pairOfChains(4), pairOfChains(6));
  QuadMask above[2] = {allSetQuad(), allSetQuad()};
  QuadValue largest[2] = {quadOf(0.0), quadOf(0.0)};
  for (int32_t k = 0; k < part; ++k) {
    noteEightWide(left + 8 * k, right + 8 * k, above, largest);
    StereoValue* const at = x + k;
    guardFourFrames<Guard::kEverything>(lower, at, at + part, at + 2 * part, at + 3 * part);
    guardFourFrames<Guard::kEverything>(upper, at + 4 * part, at + 5 * part, at + 6 * part, at + 7 * part);
    lower = xorshiftStepWide(lower);
    upper = xorshiftStepWide(upper);
    if constexpr (kStore) {
      PackedGenerators* const to = stepped + k;
      packFour(lower, to[0], to[part], to[2 * part], to[3 * part]);
      packFour(upper, to[4 * part], to[5 * part], to[6 * part], to[7 * part]);
    }
  }
  after = {highHalfOf(highWordsOf(upper))};
  InputNotes notes = narrowed(above, largest, Sample{});
  const int32_t done = 8 * part;
  noteRun<false>(left + done, right + done, count - done, nullptr, notes);
  return guardOf(notes, Sample{});
}

// Frames a and c of the host's channel buffers, each a pair of its
// channels, widened to double: frame a in the lower half.
KELDARRO_WIDE_TARGET inline QuadValue twoFramesWide(const double* left, const double* right, int32_t a, int32_t c) {
  return quadOf(loadFrame(left + a, right + a), loadFrame(left + c, right + c));
}
KELDARRO_WIDE_TARGET inline QuadValue twoFramesWide(const float* left, const float* right, int32_t a, int32_t c) {
  const FloatLanes frameA = interleaveLow(loadFloat(left + a), loadFloat(right + a));
  const FloatLanes frameC = interleaveLow(loadFloat(left + c), loadFloat(right + c));
  return widenFloats(lowHalvesOf(frameA, frameC));
}

// Frames a and c picked or replaced into their places, from the states in
// the unpacked lanes of `biased`, with the full test; `allMusic` and
// `anyMusic` take its outcome.
template <typename Sample>
KELDARRO_WIDE_TARGET inline void guardTwoFrames(WideWordLanes biased, const Sample* left, const Sample* right,
                                                int32_t a, int32_t c, StereoValue* x, QuadMask& allMusic,
                                                QuadMask& anyMusic) {
  const QuadValue replacement = (asDoubleBits(biased) + quadOf(-0x1p52)) * quadOf(kInputGuardScale);
  const QuadValue input = twoFramesWide(left, right, a, c);
  const QuadValue magnitude = absOf(input);
  const QuadMask music = greaterOrEqual(magnitude, quadOf(kInputGuardBelow)) &
                         lessThan(magnitude, quadOf(std::numeric_limits<double>::infinity()));
  allMusic = allMusic & music;
  anyMusic = anyMusic | music;
  storeQuad(lanesOf(&x[c]), lanesOf(&x[a]), select(music, input, replacement));
}

// Where the last run had inputs of both kinds, this one likely has too: each
// frame's input is read straight from the host's buffers in the loop of its
// replacement and picked or replaced there, with the full test (so that the
// values are right whatever the inputs are). Returns a guess for the next
// run (kNothing, kEverything or kSome); the run's values are in `x`,
// `stepped`, and the state after it is returned in `after`.
template <bool kStore, typename Sample>
KELDARRO_WIDE_TARGET inline Guard guardLikelyMixed(const GeneratorChains& c, const Sample* left,
                                                  const Sample* right, StereoValue* x, PackedGenerators* stepped,
                                                  GeneratorPair& after) {
  const int32_t part = c.part;
  auto pairOfChains = [&c](int first) KELDARRO_ALWAYS_INLINE_LAMBDA {
    return lowHalvesOf(c.starts[first].states, c.starts[first + 1].states);
  };
  WideWordLanes chains[2] = {wideWordsOf(pairOfChains(0), pairOfChains(2)),
                             wideWordsOf(pairOfChains(4), pairOfChains(6))};
  const WideWordLanes biasBits = allWideWords(0x43300000u);
  QuadMask allMusic = allSetQuad(), anyMusic = noneSetQuad();
  for (int32_t k = 0; k < part; ++k) {
    for (int r = 0; r < 2; ++r) {
      const int32_t a = (4 * r) * part + k;
      guardTwoFrames(interleaveLow(chains[r], biasBits), left, right, a, a + 2 * part, x, allMusic,
                     anyMusic);
      guardTwoFrames(interleaveHigh(chains[r], biasBits), left, right, a + part, a + 3 * part, x, allMusic,
                     anyMusic);
      chains[r] = xorshiftStepWide(chains[r]);
    }
    if constexpr (kStore) {
      PackedGenerators* const to = stepped + k;
      packFour(chains[0], to[0], to[part], to[2 * part], to[3 * part]);
      packFour(chains[1], to[4 * part], to[5 * part], to[6 * part], to[7 * part]);
    }
  }
  after = {highHalfOf(highWordsOf(chains[1]))};
  const int all = laneBits(allMusic), any = laneBits(anyMusic);
  return all == 15 ? Guard::kNothing : any == 0 ? Guard::kEverything : Guard::kSome;
}

// The whole run through its chains, then the frames left over after them.
template <typename Pick, Guard kGuard, bool kStore>
KELDARRO_ALWAYS_INLINE GeneratorPair guardRun(const GeneratorChains& c, int32_t count, StereoValue* x,
                                              PackedGenerators* stepped) {
  GeneratorPair g;
  if (c.chains == 8) {
    if constexpr (Pick::kWideChains)
      g = guardEightChainsWide<kGuard, kStore>(c.starts, c.part, x, stepped);
    else
      g = guardChains<Pick, kGuard, kStore, 8>(c.starts, c.part, x, stepped);
  } else if (c.chains == 4) {
    g = guardChains<Pick, kGuard, kStore, 4>(c.starts, c.part, x, stepped);
  } else {
    return guardChains<Pick, kGuard, kStore, 1>(c.starts, count, x, stepped);
  }
  const int32_t done = c.chains * c.part;
  return guardChains<Pick, kGuard, kStore, 1>(&g, count - done, x + done, kStore ? stepped + done : stepped);
}

// The same for the guard that the run's notes call for.
template <typename Pick, bool kStore>
KELDARRO_ALWAYS_INLINE GeneratorPair guardRun(Guard guard, const GeneratorChains& c, int32_t count, StereoValue* x,
                                              PackedGenerators* stepped) {
  switch (guard) {
    case Guard::kNothing:
      return guardRun<Pick, Guard::kNothing, kStore>(c, count, x, stepped);
    case Guard::kEverything:
      return guardRun<Pick, Guard::kEverything, kStore>(c, count, x, stepped);
    case Guard::kSome:
      return guardRun<Pick, Guard::kSome, kStore>(c, count, x, stepped);
    case Guard::kSomeInfinite:
      break;
  }
  return guardRun<Pick, Guard::kSomeInfinite, kStore>(c, count, x, stepped);
}

// Two frames' inputs from the host's channel buffers, each frame a pair of
// its channels, for the frame-by-frame loop of short runs; returns what the
// guard has to do with them (all four samples tested at once): kNothing,
// kEverything, or kSomeInfinite for the full test.
KELDARRO_ALWAYS_INLINE Guard loadTwoFrames(const double* left, const double* right, StereoValue& x0,
                                           StereoValue& x1) {
  const StereoValue l = loadPair(left), r = loadPair(right);
  x0 = firstLanesOf(l, r);
  x1 = secondLanesOf(l, r);
  if (allLanes(StereoMask{musicLanes(l.v)} & StereoMask{musicLanes(r.v)})) return Guard::kNothing;
  const StereoValue threshold = both(kInputGuardBelow);
  const StereoMask below = lessThan(absOf(l), threshold) & lessThan(absOf(r), threshold);
  return allLanes(below) ? Guard::kEverything : Guard::kSomeInfinite;
}

// Floats widen to doubles exactly, and are tested four at a time.
KELDARRO_ALWAYS_INLINE Guard loadTwoFrames(const float* left, const float* right, StereoValue& x0, StereoValue& x1) {
  const FloatLanes frames = interleaveLow(loadFloatPair(left), loadFloatPair(right));  // l0, r0, l1, r1
  x0 = widenLowPair(frames);
  x1 = widenLowPair(highHalfOf(frames));
  const FloatLanes magnitude = magnitudesOf(frames);
  const FloatMask usable = greaterOrEqual(magnitude, allFloats(kInputGuardBelowFloat)) &
                           lessThan(magnitude, allFloats(std::numeric_limits<float>::infinity()));
  if (laneBits(usable) == 15) return Guard::kNothing;
  const FloatMask below = lessThan(magnitude, allFloats(kInputGuardBelowFloat));
  return laneBits(below) == 15 ? Guard::kEverything : Guard::kSomeInfinite;
}

// Runs shorter than this are read, guarded and stepped through frame by
// frame in the resampler's loop instead: the leaps to the chains, and a pass
// of their own, would cost more than they save, and the resampler's own work
// hides the steps' chain. On the 32-bit path the filter pass takes the
// steps, and the resampler's loop steps only as far as a replacement needs
// (see guardAndMixFrameByFrame in run_passes.h).
constexpr int32_t kChainedFrom = 32;

// Short runs of the 64-bit path from this many frames on leap the
// generators over their frames where they are all music: the leap costs
// about as much as the steps, but the resampler's loop no longer waits for
// their chain. Measured in the VEX code: calls of 16, 20, 24 and 31 frames
// 5–6 % faster, 17 to 19 about even, 8 and 12 frames 4 % slower.
constexpr int32_t kShortLeapFrom = 16;

// The input guard through the runs of one call, and the generators with it.
// The dither needs the generators at every frame, the 64-bit path only where
// an input is not music: in a long call (kLeap) they leap over the runs of
// music, which takes them out of the work of every frame.
template <typename Math, bool kLeap, bool kDithered>
class RunGuard {
 public:
  // The run's inputs from the host's buffers into `x`, with every replacement
  // in place and the generators after the run in `generators` (and each
  // frame's in `stepped`). Returns false where the run is too short for
  // that (and, on the 64-bit path, not all music): the resampler's loop is
  // to do it, from the generators as they are left.
  template <typename Sample>
  KELDARRO_ALWAYS_INLINE bool run(GeneratorPair& generators, const Sample* left, const Sample* right, int32_t count,
                                  StereoValue* x, PackedGenerators* stepped) {
    constexpr bool kAlwaysNeeded = kDithered || !kLeap;
    // Where the generators are likely needed (the last run needed them, or
    // always), their chains are set up before the inputs are read, beside
    // that pass: the leaps wait on nothing else.
    const bool chained = count >= kChainedFrom;
    const bool likely = chained && (kAlwaysNeeded || last_ != Guard::kNothing);
    GeneratorChains chains;
    if (likely) chains = chainsFrom(generators, count);
    if constexpr (Math::kWideChains) {
      if (likely && chains.chains == 8 && last_ == Guard::kEverything) {
        // Silence tends to go on (see replaceLikelySilence).
        GeneratorPair after;
        last_ = replaceLikelySilence<kDithered>(chains, count, left, right, x, stepped, after);
        if (last_ == Guard::kEverything) {
          generators = rest<Guard::kEverything>(after, chains, count, x, stepped);
          return true;
        }
        loadRun(left, right, count, x);
        generators = guardRun<Math, kDithered>(last_, chains, count, x, stepped);
        return true;
      }
      if (likely && chains.chains == 8 && last_ != Guard::kNothing) {
        // And inputs of both kinds tend to go on.
        GeneratorPair after;
        last_ = guardLikelyMixed<kDithered>(chains, left, right, x, stepped, after);
        const int32_t done = 8 * chains.part;
        loadRun(left + done, right + done, count - done, x + done);
        generators = rest<Guard::kSomeInfinite>(after, chains, count, x, stepped);
        return true;
      }
    }
    if (!chained) {
      // Only a call's last run can be short: no guess for the next. The
      // 64-bit path needs the generators only where an input is replaced:
      // a short run of music leaps them over its frames in one go (see
      // kShortLeapFrom), which takes their chain of steps, six operations a
      // frame that wait on each other, out of the resampler's loop.
      if (!kDithered && count >= kShortLeapFrom && loadRun(left, right, count, x) == Guard::kNothing) {
        generators = leapBy(generators, behind_ + count);
        behind_ = 0;
        return true;
      }
      catchUp(generators);
      return false;
    }
    last_ = loadRun(left, right, count, x, last_);
    if (!kAlwaysNeeded && last_ == Guard::kNothing) {
      behind_ += count;
      if (behind_ > kLongestLeap - kLongestRun) catchUp(generators);
      return true;
    }
    if (!likely) chains = chainsFrom(generators, count);
    generators = guardRun<Math, kDithered>(last_, chains, count, x, stepped);
    return true;
  }

  // The generators at the end of the call.
  KELDARRO_ALWAYS_INLINE void finish(GeneratorPair& generators) { catchUp(generators); }

 private:
  static constexpr int32_t kLongestRun = 128;

  KELDARRO_ALWAYS_INLINE void catchUp(GeneratorPair& generators) {
    if (kLeap && behind_ > 0) {
      generators = leapBy(generators, behind_);
      behind_ = 0;
    }
  }

  KELDARRO_ALWAYS_INLINE GeneratorChains chainsFrom(GeneratorPair& generators, int32_t count) {
    catchUp(generators);
    return chainsFor(generators, count);
  }

  // The frames after the eight chains', one chain on from `after`.
  template <Guard kGuard>
  static KELDARRO_ALWAYS_INLINE GeneratorPair rest(GeneratorPair after, const GeneratorChains& chains, int32_t count,
                                                   StereoValue* x, PackedGenerators* stepped) {
    const int32_t done = 8 * chains.part;
    return guardChains<Math, kGuard, kDithered, 1>(&after, count - done, x + done,
                                                   kDithered ? stepped + done : stepped);
  }

  // What the guard had to do in the last run.
  Guard last_ = Guard::kNothing;
  // How many steps the generators are behind the frames: they leap over
  // those in one go when a value of theirs is needed, or at the end.
  int32_t behind_ = 0;
};

}  // namespace keldarro
