// What a path names, told from its status alone (stat, never open): a FIFO
// or a device blocks or misbehaves when opened as a file, so the host looks
// before it opens anything, and writes only over regular files.
#pragma once

#include <string>

namespace vst2host {

// Throws HostError unless `path` names a regular file (a symbolic link to
// one counts): "no such file", "is a folder, not <what>" or "is a FIFO, not
// <what>" and the like. `what` is what the file should have been, such as
// "an audio file".
void requireRegularFile(const std::string& path, const std::string& what);

// Where writing to `path` lands: `path` itself, or the file its chain of
// symbolic links ends at (which need not exist yet). Throws HostError for a
// chain that loops.
std::string followLinks(const std::string& path);

// Throws HostError when `path` (links followed) exists and is not a regular
// file; `name` is what the message calls it.
void refuseNonRegularOutput(const std::string& path, const std::string& name);

}  // namespace vst2host
