// The two lowpass stages as a listener hears them: a second-order lowpass
// with its corner at 15.5 kHz and a quality of 0.935, which at the corner
// passes exactly the quality (the bilinear transform's prewarping puts the
// corner where it belongs) and in the pass band passes everything, to
// within the slight rise that a quality above 0.707 gives. Through the
// stages' step on a sine, after the setup's design.
#include "engine/biquad_stage.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/block_setup.h"

namespace keldarro {
namespace {

// The gain of a stage's step at `hz`, from a sine of whole periods after it
// has settled: the amplitude of its output's component at that frequency.
double gainAt(double hz, float rate) {
  EngineState state;
  Parameters params;
  SetupCache cache;
  setupBlock(state, params, rate, 1, cache);
  const StageCoefficients k = coefficientsOf(state.stageA);
  StageHistory h = loadHistory(state.stageA);
  const double w = 2.0 * kPi * hz / rate;
  // One second, whole periods of every whole number of hertz.
  const int settle = static_cast<int>(rate) / 10, frames = static_cast<int>(rate);
  double sine = 0.0, cosine = 0.0;
  for (int i = 0; i < settle + frames; ++i) {
    const double y = leftOf(stepHistory(k, h, both(0.5 * std::sin(w * i))));
    if (i >= settle) sine += y * std::sin(w * i), cosine += y * std::cos(w * i);
  }
  return std::hypot(sine, cosine) * 2.0 / frames / 0.5;
}

TEST(BiquadStage, PassesTheBandAndTheQualityAtTheCorner) {
  const struct {
    double hz, gain, tolerance;
  } cases[] = {{1000.0, 1.0, 2e-3}, {kStageCornerHz, kStageQuality, 1e-6}, {100.0, 1.0, 1e-4}};
  for (const auto& c : cases) {
    EXPECT_NEAR(gainAt(c.hz, 44100.0f), c.gain, c.tolerance) << c.hz << " Hz at 44100 Hz";
    EXPECT_NEAR(gainAt(c.hz, 96000.0f), c.gain, c.tolerance) << c.hz << " Hz at 96000 Hz";
  }
}

}  // namespace
}  // namespace keldarro
