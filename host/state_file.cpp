/*
 * Reads a whole file into memory as raw bytes, turning each failure it detects into a HostError
 * that begins with the path.
 */
#include "state_file.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "host_error.h"

namespace vst2host {
namespace {

// Larger than any plug-in state this host hands on.
constexpr std::uintmax_t kMaxStateFileBytes = std::uintmax_t{1} << 28;

}  // namespace

std::vector<unsigned char> readStateFile(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) {
    throw HostError(path + (std::filesystem::exists(path, error) ? ": not a regular file" : ": no such file"));
  }
  const auto size = std::filesystem::file_size(path, error);
  if (error) throw HostError(path + ": " + error.message());
  // Checked before the buffer is allocated, so a huge file costs no memory.
  if (size > kMaxStateFileBytes) {
    throw HostError(path + ": " + std::to_string(size) + " bytes is larger than any state this host loads");
  }
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
  // A read that ends early also fails here, so a file that shrank after its size was taken is not
  // returned half filled.
  if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
    throw HostError(path + ": cannot read the file");
  }
  return bytes;
}

}  // namespace vst2host
