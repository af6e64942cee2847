// Reads fixed-width values off the front of a byte string. Past the end every
// value reads as zero, so that any byte string at all is a complete script.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace keldarro::reliability {

class ByteReader {
 public:
  ByteReader(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool empty() const { return position_ >= size_; }
  std::size_t remaining() const { return empty() ? 0 : size_ - position_; }

  uint8_t u8() { return empty() ? 0 : data_[position_++]; }
  // Little-endian, whatever the machine: a script means the same everywhere.
  uint16_t u16() {
    const unsigned low = u8();
    return static_cast<uint16_t>(low | static_cast<unsigned>(u8()) << 8);
  }
  uint32_t u32() {
    const uint32_t low = u16();
    return low | (static_cast<uint32_t>(u16()) << 16);
  }
  uint64_t u64() {
    const uint64_t low = u32();
    return low | (static_cast<uint64_t>(u32()) << 32);
  }
  float f32() {
    const uint32_t bits = u32();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  double f64() {
    const uint64_t bits = u64();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  // Copies `count` bytes into `out`, zeros where the input has ended.
  void copy(void* out, std::size_t count) {
    auto* bytes = static_cast<uint8_t*>(out);
    for (std::size_t i = 0; i < count; ++i) bytes[i] = u8();
  }

 private:
  const uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};

}  // namespace keldarro::reliability
