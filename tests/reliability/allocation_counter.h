// Counts what the program holds from operator new: this file's companion
// replaces the global allocation functions for the whole test program, so
// that memory growth shows as a number rather than as a guess from the
// process size.
#pragma once

#include <cstddef>

namespace keldarro::reliability {

struct HeldMemory {
  std::size_t blocks;
  std::size_t bytes;
  bool operator==(const HeldMemory& o) const { return blocks == o.blocks && bytes == o.bytes; }
};

HeldMemory heldMemory();

// Every allocation made so far, freed or not: a call that allocates and frees
// again shows here, though not in heldMemory().
std::size_t allocationsMade();

}  // namespace keldarro::reliability
