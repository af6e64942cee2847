// Fixed arguments and the exact bits of their correctly rounded results
// (from MPFR), for every build: the Windows builds run this under Wine, so a
// pass on all three shows that they compute the same doubles. No MPFR here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "disagreement_cases.h"
#include "fixed_sequences.h"
#include "rounded_math.h"

namespace keldarro::math::testing {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Results are compared through their bit patterns because == would take -0.0 for 0.0, and the cube
// table has a row that expects -0.0.
uint64_t bitsOf(double x) {
  uint64_t u;
  std::memcpy(&u, &x, sizeof u);
  return u;
}

// The hexadecimal form shows a double exactly, so a failure message can be copied back as a
// literal. The longest finite value takes 24 characters, well within the buffer. The text serves
// messages only; no check compares it.
std::string hex(double x) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%a", x);
  return buffer;
}

// Special values, exact and halfway cubes, the ends of the range.
constexpr UnaryCase kCubeCases[] = {
    {0x0p+0, 0x0p+0},
    {-0x0p+0, -0x0p+0},
    {0x1p+0, 0x1p+0},
    {-0x1p+0, -0x1p+0},
    {0x1p-1, 0x1p-3},
    {0x1.999999999999ap-4, 0x1.0624dd2f1a9fdp-10},
    {-0x1.6666666666666p-1, -0x1.5f3b645a1cabfp-2},
    {0x1.fffffffffffffp-1, 0x1.ffffffffffffdp-1},
    {0x1.96608p+17, 0x1.00011add69b2p+53},
    {0x1.96618p+17, 0x1.0002feaf4642ep+53},
    {-0x1.ffff8p+17, -0x1.fffe80006p+53},
    {0x1.96608p-43, 0x1.00011add69b2p-127},
    {0x1.8p+1, 0x1.bp+4},
    {0x1p-358, 0x0.0000000000001p-1022},
    {0x1.8p-359, 0x0p+0},
    {0x1p-359, 0x0p+0},
    {0x1.428a2f98d728bp-359, 0x0p+0},
    {0x1.965fea53d6e3cp-342, 0x0.4p-1022},
    {0x1p-342, 0x0.1p-1022},
    {0x1.965fea53d6e3cp+341, kInf},
    {0x1.965fea53d6e3dp+341, kInf},
    {0x0.0000000000001p-1022, 0x0p+0},
    {0x1.56e1fc2f8f359p-997, 0x0p+0},
    {0x1.7e43c8800759cp+996, kInf},
    {-0x1.7e43c8800759cp+996, -kInf},
    {0x1.fffffep+127, 0x1.fffffa000006p+383},
    {0x1p-149, 0x1p-447},
    {0x1p-300, 0x1p-900},
    {0x1p+300, 0x1p+900},
    {0x1.0000000000001p-300, 0x1.0000000000003p-900},
};

// Exact and halfway results, underflow and overflow edges, the curve reach
// and the rate law at their ends.
constexpr BinaryCase kPowerCases[] = {
    {0x1p-2, 0x1p+1, 0x1p-4},
    {0x1p-1, 0x1.8p+1, 0x1p-3},
    {0x1p+2, 0x1p-1, 0x1p+1},
    {0x1.2p+3, 0x1p-1, 0x1.8p+1},
    {0x1p-1, 0x1.0c8p+10, 0x0.0000000000001p-1022},
    {0x1p-1, 0x1.0ccp+10, 0x0p+0},
    {0x1p-1, 0x1.0dp+10, 0x0p+0},
    {0x1p+1, 0x1.ff8p+9, 0x1p+1023},
    {0x1p+1, 0x1p+10, kInf},
    {0x1p+1, -0x1.0c8p+10, 0x0.0000000000001p-1022},
    {0x1p+1, -0x1.0ccp+10, 0x0p+0},
    {0x1p-2, -0x1.ff8p+8, 0x1p+1023},
    {0x1.4f8b588e368f1p-17, 0x1p-1, 0x1.9e7c6e43390b7p-9},
    {0x1.0000000000001p+0, 0x1p-1, 0x1p+0},
    {0x1.0000000000001p+0, -0x1p-1, 0x1.fffffffffffffp-1},
    {0x1.0000000000001p+0, 0x1p+16, 0x1.000000001p+0},
    {0x1.fffffffffffffp-1, 0x1p+16, 0x1.fffffffffp-1},
    {0x1.83cp-205, 0x1.4p+2, 0x0.ff19688a81a28p-1022},
    {0x1.834p-205, 0x1.4p+2, 0x0.fd7570750542ep-1022},
    {0x1.96608p+17, 0x1.8p+1, 0x1.00011add69b2p+53},
    {0x1.006cp+14, 0x1p+2, 0x1.01b111aceb1bfp+56},
    {0x1.00d82d9p+28, 0x1.8p+0, 0x1.014488c338cp+42},
    {0x1.8p+0, 0x1.4p+1, 0x1.60b9fd68a4554p+1},
    {0x1p-1, 0x1p+1, 0x1p-2},
    {0x1.21ff2e48e8a72p-4, 0x1.c3fa36f5e02e4p+3, 0x1.07def81fd4048p-54},
    {0x1.1eb851eb851ecp-4, 0x1.c924924924924p+3, 0x1.249c5b0bfe29fp-55},
    {0x1.b089a02752546p-8, 0x1.2f07c1f07c1f1p+7, 0x0p+0},
    {0x1.bda5119ce075fp-8, 0x1.261e1e1e1e1e2p+7, 0x0.0000000008d06p-1022},
    {0x1.d7dbf487fcb92p-8, 0x1.15c71c71c71c7p+7, 0x1.56226d7a5482ep-989},
    {0x1.a36e2eb1c432dp-15, 0x1.388p+14, 0x0p+0},
    {0x1.3333333333333p-2, 0x1.aaaaaaaaaaaabp+1, 0x1.2822be3c43a3bp-6},
    {0x1.999999999999ap-4, 0x1.4p+3, 0x1.b7cdfd9d7bdbfp-34},
    {0x1p+0, 0x1p-1, 0x1p+0},
    {0x1.fffffffffffffp-2, 0x1.0000000000001p+1, 0x1.ffffffffffffbp-3},
    {0x1p-20, 0x1p+16, 0x0p+0},
    {0x1p+20, -0x1p+16, 0x0p+0},
    {0x1p+20, 0x1.1b9999999999ap+5, 0x1.00000000000b1p+709},
    {0x1p-20, 0x1.299999999999ap+5, 0x1.ffffffffffe9dp-745},
    {0x1.5p+19, -0x1.8p+5, 0x1.1fc4ad3954acap-931},
    {0x1.ep+2, 0x1.a36e2eb1c432dp-14, 0x1.000d34c972aa9p+0},
    {0x1.ep+2, -0x1.d83c94fb6d2acp-64, 0x1p+0},
    {0x1.6acfd18f621acp+4, -0x1.40592a24eb736p-2, 0x1.81adcfec9b8a5p-2},
    {0x1.7384ef2a605cep-6, 0x1.12c3be850ce31p-1, 0x1.0c6fe5f500422p-3},
    {0x1.0000000000001p+0, 0x1p-1, 0x1p+0},
};

// Next to π/2 and π/4, the stage prewarping at common rates, tiny
// arguments, and a few reduced by π.
constexpr UnaryCase kTangentCases[] = {
    {0x1.921fb54442d18p+0, 0x1.d02967c31cdb5p+53},
    {0x1.921fb54442d17p+0, 0x1.9153d9443ed0bp+51},
    {0x1.921fb54442d16p+0, 0x1.c1f559a01adccp+50},
    {0x1.921fb54442dp+0, 0x1.5174b4a97d7ap+47},
    {0x1.921fb54442d18p-1, 0x1.fffffffffffffp-1},
    {0x1.921fb54442d19p-1, 0x1.0000000000001p+0},
    {0x1.69e9565708efcp+0, 0x1.9414813ba6629p+2},
    {0x1.1aac0ecde12eep+0, 0x1.fc3b8180f1b28p+0},
    {0x1.03b47a66c07cap+0, 0x1.9bae75fdcac0bp+0},
    {0x1.03b47a66c07cap-1, 0x1.1c896ae3d4f59p-1},
    {0x1.03b47a66c07cap-2, 0x1.096b9c158b187p-2},
    {0x1.921c632da404dp+0, 0x1.345f65ef75446p+14},
    {0x1.8ee8288d71634p-5, 0x1.8f38f32adfe57p-5},
    {0x1p-27, 0x1p-27},
    {0x1.fffffffffffffp-28, 0x1.fffffffffffffp-28},
    {0x0.0000000000001p-1022, 0x0.0000000000001p-1022},
    {0x1.b7cdfd9d7bdbbp-34, 0x1.b7cdfd9d7bdbbp-34},
    {0x1p-1, 0x1.17b4f5bf3474ap-1},
    {0x1p+0, 0x1.8eb245cbee3a6p+0},
    {0x1.999999999999ap-4, 0x1.9af8877430b8p-4},
    {-0x1.3333333333333p-2, -0x1.3cc2a44e29998p-2},
    {0x1.8p+0, 0x1.c33ed50b88777p+3},
    {0x1p-20, 0x1.0000000000555p-20},
    {0x1p+1, -0x1.17af62e0950f8p+1},
    {-0x1.8p+1, 0x1.23ef71254b86fp-3},
    {0x1.9p+6, -0x1.2ca74d62b5d38p-1},
    {0x1.e848p+19, -0x1.7e9768ab734cp-2},
};

// The saturation bound and its neighbours, and the ends of the parameter.
constexpr UnaryCase kCurveReachCases[] = {
    {0x1.21d39391cc9a1p-3, 0x1p+0},
    {0x1.21d39391cc9ap-3, 0x1p+0},
    {0x1.21d39391cc9a2p-3, 0x1.fffffffffffffp-1},
    {0x1.21d39391cc9a3p-3, 0x1.fffffffffffffp-1},
    {0x0p+0, 0x1p+0},
    {0x1p+0, 0x1.8p-1},
    {0x1p-1, 0x1.fep-1},
    {0x1p-2, 0x1.fffffep-1},
    {0x1.999999999999ap-4, 0x1p+0},
    {0x1.a36e2eb1c432dp-14, 0x1p+0},
    {0x1.ccccccccccccdp-1, 0x1.a92d8027c40a4p-1},
    {0x1.5555555555555p-2, 0x1.fffd30cfe3e82p-1},
    {0x1.cac083126e979p-7, 0x1p+0},
    {0x1.ba5e353f7ced9p-7, 0x1p+0},
};

// N is deduced from the table, so rows can be added without keeping a count, and f is called with
// the first value of each row.
template <typename F, size_t N>
void expectBits(const char* name, const UnaryCase (&cases)[N], F f) {
  for (const UnaryCase& c : cases) {
    const double got = f(c.x);
    // EXPECT rather than ASSERT, so one run reports every differing row of a table. A NaN would
    // have to match in its payload too, which is why NaN results are tested apart from the tables.
    EXPECT_EQ(bitsOf(got), bitsOf(c.expected))
        << name << "(" << hex(c.x) << ") = " << hex(got) << ", expected " << hex(c.expected);
  }
}

// The same check for two arguments, always through power. A typical row is 0.5 to the power 1075:
// 2^-1075 lies halfway between zero and the least subnormal, and the tie goes to the even one, so
// 0 is expected.
template <size_t N>
void expectPowerBits(const BinaryCase (&cases)[N]) {
  for (const BinaryCase& c : cases) {
    const double got = power(c.x, c.y);
    EXPECT_EQ(bitsOf(got), bitsOf(c.expected))
        << "power(" << hex(c.x) << ", " << hex(c.y) << ") = " << hex(got) << ", expected " << hex(c.expected);
  }
}

TEST(RoundedMathBits, Cube) {
  expectBits("cube", kCubeCases, cube);
  expectBits("cube", kCubeDisagreements, cube);
  // Only being a NaN is required here, since sign and payload may differ between builds.
  EXPECT_TRUE(std::isnan(cube(std::numeric_limits<double>::quiet_NaN())));
}

TEST(RoundedMathBits, Power) {
  expectPowerBits(kPowerCases);
  // The MPFR test compares the expected values of these two tables with its own reference, so a
  // wrong table entry shows up there and a wrong build here.
  expectPowerBits(kReachDisagreements);
  expectPowerBits(kRateDisagreements);
}

TEST(RoundedMathBits, Tangent) {
  // The row for 2^-20 shows how fine the check is: the cubic term x^3/3 is 2^-60/3, about 1365
  // units in the last place, hence the final digits 555 in hexadecimal. At 2^-27 the same term is
  // below half a unit and the result is x itself.
  expectBits("tangent", kTangentCases, tangent);
  expectBits("tangent", kTangentDisagreements, tangent);
}

// The first rows straddle the saturation bound. With h = x / 2, a power of at most 2^-54 leaves 1
// after the subtraction, as the tie goes to even; one double further up the result is 1 - 2^-53.
// At x = 1 the power is 0.5^2, giving 0.75.
TEST(RoundedMathBits, CurveReach) { expectBits("curveReach", kCurveReachCases, curveReach); }

TEST(RoundedMathBits, Square) {
  // 0.1 squared rounds to one unit above the double nearest 0.01. The squares of 2^-600 and 2^600
  // would be 2^-1200 and 2^1200, beyond both ends of the range, so they give 0 and infinity.
  const UnaryCase cases[] = {{0.1, 0x1.47ae147ae147cp-7}, {-3.0, 9.0}, {0x1p-600, 0.0}, {0x1p+600, kInf}};
  expectBits("square", cases, square);
}

// FNV-1a over the bit patterns of every result of the fixed sequences: the
// value below is what the native build computes, where the MPFR test has
// checked each of those results.
uint64_t sequenceDigest() {
  // The starting value and the multiplier below are the standard 64-bit FNV constants; changing
  // either changes the digest for every build.
  uint64_t digest = 0xcbf29ce484222325ULL;
  // The digest depends on the order and number of calls, so any change to the seed, the length or
  // the draws of the sequences calls for a new expected value. Each step makes seven calls, or
  // eight when the random bit pattern is finite.
  forEachSequenceArgument([&](Function f, double x, double y) {
    // A new Function needs its own case below, as this zero would otherwise be hashed in place of
    // its result.
    double r = 0.0;
    switch (f) {
      case Function::Cube:
        r = cube(x);
        break;
      case Function::Power:
        r = power(x, y);
        break;
      case Function::Tangent:
        r = tangent(x);
        break;
      case Function::CurveReach:
        r = curveReach(x);
        break;
    }
    // The sequences pass cube only finite values and power only positive bases with finite
    // exponents, so no exact result is a NaN whose payload could vary.
    uint64_t b = bitsOf(r);
    // Bytes are taken from the integer value, lowest first, so the digest does not depend on how
    // memory orders them. For 1.0 that means six zero bytes, then 0xf0 and 0x3f. The unsigned
    // product wraps modulo 2^64, as FNV requires.
    for (int i = 0; i < 8; ++i, b >>= 8) digest = (digest ^ (b & 0xff)) * 0x100000001b3ULL;
  });
  return digest;
}

// A mismatch says that at least one result differs but not which; the tables above name the
// argument when they cover it.
TEST(RoundedMathBits, DigestOfTheFixedSequences) { EXPECT_EQ(sequenceDigest(), 0x78fc1670e11e7297ULL); }

}  // namespace
}  // namespace keldarro::math::testing
