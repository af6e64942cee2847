// The engine against the plain chain of bench/literal_engine.h: the one-loop
// transcription of the sound, over the correctly rounded functions that the
// engine uses and with the clamp that keeps the 32-bit path's dithered values
// finite. Every output of every call must be the same bits, in both
// encodings, both precisions, at every rate, for every block size, with the
// parameters moving, on silence, on non-finite and on overflowing input, and
// in place. A failure names the first frame and channel that differ.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "bench/literal_engine.h"
#include "engine/engine.h"
#include "engine/math/rounded_math.h"
#include "tests/engine/encoding_fixture.h"
#include "tests/engine/engine_fixture.h"

namespace keldarro::testing {
namespace {

// The engine's math: the correctly rounded functions, and the dither's clamp
// to the largest float.
struct RoundedMath {
  static double cube(double x) { return math::cube(x); }
  static double square(double x) { return math::square(x); }
  static double power(double x, double y) { return math::power(x, y); }
  static double tangent(double x) { return math::tangent(x); }
  static double powerOfTwo(int n) { return std::ldexp(1.0, n); }
  // A float that is not finite has no exponent; the dither then takes 0.
  static int exponentOf(float f) {
    int e = 0;
    if (std::isfinite(f)) std::frexp(static_cast<double>(f), &e);
    return e;
  }
  static double toFloatRange(double v) {
    constexpr double kLargestFloat = std::numeric_limits<float>::max();
    return v > kLargestFloat ? kLargestFloat : v < -kLargestFloat ? -kLargestFloat : v;
  }
};
using PlainChain = bench::PlainChain<RoundedMath>;

enum class Input { kMusic, kSilence, kNonFinite, kBurst, kSilenceAfterFirst };
enum class Settings { kMoving, kLoud, kBeyondFloat };

struct Scenario {
  const char* name;
  float rate;
  std::vector<int> calls;  // frames of each call in turn
  Input input;
  Settings settings;
  bool inPlace;
};

void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

// The input of call `call` with `frames` frames.
template <typename Sample>
Stereo<Sample> inputOf(const Scenario& s, int call, int frames) {
  Stereo<Sample> in = testSignal<Sample>(static_cast<size_t>(frames), static_cast<uint32_t>(call + 1));
  const size_t n = in.frames();
  switch (s.input) {
    case Input::kMusic:
      break;
    case Input::kSilence:
    case Input::kSilenceAfterFirst:
      // Whole calls of silence, and music with silence in its middle third;
      // or music in the first call, whose generators the 64-bit path leaps,
      // and silence, which the generators' values replace, after it.
      for (size_t i = 0; i < n; ++i)
        if (s.input == Input::kSilence ? call % 3 == 0 || (i >= n / 3 && i < 2 * n / 3) : call > 0 && i < n / 2)
          in.left[i] = in.right[i] = 0;
      break;
    case Input::kNonFinite:
      if (n > 0) {
        in.left[n / 2] = std::numeric_limits<Sample>::quiet_NaN();
        in.right[n / 3] = std::numeric_limits<Sample>::infinity();
        in.left[2 * n / 3] = in.right[2 * n / 3] = -std::numeric_limits<Sample>::infinity();
      }
      break;
    case Input::kBurst: {
      // Input that overflows the 64-bit chain; the 32-bit path's floats stay
      // below that.
      const Sample huge = static_cast<Sample>(sizeof(Sample) == 4 ? 3e38 : 1e308);
      for (size_t i = n / 4; i < n / 4 + 5 && i < n; ++i) in.left[i] = huge;
      if (n > 0) in.right[n / 4] = -huge;
      break;
    }
  }
  return in;
}

// The parameters of call `call`: drawn from a fixed sequence, so that they
// move between calls.
void setParameters(const Scenario& s, int call, Parameters& engine, PlainChain& plain) {
  uint32_t lcg = 2654435761u * static_cast<uint32_t>(call + 1);
  auto next = [&lcg](float scale) {
    lcg = lcg * 1664525u + 1013904223u;
    return scale * static_cast<float>(lcg >> 8) / 16777216.0f;
  };
  float values[kNumParameters] = {next(1.0f), next(1.0f), next(1.0f), next(1.0f), next(0.6f), next(1.0f)};
  if (s.settings == Settings::kLoud) values[kParamDrive] = values[kParamMeltdown] = 1.0f;
  // Driven hard, the clipper's square waves ring in stage B past 1, and the
  // largest float as the output gain takes them past the float range.
  if (s.settings == Settings::kBeyondFloat) {
    values[kParamDrive] = 1.0f;
    values[kParamOutput] = call % 2 ? std::numeric_limits<float>::max() : 1e30f;
  }
  for (int32_t p = 0; p < kNumParameters; ++p) engine.set(p, values[p]);
  plain.cutoff = values[kParamCutoff], plain.over = values[kParamOver], plain.under = values[kParamUnder];
  plain.meltdown = values[kParamMeltdown], plain.drive = values[kParamDrive], plain.output = values[kParamOutput];
}

template <typename Sample>
::testing::AssertionResult sameOutputs(const Stereo<Sample>& engine, const Stereo<Sample>& plain, int call) {
  for (size_t i = 0; i < engine.frames(); ++i)
    for (int ch = 0; ch < 2; ++ch) {
      const Sample a = ch ? engine.right[i] : engine.left[i], b = ch ? plain.right[i] : plain.left[i];
      if (std::memcmp(&a, &b, sizeof a) != 0)
        return ::testing::AssertionFailure() << "call " << call << " (" << engine.frames() << " frames), frame "
                                             << i << ", " << (ch ? "right" : "left") << " channel: engine "
                                             << std::hexfloat << a << ", plain chain " << b;
    }
  return ::testing::AssertionSuccess();
}

template <typename Sample>
void runSideBySide(const Scenario& s) {
  SCOPED_TRACE(sizeof(Sample) == 4 ? "32-bit path" : "64-bit path");
  auto engine = makeEngine();
  PlainChain plain(engine->state().generatorL, engine->state().generatorR);
  for (int call = 0; call < static_cast<int>(s.calls.size()); ++call) {
    setParameters(s, call, engine->parameters(), plain);
    const Stereo<Sample> in = inputOf<Sample>(s, call, s.calls[call]);
    Stereo<Sample> expected(in.frames());
    const Sample* ins[2] = {in.left.data(), in.right.data()};
    Sample* outs[2] = {expected.left.data(), expected.right.data()};
    const int32_t frames = static_cast<int32_t>(in.frames());
    if constexpr (sizeof(Sample) == 4)
      plain.processReplacing(ins, outs, frames, s.rate);
    else
      plain.processDoubleReplacing(ins, outs, frames, s.rate);
    Stereo<Sample> got = in;
    if (s.inPlace)
      process(*engine, got, got, s.rate);
    else
      got = processed(*engine, in, s.rate);
    ASSERT_TRUE(sameOutputs(got, expected, call));
  }
}

const Scenario kScenarios[] = {
    {"every block size at 44100 Hz", 44100.0f, {0, 1, 7, 64, 512, 4096, 1, 7, 0, 64, 512, 512}, Input::kMusic,
     Settings::kMoving, false},
    {"22050 Hz, the stage corner past Nyquist", 22050.0f, {512, 7, 4096, 64, 1}, Input::kMusic, Settings::kMoving,
     false},
    {"48000 Hz", 48000.0f, {64, 512, 7, 4096}, Input::kMusic, Settings::kMoving, false},
    {"96000 Hz", 96000.0f, {4096, 1, 512, 64}, Input::kMusic, Settings::kMoving, false},
    {"192000 Hz", 192000.0f, {512, 4096, 7, 64}, Input::kMusic, Settings::kMoving, false},
    {"silence", 44100.0f, {512, 4096, 64, 7, 1, 512, 4096}, Input::kSilence, Settings::kMoving, false},
    {"non-finite input", 48000.0f, {64, 512, 7, 4096, 1}, Input::kNonFinite, Settings::kMoving, false},
    {"an overflow burst", 44100.0f, {512, 64, 7, 4096, 1, 512}, Input::kBurst, Settings::kLoud, false},
    {"outputs past the float range", 44100.0f, {512, 64, 7, 512}, Input::kMusic, Settings::kBeyondFloat, false},
    {"in place", 96000.0f, {512, 7, 4096, 1, 64}, Input::kNonFinite, Settings::kMoving, true},
    // Calls shorter than kShortCallFrames take the short way (short_call.h),
    // between a few frames more through the passes' short runs and longer
    // calls.
    {"short calls of 1 to 8 frames", 44100.0f, {1, 2, 3, 4, 5, 6, 7, 8, 64, 1, 1, 2, 7, 8, 9, 3, 512, 5},
     Input::kMusic, Settings::kMoving, false},
    {"short calls on silence", 48000.0f, {1, 2, 3, 4, 5, 6, 7, 8, 4096, 1, 6, 1, 2, 3}, Input::kSilence,
     Settings::kMoving, false},
    {"short calls on non-finite input", 44100.0f, {1, 2, 3, 4, 5, 6, 7, 8, 7, 3}, Input::kNonFinite,
     Settings::kMoving, false},
    {"short calls that overflow", 44100.0f, {1, 2, 3, 4, 5, 6, 7, 8, 64, 4, 1}, Input::kBurst, Settings::kLoud,
     false},
    {"short calls past the float range", 44100.0f, {1, 2, 3, 4, 5, 6, 7, 8, 1}, Input::kMusic,
     Settings::kBeyondFloat, false},
    {"short calls in place", 96000.0f, {1, 2, 3, 4, 5, 6, 7, 8, 64, 2}, Input::kNonFinite, Settings::kMoving, true},
    {"one call of 200000 frames, then silence", 44100.0f, {200000, 512, 64}, Input::kSilenceAfterFirst,
     Settings::kMoving, false},
};

class PlainChainSideBySide : public EncodingTest<std::tuple<Encoding, Scenario>> {};

TEST_P(PlainChainSideBySide, EngineGivesThePlainChainsBits) {
  const Scenario& scenario = std::get<1>(GetParam());
  runSideBySide<double>(scenario);
  runSideBySide<float>(scenario);
}

std::string nameOf(const ::testing::TestParamInfo<std::tuple<Encoding, Scenario>>& info) {
  std::string name = std::string(nameOf(std::get<0>(info.param))) + "_";
  for (const char* c = std::get<1>(info.param).name; *c; ++c)
    name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Scenarios, PlainChainSideBySide,
                         ::testing::Combine(::testing::Values(Encoding::kSse2, Encoding::kVex),
                                            ::testing::ValuesIn(kScenarios)),
                         nameOf);

}  // namespace
}  // namespace keldarro::testing
