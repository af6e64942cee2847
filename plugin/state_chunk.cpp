/*
 * Converts the parameters to and from the fixed byte layout of a saved state. Writing copies bit
 * patterns as stored, while reading passes each value through clampToUnit before it reaches the
 * parameters.
 */
#include "state_chunk.h"

#include <cmath>
#include <cstring>

namespace keldarro {
namespace {

constexpr int32_t kBytesPerValue = 4;

// Byte by byte, so the layout does not depend on the byte order of the
// machine that writes it.
void storeLittleEndian(float value, unsigned char* at) {
  // The copy keeps the exact bits: 0.5f is 0x3f000000 and is stored as 00 00 00 3f.
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  for (int32_t i = 0; i < kBytesPerValue; ++i) at[i] = static_cast<unsigned char>(bits >> (8 * i));
}

float loadLittleEndian(const unsigned char* at) {
  uint32_t bits = 0;
  for (int32_t i = 0; i < kBytesPerValue; ++i) bits |= static_cast<uint32_t>(at[i]) << (8 * i);
  float value = 0.0f;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace

void writeStateChunk(const Parameters& params, unsigned char* block) {
  for (int32_t index = 0; index < kNumParameters; ++index)
    storeLittleEndian(params.get(index), block + index * kBytesPerValue);
}

bool readStateChunk(const void* block, int32_t byteSize, Parameters& params) {
  if (block == nullptr || byteSize < kStateChunkSize) return false;
  const auto* bytes = static_cast<const unsigned char*>(block);
  for (int32_t index = 0; index < kNumParameters; ++index)
    params.set(index, clampToUnit(loadLittleEndian(bytes + index * kBytesPerValue)));
  return true;
}

float clampToUnit(float value) {
  // NaN needs its own test because it compares false with both bounds. Infinities fall to the
  // nearer bound.
  if (std::isnan(value) || value < 0.0f) return 0.0f;
  if (value > 1.0f) return 1.0f;
  return value;
}

}  // namespace keldarro
