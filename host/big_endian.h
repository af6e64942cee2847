// Preset files store every number big-endian, whatever the machine.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace vst2host {

// The highest byte goes first, so 0x01020304 appends 01 02 03 04.
inline void appendBigEndian32(std::vector<unsigned char>& out, std::uint32_t value) {
  out.push_back(static_cast<unsigned char>(value >> 24));
  out.push_back(static_cast<unsigned char>(value >> 16));
  out.push_back(static_cast<unsigned char>(value >> 8));
  out.push_back(static_cast<unsigned char>(value));
}

inline std::uint32_t readBigEndian32(const unsigned char* in) {
  // Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or more
  // would reach the sign bit.
  return (std::uint32_t{in[0]} << 24) | (std::uint32_t{in[1]} << 16) | (std::uint32_t{in[2]} << 8) |
         std::uint32_t{in[3]};
}

inline std::uint32_t floatBits(float value) {
  std::uint32_t bits;
  // Copying the bytes keeps to the aliasing rules, which a pointer cast would break.
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

inline float floatFromBits(std::uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace vst2host
