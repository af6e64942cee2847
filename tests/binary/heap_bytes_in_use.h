// What a Windows process holds in its heaps, for tests that load and unload
// a DLL many times to show that each cycle gives back what it allocated.
#pragma once

#include <windows.h>

#include <cstddef>
#include <vector>

namespace keldarro::testing {

// The bytes in use in all of the process's heaps, the C runtime's malloc
// heap among them. (Wine reports no change in the process's private bytes
// for what a heap hands out, so those cannot show a leak there.)
inline std::size_t heapBytesInUse() {
  std::vector<HANDLE> heaps(GetProcessHeaps(0, nullptr) + 8);
  heaps.resize(GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data()));
  std::size_t total = 0;
  for (HANDLE heap : heaps) {
    if (!HeapLock(heap)) continue;
    PROCESS_HEAP_ENTRY entry{};
    while (HeapWalk(heap, &entry))
      if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0) total += entry.cbData;
    HeapUnlock(heap);
  }
  return total;
}

// Less than one load's exception pool in the smaller, 32-bit DLL (18.5 KB):
// what many cycles may add at most in all, the first load's one-off
// allocations of the process included.
constexpr std::size_t kHeapGrowthBound = 16 * 1024;

}  // namespace keldarro::testing
