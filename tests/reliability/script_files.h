// Fuzz scripts from files (the committed seed corpus) and from a fixed
// random sequence, for replaying them without libFuzzer: in every build, and
// against the built binaries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace keldarro::reliability {

struct NamedScript {
  std::string name;
  std::vector<uint8_t> bytes;
};

// Every regular file in `folder`, sorted by name.
std::vector<NamedScript> scriptsIn(const std::string& folder);

// `count` scripts of random bytes, the same on every platform for one seed.
std::vector<NamedScript> randomScripts(uint64_t seed, int count, std::size_t maxLength);

}  // namespace keldarro::reliability
