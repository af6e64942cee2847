// What an instance's six parameters must hold after the calls so far, by the
// rules of the interface as Keldarro states them: setParameter stores every
// value but NaN bit for bit, a chunk of 24 bytes or more loads six
// little-endian floats clamped to 0..1 (NaN as 0), and anything else leaves
// the parameters alone.
#pragma once

#include <cstdint>
#include <string>

#include "aeffect.h"

namespace keldarro::reliability {

constexpr VstInt32 kParameterCount = 6;
constexpr VstInt32 kChunkBytes = 24;

class ParameterModel {
 public:
  ParameterModel() { reset(); }

  void reset();
  void set(VstInt32 index, float value);
  void load(const void* block, VstInt32 byteSize);

  // What getParameter must return: the stored value, or 0 for an index
  // beyond the parameters.
  float expected(VstInt32 index) const;

 private:
  float values_[kParameterCount];
};

// The clamp a loaded chunk value goes through.
float clampedToUnit(float value);

// The little-endian float at `bytes`.
float floatAt(const unsigned char* bytes);

// Equal bit for bit. In a floating-point mode that flushes denormals to zero
// (`flushing`), every subnormal and both zeros count as one value as well:
// there the clamp of a subnormal may keep it or give a zero, and the host's
// arithmetic cannot tell the difference.
bool sameValue(float a, float b, bool flushing);

// Compares every parameter the record reports (and a few indices beyond)
// with the model; what differs, or "".
std::string checkParameters(AEffect* effect, const ParameterModel& model, bool flushing);

// Checks one block that getChunk handed out: its six values are the stored
// ones, none is NaN, and `probe` (another instance) loads exactly their
// clamped values from it. What is wrong, or "".
std::string checkHandedOutChunk(const unsigned char* block, const ParameterModel& model, AEffect* probe, bool flushing);

}  // namespace keldarro::reliability
