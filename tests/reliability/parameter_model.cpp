/*
 * Keeps the values the plug-in's parameters should hold and compares them with what it reports.
 * The model follows only if each change made to the plug-in is repeated on it through reset(),
 * set() or load(); the checks then read the plug-in back one parameter at a time or through a
 * chunk.
 */
#include "parameter_model.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace keldarro::reliability {
namespace {

constexpr float kDefaults[kParameterCount] = {0.5f, 0.0f, 1.0f, 0.0f, 0.1f, 1.0f};

bool isParameter(VstInt32 index) { return index >= 0 && index < kParameterCount; }

std::string describe(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  char text[64];
  std::snprintf(text, sizeof text, "%.9g (0x%08lx)", static_cast<double>(value), static_cast<unsigned long>(bits));
  return text;
}

}  // namespace

void ParameterModel::reset() { std::memcpy(values_, kDefaults, sizeof values_); }

// A bad index or NaN changes nothing, but a value out of range is kept as it is: 5 stays 5 here,
// while load() would make it 1.
void ParameterModel::set(VstInt32 index, float value) {
  if (isParameter(index) && !std::isnan(value)) values_[index] = value;
}

void ParameterModel::load(const void* block, VstInt32 byteSize) {
  if (block == nullptr || byteSize < kChunkBytes) return;
  const auto* bytes = static_cast<const unsigned char*>(block);
  for (VstInt32 i = 0; i < kParameterCount; ++i) values_[i] = clampedToUnit(floatAt(bytes + 4 * i));
}

float ParameterModel::expected(VstInt32 index) const { return isParameter(index) ? values_[index] : 0.0f; }

// Negative zero is not below 0 and passes with its sign, which sameValue() can tell from plain
// zero.
float clampedToUnit(float value) {
  if (std::isnan(value) || value < 0.0f) return 0.0f;
  return value > 1.0f ? 1.0f : value;
}

// Lowest byte first whatever the host's byte order: 00 00 00 3F gives 0x3F000000, which is 0.5.
float floatAt(const unsigned char* bytes) {
  const uint32_t bits = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                        static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Compares bits, so 0 and -0 differ unless flushing is on; then zeros and subnormals of either
// sign, all with a zero exponent field, count as equal.
bool sameValue(float a, float b, bool flushing) {
  uint32_t x, y;
  std::memcpy(&x, &a, sizeof x);
  std::memcpy(&y, &b, sizeof y);
  const auto zeroOrSubnormal = [](uint32_t bits) { return (bits & 0x7F800000u) == 0; };
  return x == y || (flushing && zeroOrSubnormal(x) && zeroOrSubnormal(y));
}

std::string checkParameters(AEffect* effect, const ParameterModel& model, bool flushing) {
  // Starts one below the valid indices and ends one above; both must read as 0.
  for (VstInt32 index = -1; index <= kParameterCount; ++index) {
    const float got = effect->getParameter(effect, index);
    if (!sameValue(got, model.expected(index), flushing))
      return "getParameter(" + std::to_string(index) + ") gave " + describe(got) + " where " +
             describe(model.expected(index)) + " was stored";
  }
  return "";
}

// The stored values are compared unclamped, the loaded ones clamped. The probe's own parameters
// are overwritten, so it must not be an instance whose state still matters.
std::string checkHandedOutChunk(const unsigned char* block, const ParameterModel& model, AEffect* probe,
                                bool flushing) {
  for (VstInt32 i = 0; i < kParameterCount; ++i) {
    const float value = floatAt(block + 4 * i);
    if (std::isnan(value)) return "the chunk holds NaN for parameter " + std::to_string(i);
    if (!sameValue(value, model.expected(i), flushing))
      return "the chunk holds " + describe(value) + " for parameter " + std::to_string(i) + " where " +
             describe(model.expected(i)) + " is stored";
  }
  probe->dispatcher(probe, effSetChunk, 0, kChunkBytes, const_cast<unsigned char*>(block), 0.0f);
  for (VstInt32 i = 0; i < kParameterCount; ++i) {
    const float loaded = probe->getParameter(probe, i);
    const float wanted = clampedToUnit(floatAt(block + 4 * i));
    if (!sameValue(loaded, wanted, flushing))
      return "another instance loaded " + describe(loaded) + " for parameter " + std::to_string(i) +
             " from the chunk, not " + describe(wanted);
  }
  return "";
}

}  // namespace keldarro::reliability
