// The chain as a straightforward transcription: one loop, the math functions
// where the sound's definition names them, no caching. It is the plainest
// statement of the chain in the tree. Over the C library's functions
// (LiteralEngine) it is the yardstick the engine's speed is measured
// against; over the correctly rounded functions and the 32-bit output clamp
// (see tests/engine/plain_chain_test.cpp) it is what the engine's output is
// held to, bit for bit. It is never linked into the plug-in.
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/sound_constants.h"

namespace keldarro::bench {

// The math of the C library, as the sound's definition writes it.
struct CLibraryMath {
  static double cube(double x) { return std::pow(x, 3); }
  static double square(double x) { return std::pow(x, 2); }
  static double power(double x, double y) { return std::pow(x, y); }
  static double tangent(double x) { return std::tan(x); }
  static double powerOfTwo(int n) { return std::pow(2.0, n); }
  // The base-2 exponent of a float (frexp convention).
  static int exponentOf(float f) {
    // The mantissa lies in [0.5, 1), so 0.75 has exponent 0 and 1.0 has exponent 1; zero gives 0.
    int e = 0;
    std::frexp(static_cast<double>(f), &e);
    return e;
  }
  // What a dithered value becomes before it is rounded to float.
  static double toFloatRange(double v) { return v; }
};

// Math supplies the functions whose rounding may differ between builds of the chain; the
// arithmetic around them stays the same. State carries over between calls, so each stereo stream
// needs its own object.
template <typename Math>
class PlainChain {
 public:
  PlainChain(uint32_t seedL, uint32_t seedR) : seedL_(seedL), seedR_(seedR) {}

  // Parameters, read once at the start of each call.
  float cutoff = 0.5f, over = 0.0f, under = 1.0f, meltdown = 0.0f, drive = 0.1f, output = 1.0f;

  void processReplacing(const float* const* in, float* const* out, int32_t frames, float rate);
  void processDoubleReplacing(const double* const* in, double* const* out, int32_t frames, float rate);

 private:
  template <typename Sample>
  void process(const Sample* const* in, Sample* const* out, int32_t frames, float rate);

  // The last four curve points of each channel, p1 the newest and p4 the oldest.
  double p1L_ = 0, p1R_ = 0, p2L_ = 0, p2R_ = 0, p3L_ = 0, p3R_ = 0, p4L_ = 0, p4R_ = 0;
  // The phase starts at 1.0 so that the first frame, at any positive rate, already takes a point.
  double accL_ = 0, accR_ = 0, phase_ = 1.0;
  // Filter stages before (a_) and after (b_) the clipper: 0 and 1 hold frequency and quality, 2 to
  // 6 the coefficients, 7 to 10 the left channel's last two inputs and last two outputs, 11 to 14
  // the right's.
  double a_[15] = {}, b_[15] = {};
  double dcL_ = 0, dcR_ = 0;
  // Glide ends: S is the value a call starts from, E the one it reaches.
  double cS_ = 0.5, cE_ = 0.5, oS_ = 0, oE_ = 0, uS_ = 1, uE_ = 1, mS_ = 0, mE_ = 0;
  double dS_ = 0.1, dE_ = 0.1, gS_ = 1, gE_ = 1;
  uint32_t seedL_, seedR_;
};

// Zero maps to zero, so a seed must not be zero; any other value never becomes zero. For example,
// 1 gives 270369.
inline uint32_t xorshift(uint32_t s) {
  s ^= s << 13;
  s ^= s >> 17;
  s ^= s << 5;
  return s;
}

template <typename Math>
template <typename Sample>
void PlainChain<Math>::process(const Sample* const* in, Sample* const* out, int32_t frames, float rate) {
  const double s = static_cast<double>(rate) * kInverseReferenceRate;
  // Each glide starts where the last call's ended, so this copy must come before the new end is
  // computed.
  cS_ = cE_;
  const double c3 = Math::cube(static_cast<double>(cutoff)) / s;
  const double e = kRateLawExponentAtReference - (s - 1.0) * kRateLawExponentSlope;
  const double p = Math::power(s, e);
  cE_ = c3 / (kRateLawDivisor / p);
  if (cE_ < kMinCurveRate) cE_ = kMinCurveRate;
  if (cE_ > kMaxCurveRate) cE_ = kMaxCurveRate;
  oS_ = oE_, uS_ = uE_, mS_ = mE_, dS_ = dE_, gS_ = gE_;
  oE_ = over, uE_ = under, mE_ = meltdown;
  double g4 = static_cast<double>(drive) * kDriveScale;
  g4 = g4 * g4;
  // The fourth power of the scaled drive: 0.5 gives 0.0625.
  dE_ = g4 * g4;
  gE_ = output;
  const double k = kDcWeightAtReference / s, keep = 1.0 - k;
  double F = kStageCornerHz / static_cast<double>(rate);
  // The tangent below grows without bound as F nears 0.5, which a low sample rate would bring
  // about.
  if (F >= kHighestStageFrequency) F = kFallbackStageFrequency;
  const double K = Math::tangent(F * kPi), KQ = K / kStageQuality, K2 = K * K;
  const double norm = 1.0 / ((KQ + 1.0) + K2);
  // With these coefficients the stage passes a constant input at unit gain.
  const double a0 = K2 * norm, a1 = a0 + a0, a2 = a0;
  const double b1 = ((K2 - 1.0) + (K2 - 1.0)) * norm, b2 = ((1.0 - KQ) + K2) * norm;
  a_[0] = b_[0] = F, a_[1] = b_[1] = kStageQuality;
  a_[2] = b_[2] = a0, a_[3] = b_[3] = a1, a_[4] = b_[4] = a2, a_[5] = b_[5] = b1, a_[6] = b_[6] = b2;
  const double N = frames;
  // Returns before N divides anything. The glide ends have already moved, so a following call with
  // the same parameters does not glide.
  if (frames <= 0) return;

  for (int32_t i = 0; i < frames; ++i) {
    // Both inputs are read before either output is written, so a channel may be processed in
    // place.
    double xL = in[0][i], xR = in[1][i];
    // Must precede the guard, which then treats the zero as silence.
    if (!std::isfinite(xL)) xL = 0.0;
    if (!std::isfinite(xR)) xR = 0.0;
    if (std::fabs(xL) < kInputGuardBelow) xL = seedL_ * kInputGuardScale;
    if (std::fabs(xR) < kInputGuardBelow) xR = seedR_ * kInputGuardScale;
    // For 4 frames f runs 0.75, 0.5, 0.25, 0: the first frame has already moved a quarter of the
    // way and the last lands on the end value.
    const double f = (frames - 1 - i) / N, w = 1.0 - f;
    const double c = w * cE_ + f * cS_, ov = w * oE_ + f * oS_, un = w * uE_ + f * uS_;
    const double m = w * mE_ + f * mS_, d = w * dE_ + f * dS_, g = w * gE_ + f * gS_;
    const double h = c * 0.5;
    // At c = 1, h is 0.5 and r is 1 - 0.5^2 = 0.75; slower rates bring r nearer to 1.
    const double r = 1.0 - Math::power(h, 1.0 / h);
    phase_ = phase_ + c;
    accL_ = accL_ + c * xL;
    accR_ = accR_ + c * xR;
    // Takes a new point about every 1/c frames: at c = 0.4 the phase runs 0.4, 0.8, then 1.2,
    // which wraps to 0.2. The remainder is kept so the spacing stays right on average.
    if (phase_ > 1.0) {
      phase_ = phase_ - 1.0;
      p4L_ = p3L_, p3L_ = p2L_, p2L_ = p1L_;
      p4R_ = p3R_, p3R_ = p2R_, p2R_ = p1R_;
      // Blends the rate-weighted sum of the inputs since the last point with the current sample
      // alone.
      p1L_ = (1.0 - m) * accL_ + m * xL;
      p1R_ = (1.0 - m) * accR_ + m * xR;
      accL_ = accR_ = 0.0;
    }
    const double t = r * phase_, q = 1.0 - t;
    const double q2 = Math::square(q), q3 = Math::cube(q), t3 = Math::cube(t);
    double z[2];
    for (int ch = 0; ch < 2; ++ch) {
      const bool left = ch == 0;
      double& P1 = left ? p1L_ : p1R_;
      double& P2 = left ? p2L_ : p2R_;
      double& P3 = left ? p3L_ : p3R_;
      double& P4 = left ? p4L_ : p4R_;
      double& dc = left ? dcL_ : dcR_;
      const double x = left ? xL : xR;
      const int o = left ? 7 : 11;
      // A cubic through the control points, at P4 for t = 0 and P1 for t = 1. Keep the order of
      // operations, since regrouping can change the last bits.
      const double curve = ((P3 * kCurveTriple * q2 * t + q3 * P4) + P2 * kCurveTriple * q * t * t) + t3 * P1;
      // With ov = 0 and un = 1 only the curve remains; with both at 1 the input comes back, but
      // for rounding.
      double mix = (x - curve) * ov + curve * un;
      if (d != 1.0) mix = mix * d;
      if (std::fabs(dc) < kFlushBelow) dc = 0.0;
      // A running mean of the mix, subtracted below to remove its constant part.
      dc = keep * dc + mix * k;
      const double v = mix - dc;
      double y = ((a_[3] * a_[o] + a_[2] * v) + a_[4] * a_[o + 1]) - a_[5] * a_[o + 2] - a_[6] * a_[o + 3];
      if (std::fabs(y) < kFlushBelow) y = 0.0;
      a_[o + 1] = a_[o], a_[o] = v, a_[o + 3] = a_[o + 2], a_[o + 2] = y;
      double l = y;
      if (l > 1.0) l = 1.0;
      if (l < -1.0) l = -1.0;
      const double sc = l - l * l * l * l * l * kClipperCurve;
      double zz = ((b_[2] * sc + b_[3] * b_[o]) + b_[4] * b_[o + 1]) - b_[5] * b_[o + 2] - b_[6] * b_[o + 3];
      if (std::fabs(zz) < kFlushBelow) zz = 0.0;
      b_[o + 1] = b_[o], b_[o] = sc, b_[o + 3] = b_[o + 2], b_[o + 2] = zz;
      if (g != 1.0) zz = zz * g;
      // Clears this channel's memories so one bad value cannot circulate forever. The phase and
      // coefficients are shared with the other channel and stay.
      if (!std::isfinite(zz)) {
        P1 = P2 = P3 = P4 = dc = 0.0;
        (left ? accL_ : accR_) = 0.0;
        for (int j = 0; j < 4; ++j) a_[o + j] = b_[o + j] = 0.0;
        zz = 0.0;
      }
      z[ch] = zz;
    }
    if constexpr (sizeof(Sample) == sizeof(float)) {
      uint32_t* seeds[2] = {&seedL_, &seedR_};
      for (int ch = 0; ch < 2; ++ch) {
        const int ex = Math::exponentOf(static_cast<float>(z[ch]));
        *seeds[ch] = xorshift(*seeds[ch]);
        // The dither doubles with each power of two in the sample, following the step size of a
        // float.
        z[ch] = Math::toFloatRange(z[ch] + Math::powerOfTwo(ex + 62) *
                                               ((*seeds[ch] - kDitherCentre) * kDitherScale));
      }
    } else {
      // Unused for dither here, but the input guard draws on the seeds, so they advance once a
      // frame on both paths.
      seedL_ = xorshift(seedL_);
      seedR_ = xorshift(seedR_);
    }
    out[0][i] = static_cast<Sample>(z[0]);
    out[1][i] = static_cast<Sample>(z[1]);
  }
}

template <typename Math>
void PlainChain<Math>::processReplacing(const float* const* in, float* const* out, int32_t frames, float rate) {
  process(in, out, frames, rate);
}

template <typename Math>
void PlainChain<Math>::processDoubleReplacing(const double* const* in, double* const* out, int32_t frames,
                                              float rate) {
  process(in, out, frames, rate);
}

// The benchmark's yardstick, compiled once in literal_engine.cpp.
using LiteralEngine = PlainChain<CLibraryMath>;
// Stops including files from instantiating these members themselves, so their binaries must link
// literal_engine.cpp.
extern template class PlainChain<CLibraryMath>;

}  // namespace keldarro::bench
