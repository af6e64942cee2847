// How much heap memory the process holds, as the C runtime sees it: for
// watching a loaded plug-in binary, whose allocations no counter in the test
// program can see. Coarser than allocation_counter.h, but it covers the
// binary's own copy of the C++ library too.
#pragma once

#include <cstddef>

namespace keldarro::reliability {

// Bytes in use: malloc's count on Linux, the sum of the used blocks of the
// C runtime's heap on Windows.
std::size_t heapBytesInUse();

}  // namespace keldarro::reliability
