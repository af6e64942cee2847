// The state a host saves: the six parameters as 24 bytes, little-endian IEEE
// single-precision floats in parameter order, with no header. Both Windows
// builds and the Linux build read and write exactly this layout.
#pragma once

#include <cstdint>

#include "parameters.h"

namespace keldarro {

constexpr int32_t kStateChunkSize = kNumParameters * 4;

// Writes the stored values' bit patterns, unclamped, into `block`, which holds
// kStateChunkSize bytes.
void writeStateChunk(const Parameters& params, unsigned char* block);

// Loads every parameter from `block`, clamped to 0..1 with NaN taken as 0.
// A null block, or one shorter than kStateChunkSize, changes nothing and
// gives false; bytes beyond kStateChunkSize are ignored.
bool readStateChunk(const void* block, int32_t byteSize, Parameters& params);

// The clamp applied to loaded values.
float clampToUnit(float value);

}  // namespace keldarro
