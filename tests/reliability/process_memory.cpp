/*
 * Counts live heap bytes, by a block walk on Windows, otherwise from mallinfo2.
 */
#include "process_memory.h"

#include <malloc.h>

namespace keldarro::reliability {

#if defined(_WIN32)

std::size_t heapBytesInUse() {
  // Zeroed, so the walk starts at the first block.
  _HEAPINFO entry{};
  std::size_t used = 0;
  while (_heapwalk(&entry) == _HEAPOK)
    if (entry._useflag == _USEDENTRY) used += entry._size;
  return used;
}

#else

std::size_t heapBytesInUse() { return mallinfo2().uordblks; }

#endif

}  // namespace keldarro::reliability
