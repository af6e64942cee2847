#include "plugin_file.h"

#include "file_kind.h"

namespace vst2host {
namespace {

// dlopen searches the system's library path for a bare file name; a host
// given a file name means the file.
std::string loadablePath(const std::string& path) {
#ifdef _WIN32
  return path;
#else
  return path.find('/') == std::string::npos ? "./" + path : path;
#endif
}

}  // namespace

// Looked at before dlopen opens it: a FIFO would block the open for ever.
std::string checkedPluginFile(const std::string& path) {
  requireRegularFile(path, "a plug-in binary");
  return loadablePath(path);
}

}  // namespace vst2host
