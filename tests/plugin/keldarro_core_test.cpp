// The format-free core: which sample rates it takes, how parameters are
// stored and shown and read back from their texts, and its state block.
#include "keldarro_core.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "sample_rate_rule.h"

namespace keldarro {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The buffer holds the longest text plus its terminator. Returning a std::string lets the tests
// compare contents rather than addresses.
std::string shown(float value) {
  char text[kParameterTextLength + 1];
  KeldarroCore::valueText(value, text);
  return text;
}

// The refused neighbours bracket the accepted ends, 1000 and 10000000. Both stay outside after
// rounding to 32 bits: floats just below 1000 lie about 0.00006 apart, so 999.999 does not become
// 1000, and 10000001 is below 2^24 and therefore exact.
TEST(CoreSampleRate, RefusedRatesLeaveThePreviousOneInForce) {
  struct Case {
    double offered;
    bool taken;
  };
  const Case cases[] = {
      {48000.0, true},      {1000.0, true},     {10000000.0, true}, {999.999, false},
      {0.0, false},         {-48000.0, false},  {10000001.0, false}, {kNaN, false},
      {HUGE_VAL, false},    {-HUGE_VAL, false}, {1e300, false},
  };
  for (const Case& c : cases) {
    KeldarroCore core;
    // A rate other than the default of 44100 is set first, so that a refusal that fell back to the
    // default would not pass for one that kept the previous rate.
    ASSERT_TRUE(core.setSampleRate(96000.0));
    EXPECT_EQ(core.setSampleRate(c.offered), c.taken) << c.offered;
    EXPECT_EQ(core.sampleRate(), c.taken ? c.offered : 96000.0) << c.offered;
  }
  EXPECT_EQ(KeldarroCore().sampleRate(), 44100.0);
}

// A 64-bit rate runs as the 32-bit rate it rounds to, so that a format handing
// doubles gets the same bits as one handing floats.
TEST(CoreSampleRate, IsRoundedTo32Bits) {
  KeldarroCore core;
  // Floats near 44100 are 1/256 apart, so this rate rounds to exactly 44100. A core that kept the
  // double would fail the comparison below.
  const double rate = 44100.000001;
  ASSERT_TRUE(core.setSampleRate(rate));
  EXPECT_EQ(core.sampleRate(), static_cast<double>(static_cast<float>(rate)));
}

TEST(CoreParameters, NaNIsRefusedInfinitiesAndOutOfRangeValuesAreStored) {
  KeldarroCore core;
  core.setParameter(kParamDrive, std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(core.parameter(kParamDrive), kDefaultDrive);
  // The setter does not clamp, so the exact value given must come back. Clamping to the unit range
  // shows up only when a state is loaded, as the state test checks.
  for (float v : {kInf, -kInf, 7.5f, -0.25f}) {
    core.setParameter(kParamCutoff, v);
    EXPECT_EQ(core.parameter(kParamCutoff), v);
  }
  // An index just outside either end is ignored on writing and reads as 0, so the 0.3 offered must
  // not turn up anywhere.
  core.setParameter(-1, 0.3f);
  core.setParameter(kNumParameters, 0.3f);
  EXPECT_EQ(core.parameter(-1), 0.0f);
  EXPECT_EQ(core.parameter(kNumParameters), 0.0f);
  // Index 0 is left out because the cutoff no longer holds its default. The others show that
  // neither the refused NaN nor the bad indices changed a neighbour.
  for (int32_t i = 1; i < kNumParameters; ++i) EXPECT_EQ(core.parameter(i), kParameterTable[i].defaultValue);
}

// The defaults stand in two places, the parameter table and a fresh Parameters, and must be
// changed together. The length limit on names leaves out the terminator.
TEST(CoreParameters, TableMatchesTheEngineDefaults) {
  const Parameters fresh;
  for (int32_t i = 0; i < kNumParameters; ++i) {
    EXPECT_EQ(kParameterTable[i].defaultValue, fresh.get(i)) << i;
    EXPECT_LE(std::strlen(kParameterTable[i].name), static_cast<std::size_t>(kParameterTextLength)) << i;
  }
}

TEST(CoreParameters, TextForABadIndexWritesNothing) {
  KeldarroCore core;
  // Eight characters and a terminator, just the room that a full text such as "0.500000" takes.
  char text[] = "XXXXXXXX";
  core.parameterText(kNumParameters, text);
  core.parameterText(-1, text);
  EXPECT_STREQ(text, "XXXXXXXX");
  core.parameterText(kParamCutoff, text);
  EXPECT_STREQ(text, "0.500000");
}

// Every text the core shows reads back as a value that shows the same text,
// although the texts are cut rather than rounded: the nearest float to
// "0.699999" shows as "0.699998".
TEST(CoreParameterTexts, ReadBackAsAValueShowingTheSameText) {
  // NaN is missing because its text is refused on reading. The large, tiny and infinite values
  // cover the forms other than plain digits. Since 0.7f shows as "0.699999", a parser that simply
  // returned the nearest float would fail here.
  const float values[] = {0.0f,  0.1f,   0.7f,  1.0f,   0.5f,    1e-7f,  0.999999f, 0.3333333f,
                          -0.7f, 123.4f, 1e10f, -1e20f, 3e-12f,  kInf,   -kInf,     16777216.0f};
  for (float v : values) {
    const std::string text = shown(v);
    // This start value shows as none of the expected texts, so a parser that reports success
    // without storing a value is caught.
    float back = -12345.0f;
    ASSERT_TRUE(KeldarroCore::parseParameterText(text.c_str(), back)) << text;
    EXPECT_EQ(shown(back), text) << v;
  }
  // A sweep over the unit range, where the texts are cut at six digits.
  for (int i = 0; i <= 100000; i += 7) {
    const float v = static_cast<float>(i) / 100000.0f;
    const std::string text = shown(v);
    float back = -1.0f;
    ASSERT_TRUE(KeldarroCore::parseParameterText(text.c_str(), back)) << text;
    ASSERT_EQ(shown(back), text) << v;
  }
}

// Blanks around a number are allowed, but the rest of the text must be a number in full: a decimal
// comma, a leading plus or a trailing letter refuses it all. A refused text leaves the caller's
// value alone, which the -7 checks.
TEST(CoreParameterTexts, TypedNumbersAreReadAndJunkIsRefused) {
  struct Case {
    const char* text;
    bool read;
    float value;
  };
  const Case cases[] = {
      {"0.25", true, 0.25f}, {" 1 ", true, 1.0f}, {"-0.5", true, -0.5f}, {"1e-3", true, 0.001f},
      {"", false, 0},        {"   ", false, 0},   {"nan", false, 0},     {"0.5x", false, 0},
      {"abc", false, 0},     {"0,5", false, 0},   {"+0.5", false, 0},
  };
  for (const Case& c : cases) {
    float value = -7.0f;
    EXPECT_EQ(KeldarroCore::parseParameterText(c.text, value), c.read) << '"' << c.text << '"';
    EXPECT_EQ(value, c.read ? c.value : -7.0f) << '"' << c.text << '"';
  }
  float value = -7.0f;
  EXPECT_FALSE(KeldarroCore::parseParameterText(nullptr, value));
}

TEST(CoreState, SavesUnclampedLoadsClampedAndRefusesShortBlocks) {
  KeldarroCore source;
  source.setParameter(kParamOver, 2.0f);
  source.setParameter(kParamDrive, 0.75f);
  unsigned char block[kStateChunkSize + 1] = {};
  // A guard byte just after the block, to show whether saving writes more than kStateChunkSize
  // bytes.
  block[kStateChunkSize] = 0xA5;
  source.saveState(block);
  EXPECT_EQ(block[kStateChunkSize], 0xA5) << "wrote past the block";
  float over = 0.0f;
  // Parameter i takes the four bytes from 4 * i on. The 2.0 must be there as set, since clamping
  // is left to loading.
  std::memcpy(&over, block + 4 * kParamOver, 4);  // little-endian on every target built
  EXPECT_EQ(over, 2.0f);

  KeldarroCore target;
  // Neither a block one byte short nor a null one may be applied even in part, so the drive is
  // still at its default before the full block is loaded.
  EXPECT_FALSE(target.loadState(block, kStateChunkSize - 1));
  EXPECT_FALSE(target.loadState(nullptr, kStateChunkSize));
  EXPECT_EQ(target.parameter(kParamDrive), kDefaultDrive);
  EXPECT_TRUE(target.loadState(block, kStateChunkSize));
  EXPECT_EQ(target.parameter(kParamOver), 1.0f);
  EXPECT_EQ(target.parameter(kParamDrive), 0.75f);
}

TEST(CoreProcess, MissingBuffersLeaveTheCallWithoutEffect) {
  KeldarroCore core;
  float left[4] = {0.5f, 0.5f, 0.5f, 0.5f};
  float right[4] = {0.5f, 0.5f, 0.5f, 0.5f};
  // One null channel out of two is enough to skip the whole call, and so is a null array of
  // inputs. The engine state must then be the same byte for byte.
  float* channels[2] = {left, nullptr};
  const EngineState before = core.engineState();
  core.process(channels, channels, 4);
  core.process(static_cast<const float* const*>(nullptr), channels, 4);
  EXPECT_EQ(std::memcmp(&before, &core.engineState(), sizeof before), 0);
  // The counter-check: with both channels present the same call does change the state, so the
  // equality above is not merely a comparison that sees nothing.
  channels[1] = right;
  core.process(channels, channels, 4);
  EXPECT_NE(std::memcmp(&before, &core.engineState(), sizeof before), 0);
}

}  // namespace
}  // namespace keldarro
