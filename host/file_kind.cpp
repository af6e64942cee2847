/*
 * Judges paths by their file-system status and turns each unsuitable kind into a HostError whose
 * text names that kind. The two checks see through symbolic links with fs::status, while
 * followLinks walks the chain itself with symlink_status, because it has to return the path at the
 * end.
 */
#include "file_kind.h"

#include <filesystem>
#include <system_error>

#include "host_error.h"

namespace vst2host {
namespace {

namespace fs = std::filesystem;

// Linux stops following after 40 links; so does the host.
constexpr int kMaxLinks = 40;

const char* kindName(fs::file_type type) {
  switch (type) {
    case fs::file_type::directory: return "a folder";
    case fs::file_type::fifo: return "a FIFO";
    case fs::file_type::character: return "a character device";
    case fs::file_type::block: return "a block device";
    case fs::file_type::socket: return "a socket";
    default: return "a file of an unknown kind";
  }
}

std::string describedKind(fs::file_type type) { return std::string("is ") + kindName(type); }

}  // namespace

void requireRegularFile(const std::string& path, const std::string& what) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (status.type() == fs::file_type::regular) return;
  if (status.type() == fs::file_type::not_found) throw HostError(path + ": no such file");
  // A type of none means the status query itself failed, so the system's own message is reported.
  if (error && status.type() == fs::file_type::none) throw HostError(path + ": " + error.message());
  throw HostError(path + ": " + describedKind(status.type()) + ", not " + what);
}

std::string followLinks(const std::string& path) {
  fs::path current(path);
  // Up to 40 links are followed; the last pass accepts a path that is no link. A loop never gets
  // there and ends at the throw below.
  for (int links = 0; links <= kMaxLinks; ++links) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(current, error))) return current.string();
    const fs::path next = fs::read_symlink(current, error);
    if (error) throw HostError(path + ": cannot read the symbolic link: " + error.message());
    // A relative target counts from the folder holding the link: /a/b pointing to ../c becomes
    // /a/../c.
    current = next.is_absolute() ? next : current.parent_path() / next;
  }
  throw HostError(path + ": too many levels of symbolic links");
}

void refuseNonRegularOutput(const std::string& path, const std::string& name) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  switch (status.type()) {
    // A missing file passes, since there is nothing to overwrite.
    case fs::file_type::not_found:
    case fs::file_type::regular:
      return;
    case fs::file_type::directory:
      throw HostError(name + ": is a folder");
    default:
      throw HostError(name + ": exists and " + describedKind(status.type()) +
                      "; only a regular file is ever replaced");
  }
}

}  // namespace vst2host
