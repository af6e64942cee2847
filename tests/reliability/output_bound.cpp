#include "output_bound.h"

#include <cmath>

#include "biquad_stage.h"
#include "engine_state.h"
#include "signal_chain.h"

namespace keldarro::reliability {
namespace {

// The rounding of the recursion, the glide's weights and the gain product
// each stay far below a millionth of the value.
constexpr double kArithmeticSlack = 1e-6;
// The dither's noise is below 0.92 ulp and the rounding to float adds half
// an ulp, where one ulp of a float is at most 2^-23 of its value; a value
// that is 0 gets noise scaled to an exponent of 0, below 2^-24.
constexpr double kDitherRelative = 0x1.0p-22;
constexpr double kDitherAbsolute = 0x1.0p-24;

}  // namespace

double stageBImpulseL1(float sampleRate) {
  double stage[kStageSlots] = {};
  designLowpass(stageFrequency(static_cast<double>(sampleRate)), stage);
  const double a0 = stage[kStageA0], a1 = stage[kStageA1], a2 = stage[kStageA2];
  const double b1 = stage[kStageB1], b2 = stage[kStageB2];
  double in1 = 0.0, in2 = 0.0, out1 = 0.0, out2 = 0.0, sum = 0.0;
  for (int n = 0; n < (1 << 22); ++n) {
    const double x = n == 0 ? 1.0 : 0.0;
    const double y = a0 * x + a1 * in1 + a2 * in2 - b1 * out1 - b2 * out2;
    in2 = in1, in1 = x, out2 = out1, out1 = y;
    sum += std::fabs(y);
    if (n > 16 && std::fabs(out1) + std::fabs(out2) < 1e-30 * sum) break;
  }
  return sum;
}

OutputBound outputBound(float sampleRate, double largestGain) {
  OutputBound b;
  b.clipperLimit = 1.0 - kClipperCurve;
  b.stageBL1 = stageBImpulseL1(sampleRate);
  b.largestGain = largestGain;
  b.doublePath = b.clipperLimit * b.stageBL1 * largestGain * (1.0 + kArithmeticSlack);
  b.floatPath = b.doublePath * (1.0 + kDitherRelative) + kDitherAbsolute;
  return b;
}

}  // namespace keldarro::reliability
