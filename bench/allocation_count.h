// How many times the program has asked operator new for memory: the bench
// binaries replace the global allocation functions with counting ones, so
// that a case can report what its processing loop allocated (it must be
// nothing).
#pragma once

#include <cstdint>

namespace keldarro::bench {

uint64_t allocationCount();

}  // namespace keldarro::bench
