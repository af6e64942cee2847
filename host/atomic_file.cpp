#include "atomic_file.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

#include "file_kind.h"
#include "host_error.h"

namespace vst2host {
namespace {

namespace fs = std::filesystem;

// `destination` is where `target`'s links lead. Only a regular file is ever
// replaced: renaming over a device node, a FIFO or a folder would destroy
// what is not ours to replace.
void refuseExisting(const std::string& target, const std::string& destination, bool overwrite) {
  refuseNonRegularOutput(destination, target);
  std::error_code error;
  if (fs::exists(destination, error) && !overwrite) {
    throw HostError(target + ": already exists (--force replaces it)");
  }
}

// Beside the file that is replaced, so that the rename stays within its
// file system; for a link, that is beside the link's target.
std::string temporaryBeside(const std::string& target, const std::string& destination) {
  const fs::path path(destination);
  const fs::path folder = path.parent_path();
  std::error_code error;
  if (!folder.empty() && !fs::is_directory(folder, error)) {
    throw HostError(target + ": the folder " + folder.string() + " does not exist");
  }
  std::random_device entropy;
  std::mt19937_64 random(entropy() ^ static_cast<std::uint64_t>(
                                         std::chrono::steady_clock::now().time_since_epoch().count()));
  for (int attempt = 0; attempt < 100; ++attempt) {
    // A dot file with the target's name in it: hidden, and easy to trace.
    const fs::path candidate =
        folder / ("." + path.filename().string() + "." + std::to_string(random() % 1000000000u) + ".tmp");
    if (!fs::exists(candidate, error)) return candidate.string();
  }
  throw HostError(target + ": cannot find a free temporary name beside it");
}

}  // namespace

AtomicOutputFile::AtomicOutputFile(const std::string& target, bool overwrite)
    : target_(target), destination_(followLinks(target)), overwrite_(overwrite) {
  refuseExisting(target_, destination_, overwrite_);
  temporary_ = temporaryBeside(target_, destination_);
}

AtomicOutputFile::~AtomicOutputFile() {
  if (committed_) return;
  std::error_code ignored;
  fs::remove(temporary_, ignored);
}

void AtomicOutputFile::commit() {
  // Someone may have created the target while we worked.
  refuseExisting(target_, destination_, overwrite_);
  std::error_code error;
  fs::rename(temporary_, destination_, error);
  if (error) throw HostError(target_ + ": cannot move the finished file into place: " + error.message());
  committed_ = true;
}

void AtomicOutputFile::commitBytes(const std::vector<unsigned char>& bytes) {
  {
    std::ofstream out(temporary_, std::ios::binary | std::ios::trunc);
    if (!out) throw HostError(target_ + ": cannot create a file in its folder");
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw HostError(target_ + ": writing failed (disk full?)");
  }
  commit();
}

void writeFileAtomically(const std::string& path, const std::vector<unsigned char>& bytes, bool overwrite) {
  AtomicOutputFile(path, overwrite).commitBytes(bytes);
}

}  // namespace vst2host
