// One fuzz input as a script of VST 3 calls on one fresh instance of the
// linked-in VST 3 adapter: set-ups, blocks of every shape with parameter
// points anywhere, values, texts both ways, states of any length, buses,
// arrangements and interface queries. Each call's answer and the outputs
// are checked against what any host may rely on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace keldarro::reliability {

// What went wrong, or empty.
std::string runVst3Script(const uint8_t* data, std::size_t size);

}  // namespace keldarro::reliability
