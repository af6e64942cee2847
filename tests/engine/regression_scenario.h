// A fixed scenario through the engine whose output hash must never change:
// a test signal with silence and a non-finite sample in it, parameters that
// change between calls, both paths, varying block sizes, two sample rates and
// fixed seeds. Uses only exact arithmetic to build its input, so every build
// (native, 64-bit and 32-bit Windows) can run it and must give the same hash.
#pragma once

#include <cstdint>

namespace keldarro::testing {

// FNV-1a over the bits of every output sample of the scenario.
uint64_t regressionScenarioHash();

}  // namespace keldarro::testing
