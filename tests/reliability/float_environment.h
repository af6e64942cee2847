// The host's SSE floating-point mode: flush-to-zero, denormals-are-zero and
// the rounding direction. Hosts set these for their own reasons, and a
// plug-in has to work in any of them. The mode found at construction comes
// back at destruction.
#pragma once

#include <xmmintrin.h>

#include <cstdint>

namespace keldarro::reliability {

class FloatEnvironment {
 public:
  FloatEnvironment() : saved_(_mm_getcsr()) {}
  ~FloatEnvironment() { _mm_setcsr(saved_); }

  FloatEnvironment(const FloatEnvironment&) = delete;
  FloatEnvironment& operator=(const FloatEnvironment&) = delete;

  // Bit 0: flush-to-zero; bit 1: denormals-are-zero; bits 2 and 3: the
  // rounding direction (nearest, down, up, towards zero).
  void select(uint8_t mode) {
    unsigned csr = saved_ & ~(kFlushToZero | kDenormalsAreZero | kRounding);
    if (mode & 1) csr |= kFlushToZero;
    if (mode & 2) csr |= kDenormalsAreZero;
    csr |= static_cast<unsigned>((mode >> 2) & 3) << 13;
    _mm_setcsr(csr);
    flushing_ = (mode & 3) != 0;
  }

  // Whether the mode selected last flushes subnormals, on input or output.
  bool flushing() const { return flushing_; }

 private:
  static constexpr unsigned kFlushToZero = 0x8000, kDenormalsAreZero = 0x0040, kRounding = 0x6000;

  unsigned saved_;
  bool flushing_ = (saved_ & (kFlushToZero | kDenormalsAreZero)) != 0;
};

}  // namespace keldarro::reliability
