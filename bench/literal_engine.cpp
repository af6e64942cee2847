#include "literal_engine.h"

#include <cmath>

namespace keldarro::bench {

namespace {

uint32_t xorshift(uint32_t s) {
  s ^= s << 13;
  s ^= s >> 17;
  s ^= s << 5;
  return s;
}

}  // namespace

template <typename Sample>
void LiteralEngine::process(const Sample* const* in, Sample* const* out, int32_t frames,
                            float rate) {
  const double s = static_cast<double>(rate) * 2.2675736961451248e-05;
  cS_ = cE_;
  const double c3 = std::pow(static_cast<double>(cutoff), 3) / s;
  const double e = 0.5 - (s - 1.0) * 0.0375;
  const double p = std::pow(s, e);
  cE_ = c3 / (2.0 / p);
  if (cE_ < 0.0001) cE_ = 0.0001;
  if (cE_ > 1.0) cE_ = 1.0;
  oS_ = oE_, uS_ = uE_, mS_ = mE_, dS_ = dE_, gS_ = gE_;
  oE_ = over, uE_ = under, mE_ = meltdown;
  double g4 = static_cast<double>(drive) * 10.0;
  g4 = g4 * g4;
  dE_ = g4 * g4;
  gE_ = output;
  const double k = 0.00069 / s, keep = 1.0 - k;
  double F = 15500.0 / static_cast<double>(rate);
  if (F >= 0.5) F = 0.45;
  const double K = std::tan(F * 3.141592653589793), KQ = K / 0.935, K2 = K * K;
  const double norm = 1.0 / ((KQ + 1.0) + K2);
  const double a0 = K2 * norm, a1 = a0 + a0, a2 = a0;
  const double b1 = ((K2 - 1.0) + (K2 - 1.0)) * norm, b2 = ((1.0 - KQ) + K2) * norm;
  a_[0] = b_[0] = F, a_[1] = b_[1] = 0.935;
  a_[2] = b_[2] = a0, a_[3] = b_[3] = a1, a_[4] = b_[4] = a2, a_[5] = b_[5] = b1,
  a_[6] = b_[6] = b2;
  const double N = frames;
  if (frames <= 0) return;

  for (int32_t i = 0; i < frames; ++i) {
    double xL = in[0][i], xR = in[1][i];
    if (!std::isfinite(xL)) xL = 0.0;
    if (!std::isfinite(xR)) xR = 0.0;
    if (std::fabs(xL) < 1.18e-23) xL = seedL_ * 1.18e-17;
    if (std::fabs(xR) < 1.18e-23) xR = seedR_ * 1.18e-17;
    const double f = (frames - 1 - i) / N, w = 1.0 - f;
    const double c = w * cE_ + f * cS_, ov = w * oE_ + f * oS_, un = w * uE_ + f * uS_;
    const double m = w * mE_ + f * mS_, d = w * dE_ + f * dS_, g = w * gE_ + f * gS_;
    const double h = c * 0.5;
    const double r = 1.0 - std::pow(h, 1.0 / h);
    phase_ = phase_ + c;
    accL_ = accL_ + c * xL;
    accR_ = accR_ + c * xR;
    if (phase_ > 1.0) {
      phase_ = phase_ - 1.0;
      p4L_ = p3L_, p3L_ = p2L_, p2L_ = p1L_;
      p4R_ = p3R_, p3R_ = p2R_, p2R_ = p1R_;
      p1L_ = (1.0 - m) * accL_ + m * xL;
      p1R_ = (1.0 - m) * accR_ + m * xR;
      accL_ = accR_ = 0.0;
    }
    const double t = r * phase_, q = 1.0 - t;
    const double q2 = std::pow(q, 2), q3 = std::pow(q, 3), t3 = std::pow(t, 3);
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
      const double curve = ((P3 * 3.0 * q2 * t + q3 * P4) + P2 * 3.0 * q * t * t) + t3 * P1;
      double mix = (x - curve) * ov + curve * un;
      if (d != 1.0) mix = mix * d;
      if (std::fabs(dc) < 1.18e-37) dc = 0.0;
      dc = keep * dc + mix * k;
      const double v = mix - dc;
      double y = ((a_[3] * a_[o] + a_[2] * v) + a_[4] * a_[o + 1]) - a_[5] * a_[o + 2] -
                 a_[6] * a_[o + 3];
      if (std::fabs(y) < 1.18e-37) y = 0.0;
      a_[o + 1] = a_[o], a_[o] = v, a_[o + 3] = a_[o + 2], a_[o + 2] = y;
      double l = y;
      if (l > 1.0) l = 1.0;
      if (l < -1.0) l = -1.0;
      const double sc = l - l * l * l * l * l * 0.1768;
      double zz = ((b_[2] * sc + b_[3] * b_[o]) + b_[4] * b_[o + 1]) - b_[5] * b_[o + 2] -
                  b_[6] * b_[o + 3];
      if (std::fabs(zz) < 1.18e-37) zz = 0.0;
      b_[o + 1] = b_[o], b_[o] = sc, b_[o + 3] = b_[o + 2], b_[o + 2] = zz;
      if (g != 1.0) zz = zz * g;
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
        int ex = 0;
        std::frexp(static_cast<double>(static_cast<float>(z[ch])), &ex);
        *seeds[ch] = xorshift(*seeds[ch]);
        z[ch] = z[ch] + std::pow(2.0, ex + 62) * ((*seeds[ch] - 2147483647.0) * 5.5e-36);
      }
    } else {
      seedL_ = xorshift(seedL_);
      seedR_ = xorshift(seedR_);
    }
    out[0][i] = static_cast<Sample>(z[0]);
    out[1][i] = static_cast<Sample>(z[1]);
  }
}

void LiteralEngine::processReplacing(const float* const* in, float* const* out, int32_t frames,
                                     float rate) {
  process(in, out, frames, rate);
}

void LiteralEngine::processDoubleReplacing(const double* const* in, double* const* out,
                                           int32_t frames, float rate) {
  process(in, out, frames, rate);
}

}  // namespace keldarro::bench
