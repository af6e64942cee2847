/*
 * Runs a fixed test signal through a fresh engine at each of two sample rates and folds the output
 * bits into one hash. Each call takes its block size, parameter change and path from the call
 * number alone, so the run repeats exactly. State carries over between the calls of one rate,
 * which makes their order part of the result.
 */
#include "tests/engine/regression_scenario.h"

#include <cstring>
#include <limits>
#include <vector>

#include "engine/engine.h"
#include "tests/engine/engine_fixture.h"

namespace keldarro::testing {

namespace {

class Fnv1a {
 public:
  template <typename T>
  void add(const T& value) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    // Xor before multiply is what makes this FNV-1a. Working on bytes rather than values lets the
    // hash tell 0.0 from -0.0.
    for (unsigned char b : bytes) hash_ = (hash_ ^ b) * 1099511628211ull;
  }
  uint64_t value() const { return hash_; }

 private:
  uint64_t hash_ = 14695981039346656037ull;
};

struct Automation {
  int32_t parameter;
  float value;
};

}  // namespace

uint64_t regressionScenarioHash() {
  Fnv1a hash;
  const int32_t blockSizes[] = {512, 1, 64, 0, 37, 4096, 300, 2};
  const Automation automation[] = {
      {kParamCutoff, 0.3f}, {kParamOver, 0.4f},     {kParamUnder, 0.7f},  {kParamMeltdown, 0.6f},
      {kParamDrive, 0.25f}, {kParamOutput, 0.8f},   {kParamCutoff, 0.9f}, {kParamDrive, 0.05f},
      {kParamOver, 0.0f},   {kParamCutoff, 0.02f},  {kParamUnder, 0.0f},  {kParamDrive, 0.0f},
      {kParamUnder, 1.0f},  {kParamCutoff, 0.75f},  {kParamDrive, 0.6f},  {kParamOutput, 1.0f},
  };
  for (float rate : {44100.0f, 96000.0f}) {
    Engine engine(drawsOf({0, 12345, 678}));
    auto signal = testSignal<double>(40000, 7);
    // Stretches of true silence exercise the input guard and the dither of
    // silence; one non-finite sample exercises its replacement.
    for (size_t i = 10000; i < 14000; ++i) signal.left[i] = signal.right[i] = 0.0;
    // This frame falls in call 30, which covers frames 19746 to 20045 on the 32-bit path, so the
    // engine meets the NaN as a float.
    signal.left[20000] = std::numeric_limits<double>::quiet_NaN();
    size_t position = 0;
    // 4096 is the largest block, so no call reads past the signal. Eight calls advance 5012
    // frames, and the loop ends after 62 calls at frame 39794.
    for (int call = 0; position + 4096 < signal.frames(); ++call) {
      const int32_t frames = blockSizes[call % 8];
      const Automation& a = automation[call % 16];
      engine.parameters().set(a.parameter, a.value);
      if (call % 3 == 0) {
        // The spare element keeps the pointers non-null in a call of 0 frames; it is not hashed.
        std::vector<float> inL(frames + 1), inR(frames + 1), outL(frames + 1), outR(frames + 1);
        for (int32_t i = 0; i < frames; ++i) {
          inL[i] = static_cast<float>(signal.left[position + i]);
          inR[i] = static_cast<float>(signal.right[position + i]);
        }
        const float* ins[2] = {inL.data(), inR.data()};
        float* outs[2] = {outL.data(), outR.data()};
        engine.processReplacing(ins, outs, frames, rate);
        for (int32_t i = 0; i < frames; ++i) {
          hash.add(outL[i]);
          hash.add(outR[i]);
        }
      } else {
        std::vector<double> outL(frames + 1), outR(frames + 1);
        const double* ins[2] = {signal.left.data() + position, signal.right.data() + position};
        double* outs[2] = {outL.data(), outR.data()};
        engine.processDoubleReplacing(ins, outs, frames, rate);
        for (int32_t i = 0; i < frames; ++i) {
          hash.add(outL[i]);
          hash.add(outR[i]);
        }
      }
      position += static_cast<size_t>(frames);
    }
  }
  return hash.value();
}

}  // namespace keldarro::testing
