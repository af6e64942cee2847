// The long run at the three common rates, on the plug-in linked into the
// test so that its engine state can be checked after every call. Twenty
// seconds of audio per rate (and one timed silence) by default;
// KELDARRO_STRESS_SECONDS sets the length and also turns on the judgement of
// the silence timing, which is kept out of the everyday tests: a timing
// limit there would fail on a busy machine for no fault of the code.
#include "long_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>

#include "linked_plugin.h"
#include "stored_values.h"
#include "stress_seconds.h"

namespace keldarro::reliability {
namespace {

constexpr double kShortSeconds = 20.0;

class LongRun : public ::testing::TestWithParam<float> {};

TEST_P(LongRun, OutputFiniteAndBoundedAndTheStateFreeOfSubnormals) {
  const LongRunOptions options{GetParam(), stressSeconds(kShortSeconds), static_cast<uint64_t>(GetParam()) * 7919u};
  const LongRunResult result = longRun(linkedPlugin(), options);
  std::printf("long run %s\n", describe(options, result).c_str());
  EXPECT_EQ(result.problem, "");
  EXPECT_GE(static_cast<double>(result.frames), options.seconds * options.sampleRate);
  if (stressRun()) {
    EXPECT_GT(result.silence.phases, 0);
    EXPECT_LE(result.silence.windowFactor, kSilenceTimeFactor);
  }
}

INSTANTIATE_TEST_SUITE_P(AtCommonRates, LongRun, ::testing::Values(44100.0f, 48000.0f, 96000.0f),
                         [](const ::testing::TestParamInfo<float>& info) {
                           return std::to_string(static_cast<int>(info.param)) + "Hz";
                         });

// The subnormal check walks the state field by field; a field added to the
// state and not to the walk would go unchecked.
TEST(StoredValues, TheWalkCoversEveryDoubleOfTheEngineState) {
  EXPECT_EQ(storedDoubleCount() * sizeof(double) + 2 * sizeof(uint32_t), sizeof(EngineState));
}

TEST(StoredValues, ClassifiesByBitsWhateverTheFloatMode) {
  const struct {
    double value;
    bool subnormal, finite;
  } cases[] = {
      {0.0, false, true},
      {-0.0, false, true},
      {4.9406564584124654e-324, true, true},
      {-2.2250738585072009e-308, true, true},
      {2.2250738585072014e-308, false, true},
      {1.0, false, true},
      {std::numeric_limits<double>::infinity(), false, false},
      {std::numeric_limits<double>::quiet_NaN(), false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isSubnormal(c.value), c.subnormal) << c.value;
    EXPECT_EQ(isFiniteValue(c.value), c.finite) << c.value;
  }
}

}  // namespace
}  // namespace keldarro::reliability
