// Output that appears under its name only when it is complete: everything is
// written to a temporary file beside the target and renamed onto it at the
// end, so a failed or interrupted run leaves nothing half-written.
#pragma once

#include <string>
#include <vector>

namespace vst2host {

class AtomicOutputFile {
 public:
  // Throws HostError when the target exists and `overwrite` is false, exists
  // and is not a regular file, or lies in a folder that does not exist. A
  // symbolic link is followed: the file it leads to is replaced, the link
  // stays.
  AtomicOutputFile(const std::string& target, bool overwrite);
  // Removes the temporary file unless commit() succeeded.
  ~AtomicOutputFile();
  AtomicOutputFile(const AtomicOutputFile&) = delete;
  AtomicOutputFile& operator=(const AtomicOutputFile&) = delete;

  const std::string& temporaryPath() const { return temporary_; }
  const std::string& target() const { return target_; }

  // Renames the finished temporary file onto the target.
  void commit();
  // Writes `bytes` to the temporary file and commits it.
  void commitBytes(const std::vector<unsigned char>& bytes);

 private:
  std::string target_;
  std::string destination_;  // the target with its symbolic links followed
  std::string temporary_;
  bool overwrite_;
  bool committed_ = false;
};

void writeFileAtomically(const std::string& path, const std::vector<unsigned char>& bytes, bool overwrite);

}  // namespace vst2host
