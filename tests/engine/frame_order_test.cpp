// The engine works a block in runs of frames and in passes over each run;
// the values must be those of taking every frame through the whole chain
// before the next. The reference here does exactly that, so overflows that
// clear a channel part-way through a run, runs cut short by the block end,
// both encodings and both paths all have to agree with it bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/block_setup.h"
#include "engine/engine.h"
#include "tests/engine/encoding_fixture.h"
#include "tests/engine/engine_fixture.h"
#include "engine/dither.h"
#include "tests/engine/regression_scenario.h"
#include "engine/chain.h"

namespace keldarro::testing {
namespace {

// One call, frame after frame; returns how many frames overflowed.
template <typename Sample>
int referenceCall(EngineState& state, const Parameters& params, SetupCache& cache, const Stereo<Sample>& in,
                  Stereo<Sample>& out) {
  const int32_t n = static_cast<int32_t>(in.frames());
  const CallSetup block = setupBlock(state, params, 44100.0f, n, cache);
  const PassConstants constants = passConstants(state, block);
  ChainState chain = loadChain(state);
  CurveReachCache<> reach;
  SteadyGlides steady;
  ControlPass<BaselineMath, 1> controlPass(constants, state.phase, reach, steady);
  int overflows = 0;
  for (int32_t i = 0; i < n; ++i) {
    ControlRun<1> control;
    double quotients[2];
    controlPass.run(control, static_cast<double>(n - 1 - i), 1, quotients, GlidesKnown::kNothing);
    const StereoValue x = guardInput(pairOf(in.left[i], in.right[i]), chain.generators);
    bool overflowed;
    const StereoValue z = chainFrame(chain, constants, control, 0, x, overflowed);
    overflows += overflowed;
    storeFrame(z, chain.generators, out.left[i], out.right[i]);
  }
  chain.phase = controlPass.phase();
  storeChain(chain, state);
  return overflows;
}

template <typename Sample>
bool sameBits(const std::vector<Sample>& a, const std::vector<Sample>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Sample)) == 0);
}

bool sameState(const EngineState& a, const EngineState& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// One call of the engine against one of the reference on its copy of the
// state: the same outputs and the same state after it, bit for bit.
template <typename Sample>
::testing::AssertionResult callMatchesReference(Engine& engine, EngineState& state, const Parameters& params,
                                                SetupCache& cache, const Stereo<Sample>& in) {
  Stereo<Sample> expected(in.frames());
  referenceCall(state, params, cache, in, expected);
  const Stereo<Sample> got = processed(engine, in);
  if (!sameBits(got.left, expected.left)) return ::testing::AssertionFailure() << "left outputs differ";
  if (!sameBits(got.right, expected.right)) return ::testing::AssertionFailure() << "right outputs differ";
  if (!sameState(engine.state(), state)) return ::testing::AssertionFailure() << "states differ";
  return ::testing::AssertionSuccess();
}

struct OverflowCase {
  int block;       // frames per call
  int burstStart;  // first frame of huge input in each call, left channel
  int burstLength;
  bool inPlace;
};

void PrintTo(const OverflowCase& c, std::ostream* os) {
  *os << c.block << "-frame calls, burst of " << c.burstLength << " at " << c.burstStart
      << (c.inPlace ? ", in place" : "");
}

template <typename Sample>
void checkAgainstReference(const OverflowCase& c) {
  auto engine = makeEngine();
  EngineState state = engine->state();
  Parameters params;
  SetupCache cache;
  for (Parameters* p : {&engine->parameters(), &params}) {
    p->set(kParamMeltdown, 1.0f);
    p->set(kParamDrive, 1.0f);
  }
  int overflows = 0;
  for (int call = 0; call < 6; ++call) {
    // Bright settings take held points every few frames, so a burst reaches
    // the curve soon; the last calls glide down to the default.
    const float cutoff = 1.0f - 0.1f * static_cast<float>(call);
    engine->parameters().set(kParamCutoff, cutoff);
    params.set(kParamCutoff, cutoff);
    Stereo<Sample> in = testSignal<Sample>(static_cast<size_t>(c.block));
    for (int i = c.burstStart; i < c.burstStart + c.burstLength && i < c.block; ++i)
      in.left[static_cast<size_t>(i)] = static_cast<Sample>(sizeof(Sample) == 4 ? 3e38 : 1e308);
    if (c.burstLength > 8) in.right[static_cast<size_t>(c.burstStart)] = in.left[static_cast<size_t>(c.burstStart)];
    Stereo<Sample> expected(in.frames());
    overflows += referenceCall(state, params, cache, in, expected);
    Stereo<Sample> got = in;
    if (c.inPlace)
      process(*engine, got, got);
    else
      got = processed(*engine, in);
    ASSERT_TRUE(sameBits(got.left, expected.left)) << "call " << call;
    ASSERT_TRUE(sameBits(got.right, expected.right)) << "call " << call;
    ASSERT_TRUE(sameState(engine->state(), state)) << "call " << call;
  }
  // Float inputs are too small to overflow the double chain.
  if (sizeof(Sample) == 8 && c.burstLength > 0) {
    EXPECT_GT(overflows, 0) << "the case never overflowed";
  }
}

const OverflowCase kCases[] = {
    {512, 0, 0, false},   {511, 0, 0, false},   {17, 0, 0, true},     {1, 0, 0, false},
    {512, 3, 40, false},  {512, 30, 3, true},   {512, 31, 64, false}, {96, 60, 5, true},
    {33, 32, 1, false},   {100, 0, 100, true},  {7, 2, 3, false},    {512, 100, 60, true},
    // Short runs of music whose generators leap: a call's only run, with an
    // overflow in it, and a long call's last run after runs that leapt.
    {24, 5, 2, false},    {150, 0, 0, true},
};

class FrameOrder : public EncodingTest<std::tuple<Encoding, OverflowCase>> {};

TEST_P(FrameOrder, EveryPathMatchesFrameByFrame) {
  checkAgainstReference<double>(std::get<1>(GetParam()));
  checkAgainstReference<float>(std::get<1>(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Runs, FrameOrder,
                         ::testing::Combine(::testing::Values(Encoding::kSse2, Encoding::kVex),
                                            ::testing::ValuesIn(kCases)),
                         [](const ::testing::TestParamInfo<std::tuple<Encoding, OverflowCase>>& info) {
                           return std::string(nameOf(std::get<0>(info.param))) + "_" +
                                  std::to_string(info.index % std::size(kCases));
                         });

// The tests below run once in each encoding.
class FrameOrderIn : public EncodingTest<> {};

INSTANTIATE_TEST_SUITE_P(Encodings, FrameOrderIn, ::testing::Values(Encoding::kSse2, Encoding::kVex),
                         encodingName);

// Calls of the same frame count take their glide quotients from the call
// before whatever their settings, a call of one run with the very pairs of
// the call before finds its rows as they were, and the curve reaches of the
// last rates stay from call to call; a new count or a call too long to keep
// works them out anew. Short calls (one and two frames) between them leave
// the kept values alone.
TEST_P(FrameOrderIn, KeptGlidesMatchFrameByFrame) {
  auto engine = makeEngine();
  EngineState state = engine->state();
  Parameters params;
  SetupCache cache;
  const struct {
    int frames;
    float cutoff;
  } calls[] = {{64, 0.9f},   {64, 0.9f},   {64, 0.9f},   {64, 0.9f},   {33, 0.9f},   {64, 0.9f},
               {64, 0.9f},   {64, 0.3f},   {64, 0.3f},   {64, 0.3f},   {600, 0.3f},  {600, 0.3f},
               {512, 0.3f},  {512, 0.3f},  {512, 0.95f}, {512, 0.95f}, {512, 0.3f},  {1, 0.3f},
               {1, 0.3f},    {0, 0.3f},    {1, 0.3f},    {64, 0.3f},   {2, 0.3f},    {64, 0.3f},
               {1, 0.9f},    {1, 0.9f},    {2, 0.9f},    {2, 0.9f},    {64, 0.9f},   {1, 0.9f},
               {64, 0.9f},   {3, 0.9f},    {4, 0.9f},    {4, 0.9f},    {3, 0.3f},    {4, 0.3f},
               {64, 0.3f},   {4096, 0.3f}, {4096, 0.85f}, {4097, 0.85f}, {4097, 0.3f}, {4096, 0.3f},
               {63, 0.85f},  {63, 0.85f}};
  for (size_t call = 0; call < std::size(calls); ++call) {
    engine->parameters().set(kParamCutoff, calls[call].cutoff);
    params.set(kParamCutoff, calls[call].cutoff);
    const Stereo<double> in = testSignal<double>(static_cast<size_t>(calls[call].frames));
    ASSERT_TRUE(callMatchesReference(*engine, state, params, cache, in)) << "call " << call;
  }
}

// Calls of one run whose settings move one or two at a time, and come back
// to values they had some calls before: each finds the rows of its
// unmoved pairs as the last call as long left them and works out the rest,
// while calls of several runs, of under 16 frames, of another length and
// short calls between them leave rows that no later call may take as its
// own.
TEST_P(FrameOrderIn, RowsOfMovedSettingsMatchFrameByFrame) {
  auto engine = makeEngine();
  EngineState state = engine->state();
  Parameters params;
  SetupCache cache;
  const struct {
    int frames;
    int32_t moved;  // -1: none
    float value;
    int32_t alsoMoved;
  } calls[] = {{64, -1, 0, -1},          {64, kParamOver, 0.4f, -1}, {64, kParamDrive, 0.7f, -1},
               {64, kParamOver, 0.0f, -1}, {64, kParamOver, 0.4f, kParamCutoff}, {64, kParamDrive, 0.7f, -1},
               {200, kParamUnder, 0.3f, -1}, {64, -1, 0, -1},        {64, kParamMeltdown, 0.5f, -1},
               {2, kParamMeltdown, 0.2f, -1}, {64, -1, 0, -1},       {7, kParamOutput, 0.5f, -1},
               {64, kParamOutput, 0.9f, -1}, {33, kParamOver, 0.1f, -1}, {64, kParamOver, 0.1f, -1},
               {64, kParamCutoff, 0.95f, kParamUnder}, {64, kParamCutoff, 0.3f, -1}, {128, kParamDrive, 0.2f, -1},
               {128, kParamOver, 0.6f, -1}, {129, kParamOver, 0.6f, -1}, {128, kParamOver, 0.6f, -1}};
  for (size_t call = 0; call < std::size(calls); ++call) {
    for (Parameters* p : {&engine->parameters(), &params}) {
      if (calls[call].moved >= 0) p->set(calls[call].moved, calls[call].value);
      if (calls[call].alsoMoved >= 0) p->set(calls[call].alsoMoved, 1.0f - calls[call].value);
    }
    const Stereo<double> in = testSignal<double>(static_cast<size_t>(calls[call].frames));
    ASSERT_TRUE(callMatchesReference(*engine, state, params, cache, in)) << "call " << call;
  }
}

// Whether a steady pair's glide gives other bits than its value at some
// frame of an n-frame call.
bool glideWobbles(double v, int n) {
  for (int j = 0; j < n; ++j) {
    const double f = static_cast<double>(n - 1 - j) / n;
    if (bitsOf((1.0 - f) * v + f * v) != bitsOf(v)) return true;
  }
  return false;
}

// Steady settings, call after call: a steady pair whose glide gives its very
// value at every frame fills its row once and keeps it, one whose glide
// wobbles is worked out in every call, and a setting that moves again goes
// back to gliding. Frame counts of one run and of several, each in turn.
TEST_P(FrameOrderIn, SteadyGlidesMatchFrameByFrame) {
  const float settings[][kNumParameters] = {
      {0.95f, 0.37f, 0.81f, 0.2f, 0.53f, 0.66f},
      {0.95f, 0.37f, 0.81f, 0.2f, 0.53f, 0.66f},
      {0.7f, 0.123f, 0.9f, 0.65f, 0.31f, 0.99f},
  };
  bool wobbled = false, held = false;
  auto engine = makeEngine();
  EngineState state = engine->state();
  Parameters params;
  SetupCache cache;
  int call = 0;
  for (const auto& setting : settings)
    for (const int frames : {200, 64, 200, 33, 1}) {
      for (int32_t p = 0; p < kNumParameters; ++p) engine->parameters().set(p, setting[p]), params.set(p, setting[p]);
      for (int again = 0; again < 3; ++again, ++call) {
        const EngineState& s = engine->state();
        for (const double v : {s.overEnd, s.underEnd, s.meltdownEnd, s.driveEnd, s.outputEnd})
          (glideWobbles(v, frames) ? wobbled : held) = true;
        const Stereo<double> in = testSignal<double>(static_cast<size_t>(frames));
        ASSERT_TRUE(callMatchesReference(*engine, state, params, cache, in)) << "call " << call;
      }
    }
  EXPECT_TRUE(wobbled && held) << "the settings reach both kinds of steady glide";
}

// Silence in the chain (no mix), a zero and a tiny output gain: the runs
// whose recursions would flush, and whose dither needs its special cases, go
// through again in the forms that have them, and later runs keep to those
// forms until they are not needed. Every step of that, into silence and back
// out, must give the frame-by-frame values: in calls of several runs, in a
// call whose short last run follows a run that flushed, and in calls of one
// short run, whose music on the 32-bit path has its generators stepped in
// the filter pass (and stepped anew where the pass goes through again).
template <typename Sample>
void checkFlushesAgainstReference(int frames) {
  auto engine = makeEngine();
  // No mix from the first frame on, and tiny values left in the recursions,
  // as a long decay in silence leaves them.
  EngineState& start = engine->state();
  start.overStart = start.overEnd = start.underStart = start.underEnd = 0.0;
  start.dcStateL = 1e-38, start.dcStateR = -3e-39;
  start.stageA[kStageOutL1] = 2e-38, start.stageA[kStageOutR2] = -1e-300;
  start.stageB[kStageOutR1] = 5e-39, start.stageB[kStageOutL2] = 4e-320;
  EngineState state = engine->state();
  Parameters params;
  SetupCache cache;
  const struct {
    float over, under, output;
  } calls[] = {{0, 0, 1},       {0, 0, 1},       {0, 1, 1},     {0, 1, 1},     {0, 0, 1},     {0, 0, 1},
               {0.3f, 0.5f, 0}, {0.3f, 0.5f, 0}, {0, 1, 1e-6f}, {0, 1, 1e-6f}, {0, 1, 1e-6f}, {0, 1, 1}};
  for (size_t call = 0; call < std::size(calls); ++call) {
    for (Parameters* p : {&engine->parameters(), &params}) {
      p->set(kParamOver, calls[call].over);
      p->set(kParamUnder, calls[call].under);
      p->set(kParamOutput, calls[call].output);
    }
    Stereo<Sample> in = testSignal<Sample>(static_cast<size_t>(frames));
    // From the third call on, music with a few frames of silence in it, in
    // the first run of the call and in a later one.
    for (size_t i = 0; i < in.frames(); ++i)
      if (call < 2 || (i >= 40 && i < 50) || (i >= 200 && i < 210)) in.left[i] = in.right[i] = 0;
    ASSERT_TRUE(callMatchesReference(*engine, state, params, cache, in)) << frames << " frames, call " << call;
  }
}

TEST_P(FrameOrderIn, FlushedAndSpecialRunsMatchFrameByFrame) {
  for (const int frames : {300, 150, 15, 16, 20, 31}) {
    checkFlushesAgainstReference<double>(frames);
    checkFlushesAgainstReference<float>(frames);
  }
}

// Inputs that the guard replaces, in whole runs or in part: every frame's
// replacement comes from its own generator state, which the engine works out
// for a whole run at once in parts of the run side by side, so each length
// of call (one chain, four or eight of them, with the frames left over after
// them, and runs cut at their boundaries) must give the frame-by-frame
// values, into such input from music, whose generators leap, and back out.
enum class GuardPattern {
  kSilence,       // exact zeros in both channels
  kTiny,          // a signal around 1e-24, every sample below the guard
  kLeftSilent,    // zeros on the left only, music on the right
  kDither,        // noise of 1e-20 steps, about a fifth of it zeros
  kGated,         // music cut by silences of 1 to 40 frames
  kNonFinite,     // mostly silence, with NaNs and infinities in it
  kEdges,         // values at and around the threshold of either path
  kTurns,         // runs of silence (with a NaN in one and an infinity in
                  // another), of music and of both, 128 frames each, that
                  // the engine's guess from the run before gets wrong
};

const char* nameOf(GuardPattern p) {
  switch (p) {
    case GuardPattern::kSilence: return "silence";
    case GuardPattern::kTiny: return "tiny";
    case GuardPattern::kLeftSilent: return "left silent";
    case GuardPattern::kDither: return "dither";
    case GuardPattern::kGated: return "gated";
    case GuardPattern::kNonFinite: return "non-finite";
    case GuardPattern::kEdges: return "edges";
    case GuardPattern::kTurns: break;
  }
  return "turns";
}

template <typename Sample>
Stereo<Sample> guardInput(GuardPattern p, size_t frames, uint32_t seed) {
  Stereo<Sample> s = testSignal<Sample>(frames, seed);
  uint32_t noise = seed;
  auto next = [&noise] { return noise = noise * 1664525u + 1013904223u; };
  const double edges[] = {0x1.c87d8cp-77, 0x1.c87d8ap-77, kInputGuardBelow, std::nextafter(kInputGuardBelow, 0.0),
                          -kInputGuardBelow, 4.9e-324, -0.0, 1.0, 1e-30, -0x1.c87d8cp-77, 1e-23, 1.2e-23};
  bool silent = false;
  int stretch = 0;
  for (size_t i = 0; i < frames; ++i) {
    Sample& l = s.left[i];
    Sample& r = s.right[i];
    switch (p) {
      case GuardPattern::kSilence:
        l = r = 0;
        break;
      case GuardPattern::kTiny:
        l = static_cast<Sample>(static_cast<double>(l) * 1e-23), r = static_cast<Sample>(static_cast<double>(r) * 1e-23);
        break;
      case GuardPattern::kLeftSilent:
        l = 0;
        break;
      case GuardPattern::kDither:
        l = static_cast<Sample>(static_cast<int>(next() >> 16) % 5 - 2) * static_cast<Sample>(1e-20);
        r = static_cast<Sample>(static_cast<int>(next() >> 16) % 5 - 2) * static_cast<Sample>(1e-20);
        break;
      case GuardPattern::kGated:
        if (stretch-- <= 0) silent = !silent, stretch = 1 + static_cast<int>(next() >> 16) % 40;
        if (silent) l = r = 0;
        break;
      case GuardPattern::kNonFinite: {
        const uint32_t pick = next() >> 24;
        l = r = 0;
        if (pick < 8) l = std::numeric_limits<Sample>::quiet_NaN();
        if (pick >= 8 && pick < 12) r = std::numeric_limits<Sample>::infinity();
        if (pick >= 12 && pick < 16) l = -std::numeric_limits<Sample>::infinity();
        if (pick >= 16 && pick < 40) r = static_cast<Sample>(0.25);
        break;
      }
      case GuardPattern::kEdges:
        l = static_cast<Sample>(edges[(next() >> 16) % std::size(edges)]);
        r = static_cast<Sample>(edges[(next() >> 16) % std::size(edges)]);
        break;
      case GuardPattern::kTurns: {
        // Per run: silence, music, silence twice, one silent channel, music,
        // one silent channel, silence, music.
        const size_t run = (i / 128) % 9;
        if (run == 0 || run == 2 || run == 3 || run == 7) l = r = 0;
        if (run == 4 || run == 6) l = 0;
        if (i == 70) l = std::numeric_limits<Sample>::quiet_NaN();
        if (i == 400) r = std::numeric_limits<Sample>::infinity();
        break;
      }
    }
  }
  return s;
}

template <typename Sample>
void checkGuardAgainstReference(GuardPattern pattern, int frames) {
  auto engine = makeEngine();
  EngineState state = engine->state();
  Parameters params;
  SetupCache cache;
  for (Parameters* p : {&engine->parameters(), &params}) {
    p->set(kParamOver, 0.4f);
    p->set(kParamMeltdown, 0.3f);
  }
  // Music before (the 64-bit path's generators fall behind in long calls),
  // the pattern twice (its second call starts where the first left the
  // generators), music after.
  const struct {
    bool music;
    int frames;
  } calls[] = {{true, 300}, {false, frames}, {false, frames}, {true, 300}};
  uint32_t seed = 7;
  for (size_t call = 0; call < std::size(calls); ++call) {
    const size_t n = static_cast<size_t>(calls[call].frames);
    const Stereo<Sample> in =
        calls[call].music ? testSignal<Sample>(n, ++seed) : guardInput<Sample>(pattern, n, ++seed);
    ASSERT_TRUE(callMatchesReference(*engine, state, params, cache, in))
        << nameOf(pattern) << ", " << frames << "-frame calls, call " << call;
  }
}

TEST_P(FrameOrderIn, GuardedRunsMatchFrameByFrame) {
  const GuardPattern patterns[] = {GuardPattern::kSilence, GuardPattern::kTiny,      GuardPattern::kLeftSilent,
                                   GuardPattern::kDither,  GuardPattern::kGated,     GuardPattern::kNonFinite,
                                   GuardPattern::kEdges,   GuardPattern::kTurns};
  // One chain, four and eight, each with and without frames left over;
  // whole runs, and runs cut short.
  const int lengths[] = {1, 2, 15, 16, 19, 63, 64, 71, 128, 129, 300, 515, 1200};
  for (const GuardPattern pattern : patterns) {
    for (const int frames : lengths) {
      checkGuardAgainstReference<double>(pattern, frames);
      checkGuardAgainstReference<float>(pattern, frames);
    }
  }
}

TEST(FrameOrder, BothEncodingsGiveTheScenarioHash) {
  if (!cpuRunsVex()) GTEST_SKIP() << "this CPU has no AVX2 and FMA: both hashes would come from SSE2";
  const uint64_t preferred = regressionScenarioHash();
  selectBaselineEncoding(true);
  const uint64_t baseline = regressionScenarioHash();
  selectBaselineEncoding(false);
  EXPECT_EQ(preferred, baseline);
}

}  // namespace
}  // namespace keldarro::testing
