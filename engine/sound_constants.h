// The numbers of the sound, each named once: the engine, the plain chain in
// bench/literal_engine.h and the tests read them from here. Changing any of
// them changes the output bits.
#pragma once

#include <cstdint>

namespace keldarro {

// The rate law: the curve rate c = (cutoff³ / s) / (2 / s^e), with the rate
// scale s = rate / 44100 and the exponent e = 0.5 − (s − 1) · 0.0375,
// bounded to [kMinCurveRate, kMaxCurveRate].
constexpr double kInverseReferenceRate = 2.2675736961451248e-05;  // 1/44100 as the nearest double
constexpr double kRateLawExponentAtReference = 0.5;
constexpr double kRateLawExponentSlope = 0.0375;
constexpr double kRateLawDivisor = 2.0;
constexpr double kMinCurveRate = 0.0001;
constexpr double kMaxCurveRate = 1.0;

// The drive law: the gain (drive · 10)⁴.
constexpr double kDriveScale = 10.0;

// The input guard: samples below this magnitude (exact zeros included, and
// non-finite ones once zeroed) are replaced by the channel's generator state
// times the scale, so that the resampler never runs on true silence.
constexpr double kInputGuardBelow = 1.18e-23;
constexpr double kInputGuardScale = 1.18e-17;

// The Bézier curve's factor on its two inner points.
constexpr double kCurveTriple = 3.0;

// The DC blocker's weight k at 44100 Hz, divided by the rate scale at other
// rates so that its corner stays near 4.8 Hz: state = (1 − k) · state + k · x.
constexpr double kDcWeightAtReference = 0.00069;

// The two lowpass stages: a bilinear-transform biquad with tangent
// prewarping, corner and quality the same for both. At 31 kHz and below the
// corner reaches Nyquist and the prewarped design blows up or turns
// unstable; such rates get a corner at 45 % of the rate.
constexpr double kStageCornerHz = 15500.0;
constexpr double kStageQuality = 0.935;
constexpr double kPi = 3.141592653589793;
constexpr double kHighestStageFrequency = 0.5;
constexpr double kFallbackStageFrequency = 0.45;

// The DC blocker's state and the stages' outputs below this magnitude are
// stored and passed on as 0, so that silence never leaves a recursion
// ringing in subnormal numbers.
constexpr double kFlushBelow = 1.18e-37;

// The soft clipper: l − l⁵ · kClipperCurve on the value clamped to [−1, 1].
constexpr double kClipperCurve = 0.1768;

// The dither of the 32-bit path: (state − centre) · scale · 2^(e + 62) for a
// value whose float has the exponent e.
constexpr double kDitherCentre = 2147483647.0;
constexpr double kDitherScale = 5.5e-36;

// Generator seeds below this are drawn again.
constexpr uint32_t kMinimumSeed = 16386;

}  // namespace keldarro
