// Build step: writes manifest.ttl and keldarro.ttl into the bundle folder
// given as the one argument.
#include <cstdio>
#include <fstream>
#include <string>

#include "port_layout.h"
#include "turtle_description.h"

namespace {

// The stream is closed before it is tested, so a failed open, a failed write and a failed flush of
// buffered text give the same false.
bool writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (out) return true;
  std::fprintf(stderr, "write_turtle: cannot write %s\n", path.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_turtle BUNDLE_FOLDER\n");
    return 2;
  }
  const std::string folder = std::string(argv[1]) + "/";
  using namespace keldarro::lv2;
  // The && stops at the first failure: without a manifest the description is not attempted.
  const bool written = writeFile(folder + kManifestFile, manifestTurtle()) &&
                       writeFile(folder + kDescriptionFile, descriptionTurtle());
  return written ? 0 : 1;
}
