// Audio through the interfaces, compared bit for bit with the core itself:
// both sample sizes, in place, blocks cut at parameter points, and the
// buffers and set-ups that careless hosts send.
#include <cmath>
#include <limits>

#include "keldarro_core.h"
#include "vst3_fixture.h"

namespace keldarro::testing {
namespace {

// An instance and a core seeded alike (the binary shares the C library's
// rand() with this program), so that even the dithered path compares.
struct Pair {
  explicit Pair(unsigned seed) : instance((std::srand(seed), Instance())), core((std::srand(seed), KeldarroCore())) {}
  // Instance is not movable; build in place.
  Instance instance;
  KeldarroCore core;
};

template <typename Sample>
StereoBuffer<Sample> throughCore(KeldarroCore& core, const StereoBuffer<Sample>& input, int32 from, int32 frames) {
  StereoBuffer<Sample> copy = input;
  Sample* io[2] = {copy.channel(0) + from, copy.channel(1) + from};
  core.process(io, io, frames);
  return copy;
}

template <typename Sample>
void expectSameAsCoreInPlaceAndSeparate() {
  std::srand(31);
  Instance separate;
  std::srand(31);
  Instance inPlace;
  std::srand(31);
  KeldarroCore core;
  ASSERT_TRUE(separate.ok() && inPlace.ok());
  for (Instance* i : {&separate, &inPlace}) {
    ASSERT_EQ(i->setup(48000.0, 1024, sizeof(Sample) == 4 ? kSample32 : kSample64), kResultOk);
    i->controller->setParamNormalized(0, 0.8);
    i->controller->setParamNormalized(4, 0.2);
    i->component->setActive(1);
    i->processor->setProcessing(1);
  }
  core.setSampleRate(48000.0);
  core.setParameter(0, 0.8f);
  core.setParameter(4, 0.2f);
  uint32_t start = 0;
  for (int32 frames : {1024, 37, 1, 600}) {
    StereoBuffer<Sample> in = testSignal<Sample>(frames, start), out(frames);
    const StereoBuffer<Sample> original = in;
    Sample* ins[2] = {in.channel(0), in.channel(1)};
    Sample* outs[2] = {out.channel(0), out.channel(1)};
    Block<Sample> block(ins, outs, frames);
    ASSERT_EQ(separate.processor->process(&block.data), kResultOk);
    EXPECT_EQ(block.outputs.silenceFlags, 0u);
    EXPECT_TRUE(in == original) << "separate buffers leave the input alone";
    StereoBuffer<Sample> expected = throughCore(core, original, 0, frames);
    EXPECT_TRUE(out == expected) << frames << " frames from frame " << start;
    ASSERT_EQ(processThrough(inPlace.processor, ins, ins, frames), kResultOk);
    EXPECT_TRUE(in == expected) << "in place, " << frames << " frames from frame " << start;
    start += static_cast<uint32_t>(frames);
  }
}

TEST(Processing, SinglePrecisionIsTheCoresDitheredPath) { expectSameAsCoreInPlaceAndSeparate<float>(); }

TEST(Processing, DoublePrecisionIsTheCoresUnditheredPath) { expectSameAsCoreInPlaceAndSeparate<double>(); }

// A point at frame f of a block cuts it there: the frames before run with
// the old values, the rest with the new. Every offset of a block, for two
// queues whose points fall at different frames, in both sample sizes.
template <typename Sample>
void expectPointsCutTheBlock() {
  constexpr int32 kFrames = 24;
  for (int32 offset = 0; offset < kFrames; ++offset) {
    const int32 other = kFrames - 1 - offset;
    Pair p(900 + static_cast<unsigned>(offset));
    ASSERT_TRUE(p.instance.ok());
    // A first block without changes, so that the glides have a past.
    StereoBuffer<Sample> warm = testSignal<Sample>(kFrames);
    Sample* w[2] = {warm.channel(0), warm.channel(1)};
    const StereoBuffer<Sample> warmExpected = throughCore(p.core, warm, 0, kFrames);
    ASSERT_EQ(processThrough(p.instance.processor, w, w, kFrames), kResultOk);
    ASSERT_TRUE(warm == warmExpected);

    vst2host::ParameterChangeList changes;
    changes.add(0, offset, 0.25);                 // Cutoff
    changes.add(4, other, 0.375);                 // Drive
    changes.add(4, std::max(other, offset), 0.5);  // a second Drive point, maybe at the same frame
    const StereoBuffer<Sample> input = testSignal<Sample>(kFrames, kFrames);
    StereoBuffer<Sample> buffer = input;
    Sample* io[2] = {buffer.channel(0), buffer.channel(1)};
    ASSERT_EQ(processThrough(p.instance.processor, io, io, kFrames, &changes), kResultOk);

    // The same by hand: pieces between the frames where values change.
    StereoBuffer<Sample> expected = input;
    Sample* e[2] = {expected.channel(0), expected.channel(1)};
    const int32 first = std::min(offset, other), second = std::max(offset, other);
    auto applyAt = [&](int32 frame) {
      if (frame == offset) p.core.setParameter(0, 0.25f);
      if (frame == other) p.core.setParameter(4, 0.375f);
      if (frame == second) p.core.setParameter(4, 0.5f);
    };
    int32 at = 0;
    for (int32 cut : {first, second, kFrames}) {
      if (cut > at) {
        Sample* piece[2] = {e[0] + at, e[1] + at};
        p.core.process(piece, piece, cut - at);
        at = cut;
      }
      if (cut < kFrames) applyAt(cut);
    }
    EXPECT_TRUE(buffer == expected) << "points at frames " << offset << " and " << other;
    EXPECT_EQ(p.instance.controller->getParamNormalized(0), 0.25);
    EXPECT_EQ(p.instance.controller->getParamNormalized(4), 0.5) << "the last point is the value kept";
  }
}

TEST(Processing, PointsCutTheBlockAtEveryOffsetSinglePrecision) { expectPointsCutTheBlock<float>(); }

TEST(Processing, PointsCutTheBlockAtEveryOffsetDoublePrecision) { expectPointsCutTheBlock<double>(); }

// Points a host should not send: outside the block (held to its ends), out
// of order, NaN, out of range, for unknown ids, and a block of no frames,
// which applies its points without running the engine.
TEST(Processing, OddPointsAndEmptyBlocks) {
  Pair p(77);
  ASSERT_TRUE(p.instance.ok());
  vst2host::ParameterChangeList changes;
  changes.add(0, 0, 0.125);
  changes.add(0, -5, 0.3);    // before the block: at its first frame
  changes.add(1, 9999, 0.7);  // after the block: at its last frame
  changes.add(2, 3, std::numeric_limits<double>::quiet_NaN());
  changes.add(3, 3, 4.0);
  changes.add(6, 2, 0.9);
  changes.add(0x7FFFFFFF, 1, 0.9);
  StereoBuffer<double> none(1);
  double* n[2] = {none.channel(0), none.channel(1)};
  ASSERT_EQ(processThrough(p.instance.processor, n, n, 0, &changes), kResultOk);
  const std::vector<double> v = p.instance.values();
  EXPECT_EQ(v[0], static_cast<double>(0.3f));
  EXPECT_EQ(v[1], static_cast<double>(0.7f));
  EXPECT_EQ(v[2], static_cast<double>(kParameterTable[2].defaultValue)) << "NaN is refused";
  EXPECT_EQ(v[3], 1.0);
  // The empty block did not run the engine: the next block glides to the
  // values from where the last processed one left them.
  p.core.setParameter(0, 0.3f);
  p.core.setParameter(1, 0.7f);
  p.core.setParameter(3, 1.0f);
  const StereoBuffer<double> input = testSignal<double>(256);
  StereoBuffer<double> buffer = input;
  double* io[2] = {buffer.channel(0), buffer.channel(1)};
  ASSERT_EQ(processThrough(p.instance.processor, io, io, 256), kResultOk);
  EXPECT_TRUE(buffer == throughCore(p.core, input, 0, 256));

  // A point that changes nothing (a NaN) does not cut the block.
  vst2host::ParameterChangeList nothing;
  nothing.add(2, 40, std::numeric_limits<double>::quiet_NaN());
  nothing.add(9, 20, 0.5);
  const StereoBuffer<double> input1 = testSignal<double>(128, 192);
  StereoBuffer<double> b1 = input1;
  double* io1[2] = {b1.channel(0), b1.channel(1)};
  ASSERT_EQ(processThrough(p.instance.processor, io1, io1, 64, &nothing), kResultOk);
  EXPECT_TRUE(b1 == throughCore(p.core, input1, 0, 64));

  // A point past the end of a real block lands on its last frame.
  vst2host::ParameterChangeList late;
  late.add(0, 5000, 0.9);
  const StereoBuffer<double> input2 = testSignal<double>(64, 256);
  StereoBuffer<double> b2 = input2;
  double* io2[2] = {b2.channel(0), b2.channel(1)};
  ASSERT_EQ(processThrough(p.instance.processor, io2, io2, 64, &late), kResultOk);
  StereoBuffer<double> expected = input2;
  double* e[2] = {expected.channel(0), expected.channel(1)};
  p.core.process(e, e, 63);
  p.core.setParameter(0, 0.9f);
  double* last[2] = {e[0] + 63, e[1] + 63};
  p.core.process(last, last, 1);
  EXPECT_TRUE(b2 == expected);
}

// Buses as hosts leave them: no buses, mono, no channels, null channel
// pointers, and one scratch buffer for both outputs. Missing inputs are
// silence, missing outputs are not written, and the engine runs through
// every frame regardless.
TEST(Processing, MissingBusesAndChannels) {
  constexpr int32 kFrames = 300;
  enum class Shape { NoBuses, NullBusArrays, MonoInput, NoInputChannels, NullLeftOutput, SharedOutput, MonoOutput };
  for (Shape shape : {Shape::NoBuses, Shape::NullBusArrays, Shape::MonoInput, Shape::NoInputChannels,
                      Shape::NullLeftOutput, Shape::SharedOutput, Shape::MonoOutput}) {
    Pair p(5);
    ASSERT_TRUE(p.instance.ok());
    StereoBuffer<double> in = testSignal<double>(kFrames), out(kFrames);
    std::fill(out.left.begin(), out.left.end(), 7.0);
    std::fill(out.right.begin(), out.right.end(), 7.0);
    double* ins[2] = {in.channel(0), in.channel(1)};
    double* outs[2] = {out.channel(0), out.channel(1)};
    Block<double> block(ins, outs, kFrames);
    StereoBuffer<double> coreIn = in;
    switch (shape) {
      case Shape::NoBuses: block.data.numInputs = block.data.numOutputs = 0; break;
      case Shape::NullBusArrays: block.data.inputs = block.data.outputs = nullptr; break;
      case Shape::MonoInput: block.inputs.numChannels = 1; break;
      case Shape::NoInputChannels: block.inputs.numChannels = 0; break;
      case Shape::NullLeftOutput: block.out[0] = nullptr; break;
      case Shape::SharedOutput: block.out[1] = block.out[0]; break;
      case Shape::MonoOutput: block.outputs.numChannels = 1; break;
    }
    if (shape == Shape::MonoInput) std::fill(coreIn.right.begin(), coreIn.right.end(), 0.0);
    if (shape == Shape::NoInputChannels || shape == Shape::NoBuses || shape == Shape::NullBusArrays)
      coreIn = StereoBuffer<double>(kFrames);
    ASSERT_EQ(p.instance.processor->process(&block.data), kResultOk) << static_cast<int>(shape);
    const StereoBuffer<double> expected = throughCore(p.core, coreIn, 0, kFrames);
    switch (shape) {
      case Shape::NoBuses:
      case Shape::NullBusArrays:
        EXPECT_EQ(out.left, std::vector<double>(kFrames, 7.0));
        EXPECT_EQ(out.right, std::vector<double>(kFrames, 7.0));
        break;
      case Shape::MonoInput:
      case Shape::NoInputChannels:
        EXPECT_TRUE(out == expected) << static_cast<int>(shape);
        break;
      case Shape::NullLeftOutput:
        EXPECT_EQ(out.left, std::vector<double>(kFrames, 7.0));
        EXPECT_EQ(out.right, expected.right);
        break;
      case Shape::SharedOutput:
        break;  // whatever lands there, nothing else is touched
      case Shape::MonoOutput:
        EXPECT_EQ(out.left, expected.left);
        EXPECT_EQ(out.right, std::vector<double>(kFrames, 7.0));
        break;
    }
    // Either way the engine ran through the block: the next block matches.
    StereoBuffer<double> next = testSignal<double>(64, kFrames);
    const StereoBuffer<double> nextExpected = throughCore(p.core, next, 0, 64);
    double* io[2] = {next.channel(0), next.channel(1)};
    ASSERT_EQ(processThrough(p.instance.processor, io, io, 64), kResultOk);
    EXPECT_TRUE(next == nextExpected) << static_cast<int>(shape);
  }
}

// Refused set-ups and process calls change nothing: the rate in force stays,
// and the output shows it.
TEST(Processing, BadSetupsAndCallsAreRefusedWithNothingChanged) {
  Pair p(12);
  ASSERT_TRUE(p.instance.ok());
  ASSERT_EQ(p.instance.setup(96000.0), kResultOk);
  p.core.setSampleRate(96000.0);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double rate;
    int32 block;
    int32 size;
  } bad[] = {{nan, 512, kSample32}, {inf, 512, kSample32}, {0.0, 512, kSample32}, {999.0, 512, kSample32},
             {-48000.0, 512, kSample32}, {2e7, 512, kSample32}, {48000.0, 0, kSample32},
             {48000.0, -1, kSample32}, {48000.0, 512, 2}, {48000.0, 512, -1}};
  for (const auto& b : bad) EXPECT_EQ(p.instance.setup(b.rate, b.block, b.size), kInvalidArgument) << b.rate;
  EXPECT_EQ(p.instance.processor->setupProcessing(nullptr), kInvalidArgument);

  StereoBuffer<double> in = testSignal<double>(128);
  double* io[2] = {in.channel(0), in.channel(1)};
  Block<double> block(io, io, 128);
  EXPECT_EQ(p.instance.processor->process(nullptr), kInvalidArgument);
  block.data.numSamples = -1;
  EXPECT_EQ(p.instance.processor->process(&block.data), kInvalidArgument);
  block.data.numSamples = 128;
  block.data.symbolicSampleSize = 2;
  EXPECT_EQ(p.instance.processor->process(&block.data), kInvalidArgument);
  EXPECT_TRUE(in == testSignal<double>(128)) << "a refused call touches no audio";

  // The sample size is this call's own, whatever the set-up said (32 bits).
  const StereoBuffer<double> expected = throughCore(p.core, in, 0, 128);
  block.data.symbolicSampleSize = kSample64;
  ASSERT_EQ(p.instance.processor->process(&block.data), kResultOk);
  EXPECT_TRUE(in == expected) << "still at 96 kHz";
}

}  // namespace
}  // namespace keldarro::testing
