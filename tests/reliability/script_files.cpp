/*
 * Builds named byte scripts in memory, either read whole from a folder's files or drawn from a
 * seeded generator. Both lists come back in a repeatable order.
 */
#include "script_files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "signal_source.h"

namespace keldarro::reliability {

std::vector<NamedScript> scriptsIn(const std::string& folder) {
  std::vector<NamedScript> scripts;
  std::error_code error;
  // With an error code, a folder that cannot be opened gives an empty list.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    scripts.push_back({entry.path().filename().string(),
                       std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())});
  }
  // Directory iteration order is unspecified.
  std::sort(scripts.begin(), scripts.end(), [](const NamedScript& a, const NamedScript& b) { return a.name < b.name; });
  return scripts;
}

std::vector<NamedScript> randomScripts(uint64_t seed, int count, std::size_t maxLength) {
  Random random(seed);
  std::vector<NamedScript> scripts;
  for (int i = 0; i < count; ++i) {
    NamedScript script{"random-" + std::to_string(seed) + "-" + std::to_string(i), {}};
    // Gives 1 to maxLength bytes; maxLength must be at least 1, since below() takes a remainder by
    // it.
    const std::size_t length = 1 + random.below(static_cast<uint32_t>(maxLength));
    for (std::size_t b = 0; b < length; ++b) script.bytes.push_back(static_cast<uint8_t>(random.next() >> 56));
    scripts.push_back(std::move(script));
  }
  return scripts;
}

}  // namespace keldarro::reliability
