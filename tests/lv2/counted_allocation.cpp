/*
 * Replaces the global operator new and delete with malloc and free plus two relaxed atomic
 * counters: one only grows, the other follows the blocks still held. Failed allocations and
 * deletes of null change neither.
 */
#include "counted_allocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> allocations{0};
std::atomic<long> held{0};

void* counted(std::size_t size) noexcept {
  // malloc(0) may return null, which would be taken for a failure here, so an empty request asks
  // for one byte.
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) return nullptr;
  allocations.fetch_add(1, std::memory_order_relaxed);
  held.fetch_add(1, std::memory_order_relaxed);
  return p;
}

void released(void* p) noexcept {
  if (p == nullptr) return;
  held.fetch_sub(1, std::memory_order_relaxed);
  std::free(p);
}

}  // namespace

namespace keldarro::lv2::testing {

std::size_t allocationCount() { return allocations.load(std::memory_order_relaxed); }
long heldBlocks() { return held.load(std::memory_order_relaxed); }

}  // namespace keldarro::lv2::testing

void* operator new(std::size_t size) {
  if (void* p = counted(size)) return p;
  throw std::bad_alloc();
}
// Passes through the operator above, which counts the block, so an array is counted once.
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return counted(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return counted(size); }
void operator delete(void* p) noexcept { released(p); }
void operator delete[](void* p) noexcept { released(p); }
void operator delete(void* p, std::size_t) noexcept { released(p); }
void operator delete[](void* p, std::size_t) noexcept { released(p); }
