/*
 * Walks a WAVE file's chunks from the top, keeping the 64-bit data size and the bytes per frame as
 * it passes them, and divides the declared data size by the latter when it reaches "data". The
 * samples are not read or measured. A short read, a malformed chunk or an unusable size ends the
 * walk with no answer.
 */
#include "declared_length.h"

#include <cstring>
#include <fstream>

namespace vst2host {
namespace {

constexpr std::uint32_t kUnknownSize = 0xFFFFFFFFu;
// Enough chunks to pass any real file's metadata before "data".
constexpr int kMaxChunks = 64;

std::uint32_t little32(const unsigned char* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

std::uint64_t little64(const unsigned char* bytes) {
  return static_cast<std::uint64_t>(little32(bytes)) | static_cast<std::uint64_t>(little32(bytes + 4)) << 32;
}

}  // namespace

std::optional<std::int64_t> declaredWaveFrames(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char header[12];
  if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return std::nullopt;
  const bool riff = std::memcmp(header, "RIFF", 4) == 0;
  const bool sized64 = std::memcmp(header, "RF64", 4) == 0 || std::memcmp(header, "BW64", 4) == 0;
  if ((!riff && !sized64) || std::memcmp(header + 8, "WAVE", 4) != 0) return std::nullopt;

  std::uint64_t dataSize64 = 0;
  std::uint32_t blockAlign = 0;
  for (int chunk = 0; chunk < kMaxChunks; ++chunk) {
    unsigned char head[8];
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return std::nullopt;
    const std::uint32_t size = little32(head + 4);
    // Where the chunk's content starts; the skip below counts from here, however much of it was
    // read. A 27-byte chunk moves on by 28.
    const std::streamoff body = in.tellg();
    if (std::memcmp(head, "ds64", 4) == 0) {
      unsigned char sizes[16];
      if (size < sizeof sizes || !in.read(reinterpret_cast<char*>(sizes), sizeof sizes)) return std::nullopt;
      // The first 8 bytes hold the size of the whole file, the next 8 that of the data chunk.
      dataSize64 = little64(sizes + 8);
    } else if (std::memcmp(head, "fmt ", 4) == 0) {
      unsigned char format[14];
      if (size < sizeof format || !in.read(reinterpret_cast<char*>(format), sizeof format)) return std::nullopt;
      blockAlign = static_cast<std::uint32_t>(format[12]) | static_cast<std::uint32_t>(format[13]) << 8;
    } else if (std::memcmp(head, "data", 4) == 0) {
      // The format must come before the data; this also keeps the division below from dividing by
      // zero.
      if (blockAlign == 0) return std::nullopt;
      std::uint64_t dataSize = size;
      if (size == kUnknownSize) {
        if (!sized64) return std::nullopt;
        dataSize = dataSize64;
      }
      // Whole frames only: 1002 bytes at 4 per frame give 250.
      return static_cast<std::int64_t>(dataSize / blockAlign);
    }
    // Chunks are padded to an even length.
    in.seekg(body + static_cast<std::streamoff>(size) + static_cast<std::streamoff>(size & 1u));
    if (!in) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace vst2host
