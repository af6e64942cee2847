// The chain as a straightforward transcription: one loop, the C library's
// pow, tan and frexp where the sound's definition names them, no caching. It
// is the yardstick the engine's speed is measured against and is never linked
// into the plug-in.
#pragma once

#include <cstdint>

namespace keldarro::bench {

class LiteralEngine {
 public:
  LiteralEngine(uint32_t seedL, uint32_t seedR) : seedL_(seedL), seedR_(seedR) {}

  // Parameters, read once at the start of each call.
  float cutoff = 0.5f, over = 0.0f, under = 1.0f, meltdown = 0.0f, drive = 0.1f, output = 1.0f;

  void processReplacing(const float* const* in, float* const* out, int32_t frames, float rate);
  void processDoubleReplacing(const double* const* in, double* const* out, int32_t frames,
                              float rate);

 private:
  template <typename Sample>
  void process(const Sample* const* in, Sample* const* out, int32_t frames, float rate);

  double p1L_ = 0, p1R_ = 0, p2L_ = 0, p2R_ = 0, p3L_ = 0, p3R_ = 0, p4L_ = 0, p4R_ = 0;
  double accL_ = 0, accR_ = 0, phase_ = 1.0;
  double a_[15] = {}, b_[15] = {};
  double dcL_ = 0, dcR_ = 0;
  double cS_ = 0.5, cE_ = 0.5, oS_ = 0, oE_ = 0, uS_ = 1, uE_ = 1, mS_ = 0, mE_ = 0;
  double dS_ = 0.1, dE_ = 0.1, gS_ = 1, gE_ = 1;
  uint32_t seedL_, seedR_;
};

}  // namespace keldarro::bench
