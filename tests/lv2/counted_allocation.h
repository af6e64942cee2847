// Counts of operator new for the whole test program that links
// counted_allocation.cpp, which replaces the global allocation functions.
// Under valgrind, whose own functions take their place, both stay 0.
#pragma once

#include <cstddef>

namespace keldarro::lv2::testing {

// Calls of operator new so far.
std::size_t allocationCount();
// Blocks allocated and not yet freed.
long heldBlocks();

}  // namespace keldarro::lv2::testing
