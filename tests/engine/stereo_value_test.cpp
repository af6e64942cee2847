// The lane rules of the SIMD vocabulary that the signal code leans on: which
// operand a minimum or a maximum hands on for a NaN or a tie, what the sign
// operations do to −0 and NaN, which lanes a mask picks, and that the
// one-lane operations leave the other lane unset. A wrapper that swapped
// its operands would still pass every test of ordinary values; these catch it.
#include "engine/stereo_value.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>

#include "engine/float_lanes.h"
#include "engine/quad_value.h"
#include "engine/word_lanes.h"

namespace keldarro {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Compared as numbers, a NaN would differ from itself and −0 would equal +0. memcpy hands over the
// 64 bits without breaking the aliasing rules.
uint64_t bitsOf(double x) {
  uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

// Both lanes' bits, so that −0 differs from +0 and each NaN's sign shows.
struct LaneBits {
  uint64_t left, right;
  bool operator==(const LaneBits& o) const { return left == o.left && right == o.right; }
};
LaneBits lanesOf(StereoValue x) { return {bitsOf(leftOf(x)), bitsOf(rightOf(x))}; }
LaneBits lanesOf(double left, double right) { return {bitsOf(left), bitsOf(right)}; }
// GoogleTest finds this by argument-dependent lookup and uses it for a failed comparison; in hex a
// sign bit or a NaN can be read off.
void PrintTo(const LaneBits& b, std::ostream* os) { *os << std::hex << "{0x" << b.left << ", 0x" << b.right << "}"; }

// Both follow one rule: the first operand is handed on only if it is strictly below (or above) the
// second, otherwise the second is. So min(−0, +0) is +0, since −0 < +0 is false, and a NaN on
// either side fails the comparison in the same way.
TEST(StereoValue, MinimumAndMaximumHandOnTheSecondOperandForNaNAndTies) {
  const struct {
    const char* what;
    StereoValue got;
    LaneBits want;
  } cases[] = {
      {"min: NaN first gives the second", minOf(pairOf(kNaN, kNaN), pairOf(1.0, -kInf)), lanesOf(1.0, -kInf)},
      {"min: NaN second stays", minOf(pairOf(1.0, -kInf), pairOf(kNaN, kNaN)), lanesOf(kNaN, kNaN)},
      {"min: −0 and +0 tie", minOf(pairOf(-0.0, 0.0), pairOf(0.0, -0.0)), lanesOf(0.0, -0.0)},
      {"min: ordinary", minOf(pairOf(-2.0, 5.0), pairOf(1.0, 3.0)), lanesOf(-2.0, 3.0)},
      {"max: NaN first gives the second", maxOf(pairOf(kNaN, kNaN), pairOf(1.0, -kInf)), lanesOf(1.0, -kInf)},
      {"max: NaN second stays", maxOf(pairOf(1.0, kInf), pairOf(kNaN, kNaN)), lanesOf(kNaN, kNaN)},
      {"max: −0 and +0 tie", maxOf(pairOf(-0.0, 0.0), pairOf(0.0, -0.0)), lanesOf(0.0, -0.0)},
      {"max: ordinary", maxOf(pairOf(-2.0, 5.0), pairOf(1.0, 3.0)), lanesOf(1.0, 5.0)},
      // The clamp's bounds go first, so that the value goes on through a NaN.
      {"clamp keeps NaN", clampTo(pairOf(kNaN, -kNaN), -1.0, 1.0), lanesOf(kNaN, -kNaN)},
      {"clamp bounds", clampTo(pairOf(kInf, -3.0), -1.0, 1.0), lanesOf(1.0, -1.0)},
      {"clamp keeps −0", clampTo(pairOf(-0.0, 0.5), -1.0, 1.0), lanesOf(-0.0, 0.5)},
  };
  for (const auto& c : cases) EXPECT_EQ(lanesOf(c.got), c.want) << c.what;
}

// For keepBits, −3.0 is −1.5 × 2^1: the exponent field alone drops sign and fraction and leaves
// 2.0. 0x1.8p-1030 is subnormal, so its exponent field is zero and the result is 0.0.
TEST(StereoValue, SignOperationsTreatNegativeZeroAndNaNAsBits) {
  const struct {
    const char* what;
    StereoValue got;
    LaneBits want;
  } values[] = {
      {"abs of −0 is +0", absOf(pairOf(-0.0, -kInf)), lanesOf(0.0, kInf)},
      {"abs clears a NaN's sign", absOf(pairOf(-kNaN, kNaN)), lanesOf(kNaN, kNaN)},
      {"negation makes −0", -pairOf(0.0, -0.0), lanesOf(-0.0, 0.0)},
      {"negation of a NaN flips its sign only", -pairOf(kNaN, 2.0), lanesOf(-kNaN, -2.0)},
      {"exponent bits only", keepBits(pairOf(-3.0, 0x1.8p-1030), 0x7ff0000000000000ULL), lanesOf(2.0, 0.0)},
  };
  for (const auto& c : values) EXPECT_EQ(lanesOf(c.got), c.want) << c.what;

  // Bit 0 is the left lane, bit 1 the right. Each is the stored sign and not a comparison with
  // zero, so −0 and a negative NaN count: (−0, 0) gives 1.
  const struct {
    StereoValue x;
    int bits;
  } signs[] = {
      {pairOf(-0.0, 0.0), 1},
      {pairOf(0.0, -0.0), 2},
      {pairOf(-kNaN, kNaN), 1},
      {pairOf(-kInf, -1e-310), 3},
      {pairOf(0.0, 1.0), 0},
  };
  for (const auto& c : signs) EXPECT_EQ(signBitsOf(c.x), c.bits) << leftOf(c.x) << " " << rightOf(c.x);
}

// laneBits gives 1 for the left lane and 2 for the right. The row on NaN joins two masks with |
// and expects 0, which takes all four lane comparisons to be false.
TEST(StereoValue, ComparisonsAreOrderedAndMasksPickLanes) {
  const StereoValue a = pairOf(-0.0, kNaN), b = pairOf(0.0, kNaN);
  const struct {
    const char* what;
    StereoMask m;
    int bits;
  } cases[] = {
      {"−0 equals +0, NaN equals nothing", equalTo(a, b), 1},
      {"less than", lessThan(pairOf(1.0, 2.0), pairOf(2.0, 2.0)), 1},
      {"less or equal", lessOrEqual(pairOf(1.0, 2.0), pairOf(2.0, 2.0)), 3},
      {"greater than", greaterThan(pairOf(3.0, 2.0), pairOf(2.0, 2.0)), 1},
      {"greater or equal", greaterOrEqual(pairOf(1.0, 2.0), pairOf(2.0, 2.0)), 2},
      {"NaN is neither below nor above", lessThan(a, b) | greaterOrEqual(pairOf(kNaN, 1.0), pairOf(0.0, kNaN)), 0},
      {"finite", isFinite(pairOf(-1e308, kInf)) | isFinite(pairOf(kNaN, 0x1p-1074)), 3},
      {"and", lessThan(pairOf(0.0, 0.0), both(1.0)) & lessThan(pairOf(0.0, 2.0), both(1.0)), 1},
  };
  for (const auto& c : cases) EXPECT_EQ(laneBits(c.m), c.bits) << c.what;

  // Set on the left only: 0 < 1 holds, 2 < 1 does not.
  const StereoMask leftOnlySet = lessThan(pairOf(0.0, 2.0), both(1.0));
  const StereoValue x = pairOf(1.0, -0.0), y = pairOf(kNaN, 3.0);
  EXPECT_EQ(lanesOf(select(leftOnlySet, x, y)), lanesOf(1.0, 3.0));
  // A lane that is not kept has every bit cleared, so the −0 on the right loses its sign as well.
  EXPECT_EQ(lanesOf(keepWhere(leftOnlySet, x)), lanesOf(1.0, 0.0));
  EXPECT_EQ(lanesOf(zeroWhere(leftOnlySet, y)), lanesOf(0.0, 3.0));
  // The threshold is for the magnitude: 2^-80 is under 2^-70, so the left lane becomes +0 without
  // its sign, while 2^-60 stays.
  EXPECT_EQ(lanesOf(flushBelow(pairOf(-0x1p-80, 0x1p-60), 0x1p-70)), lanesOf(0.0, 0x1p-60));
  EXPECT_TRUE(allLanes(lessThan(x, both(2.0))));
  EXPECT_FALSE(anyLane(lessThan(x, both(-1.0))));
}

// The target attribute lets this function use AVX and FMA whatever the flags for the rest of the
// file. On a CPU without them its instructions would fault, so the test asks avxAndFmaAvailable()
// before calling it.
__attribute__((target("avx,fma"))) StereoValue blendPicked(StereoMask m, StereoValue a, StereoValue b) {
  return select<BlendPick>(m, a, b);
}

bool avxAndFmaAvailable() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx") && __builtin_cpu_supports("fma");
}

// Asked separately because AVX widens only floating-point arithmetic to 256 bits; the integer
// shifts in checkWideWords need AVX2.
bool avx2AndFmaAvailable() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

TEST(StereoValue, BlendPicksTheLanesOfTheLogicalPick) {
  if (!avxAndFmaAvailable()) GTEST_SKIP() << "the blend needs a CPU with AVX";
  const StereoValue a = pairOf(1.0, -0.0), b = pairOf(kNaN, 7.0);
  // Comparing with 1.0 turns these into all four masks, 3, 1, 2 and 0 in laneBits. The −0 in a and
  // the NaN in b show that a picked lane is copied bit for bit.
  for (const StereoValue lanes : {pairOf(0.0, 0.0), pairOf(0.0, 2.0), pairOf(2.0, 0.0), pairOf(2.0, 2.0)}) {
    const StereoMask m = lessThan(lanes, both(1.0));
    EXPECT_EQ(lanesOf(blendPicked(m, a, b)), lanesOf(select(m, a, b))) << laneBits(m);
  }
}

// The phase's recurrence lives in the left lane: its right lane must never
// be picked or counted.
TEST(StereoValue, LeftLaneOperationsLeaveTheRightLaneAsItWas) {
  const StereoValue unit = leftOnly(1.0);
  // One step with its wrap: 0.75 + 0.5 = 1.25, which is past the unit, and subtracting 1.0 leaves
  // 0.25.
  const StereoValue advanced = addLeft(leftOnly(0.75), leftOnly(0.5));
  EXPECT_EQ(lanesOf(advanced), lanesOf(1.25, 0.0));
  EXPECT_EQ(lanesOf(subtractLeft(advanced, unit)), lanesOf(0.25, 0.0));
  EXPECT_EQ(laneBits(lessThanLeft(unit, advanced)), 1);
  // The comparison is strict, so a value of exactly 1.0 does not yet count as past the unit.
  EXPECT_EQ(laneBits(lessThanLeft(unit, leftOnly(1.0))), 0);
  // The right lane is the first operand's, as bits: −0's sign bit shows.
  EXPECT_EQ(laneBits(lessThanLeft(pairOf(1.0, -0.0), leftOnly(0.0))), 2);
  // The low word is the lower 32 bits of the double: here the last bits of the fraction, 3. The
  // only bit set in −0 is the topmost, so its low word is 0.
  EXPECT_EQ(lowWordOf(0x1.0000000000003p0), 3);
  EXPECT_EQ(lowWordOf(-0.0), 0);
}

// The right shift must be logical: 0x80000001 >> 17 is 0x4000, while a shift that copied the sign
// would give 0xffffc000.
TEST(WordLanes, ShiftsBringInZerosAndHalvesInterleave) {
  const WordLanes x = lowWordsOf(0x80000001u, 0xffffffffu);
  EXPECT_EQ(firstWordOf(shiftedRight<17>(x)), 0x4000u);
  EXPECT_EQ(secondWordOf(shiftedLeft<5>(x)), 0xffffffe0u);
  EXPECT_EQ(firstWordOf(x ^ allWords(1u)), 0x80000000u);
  // A state in a double's low half beside the exponent of 2^52 reads as
  // 2^52 + state.
  const StereoValue biased = asDoubleBits(interleaveLow(x, allWords(0x43300000u)));
  EXPECT_EQ(lanesOf(biased), lanesOf(0x1p52 + 0x80000001u, 0x1p52 + 0xffffffffu));
  // The same words read as two's complement: 0x80000001 is 2^31 + 1 unsigned, but −2^31 + 1 =
  // −2147483647 signed.
  EXPECT_EQ(lanesOf(lowWordsAsSigned(x)), lanesOf(-2147483647.0, -1.0));
  // Puts the first two words of each argument side by side, so 7 and 9 land in the upper half and
  // highHalfOf brings them down again.
  const WordLanes pair = lowHalvesOf(x, lowWordsOf(7u, 9u));
  EXPECT_EQ(firstWordOf(highHalfOf(pair)), 7u);
  EXPECT_EQ(secondWordOf(highHalfOf(pair)), 9u);
  EXPECT_TRUE(allBitsSet(equalWords(pair, pair)));
  // A single differing bit in one word must be enough to make the result false.
  EXPECT_FALSE(allBitsSet(equalWords(pair, pair ^ lowWordsOf(0u, 0x100u))));
}

struct QuadLanes {
  uint64_t bits[4];
  bool operator==(const QuadLanes& o) const { return std::memcmp(bits, o.bits, sizeof bits) == 0; }
};

__attribute__((target("avx,fma"))) QuadLanes quadLanesOf(QuadValue x) {
  double d[4];
  storeQuad(d, x);
  QuadLanes q;
  for (int i = 0; i < 4; ++i) q.bits[i] = bitsOf(d[i]);
  return q;
}

QuadLanes quadLanesOf(double a, double b, double c, double d) { return {{bitsOf(a), bitsOf(b), bitsOf(c), bitsOf(d)}}; }

// The lane operations sit in this function and not in the TEST body because they need the target
// attribute; the test calls it only once the CPU check has passed.
__attribute__((target("avx,fma"))) void checkQuadLanes() {
  const double in[4] = {1.0 + 0x1p-30, kNaN, -0.0, 3.0};
  const QuadValue x = loadQuad(in);
  // The fused product's low part is the square's exact remainder.
  const QuadValue square = x * x;
  // (1 + 2^-30)² is 1 + 2^-29 + 2^-60, and rounding to a double loses the last term. Only a
  // product that is not rounded before the subtraction brings back 2^-60; a separate multiply and
  // subtract would give 0.
  EXPECT_EQ(leftOf(lowPairOf(fusedMultiplySubtract(x, x, square))), 0x1p-60);
  EXPECT_EQ(rightOf(highPairOf(fusedMultiplyAdd(x, x, quadOf(1.0)))), 10.0);
  EXPECT_EQ(quadLanesOf(absOf(x)), quadLanesOf(in[0], kNaN, 0.0, 3.0));
  // The NaN in lane 1 is the first operand, so 2.0 is handed on, as with two lanes.
  EXPECT_EQ(quadLanesOf(maxOf(x, quadOf(2.0))), quadLanesOf(2.0, 2.0, 2.0, 3.0));
  // Lane 0 is the lowest bit: 1 + 2^-30 and 3.0 reach 1.0, giving 0b1001. The NaN of lane 1 shows
  // up neither here nor in the two comparisons that follow.
  const QuadMask big = greaterOrEqual(x, quadOf(1.0));
  EXPECT_EQ(laneBits(big), 0b1001);
  EXPECT_EQ(laneBits(lessThan(x, quadOf(1.0))), 0b0100);
  EXPECT_EQ(laneBits(equalTo(x, quadOf(0.0))), 0b0100);
  EXPECT_EQ(laneBits(big | noneSetQuad()), 0b1001);
  EXPECT_EQ(laneBits(big & allSetQuad()), 0b1001);
  // bothHalves ANDs the lower pair of lanes with the upper pair. Here (1, 0) and (0, 1) share no
  // lane, hence 0; in the next check (1, 0) and (1, 1) share the left one.
  EXPECT_EQ(laneBits(bothHalves(big)), 0b00);
  EXPECT_EQ(laneBits(bothHalves(greaterOrEqual(quadOf(pairOf(1.0, 0.0), pairOf(1.0, 1.0)), quadOf(1.0)))), 0b01);
  EXPECT_EQ(quadLanesOf(select(big, x, quadOf(-1.0))), quadLanesOf(in[0], -1.0, -1.0, 3.0));
  const QuadValue halves = quadOf(pairOf(1.0, 2.0), pairOf(3.0, 4.0));
  EXPECT_EQ(quadLanesOf(halves), quadLanesOf(1.0, 2.0, 3.0, 4.0));
  double low[2], high[2];
  // The first pointer takes lanes 0 and 1, so high receives 1, 2 and low receives 3, 4. Loading
  // low first then swaps the pairs.
  storeQuad(high, low, halves);
  EXPECT_EQ(quadLanesOf(loadQuad(low, high)), quadLanesOf(3.0, 4.0, 1.0, 2.0));
  // 1e-45f is a subnormal float, yet a normal number as a double, so widening must keep it and not
  // flush it to zero.
  EXPECT_EQ(quadLanesOf(widenFloats(FloatLanes{_mm_setr_ps(0.5f, -0.0f, 1e-45f, 3.0f)})),
            quadLanesOf(0.5, -0.0, static_cast<double>(1e-45f), 3.0));
}

TEST(QuadValue, LanesFollowTheirInstructions) {
  if (!avxAndFmaAvailable()) GTEST_SKIP() << "four lanes need a CPU with AVX and FMA";
  checkQuadLanes();
}

__attribute__((target("avx2,fma"))) void checkWideWords() {
  const WideWordLanes x = wideWordsOf(lowWordsOf(0x80000001u, 2u), lowWordsOf(3u, 0xffffffffu));
  // The expected values are the same step on single words: 0x80000001 gives 0x2000 ^ 0x4000 ^ 1 =
  // 0x6001.
  const WideWordLanes stepped = (shiftedLeft<13>(x) ^ shiftedRight<17>(x)) ^ allWideWords(1u);
  EXPECT_EQ(firstWordOf(lowWordsOf(stepped)), ((0x80000001u << 13) ^ (0x80000001u >> 17)) ^ 1u);
  EXPECT_EQ(secondWordOf(highWordsOf(stepped)), ((0xffffffffu << 13) ^ (0xffffffffu >> 17)) ^ 1u);
  // The interleave works inside each 128-bit half, so the two low words of both halves come out,
  // in order.
  const QuadValue biased = asDoubleBits(interleaveLow(x, allWideWords(0x43300000u)));
  EXPECT_EQ(quadLanesOf(biased), quadLanesOf(0x1p52 + 0x80000001u, 0x1p52 + 2.0, 0x1p52 + 3.0, 0x1p52 + 0xffffffffu));
  // The upper two words of each half were left zero by lowWordsOf, so each lane is the bare bias,
  // 2^52.
  const QuadValue upper = asDoubleBits(interleaveHigh(x, allWideWords(0x43300000u)));
  EXPECT_EQ(quadLanesOf(upper), quadLanesOf(0x1p52, 0x1p52, 0x1p52, 0x1p52));
}

TEST(WideWordLanes, EightWordsStepAsFour) {
  if (!avx2AndFmaAvailable()) GTEST_SKIP() << "eight words need a CPU with AVX2";
  checkWideWords();
}

}  // namespace
}  // namespace keldarro
