/*
 * Keeps one process-wide name for messages, which setProgramName replaces and programName returns
 * by reference.
 */
#include "program_name.h"

namespace vst2host {
namespace {

std::string& storedName() {
  static std::string name = "plughost";
  return name;
}

}  // namespace

void setProgramName(const char* argv0) {
  if (argv0 == nullptr) return;
  std::string name = argv0;
  const auto slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0) name.erase(name.size() - 4);
  // An argv[0] that ends in a slash leaves nothing, so the earlier name stays.
  if (!name.empty()) storedName() = name;
}

const std::string& programName() { return storedName(); }

}  // namespace vst2host
