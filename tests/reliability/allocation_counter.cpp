/*
 * Replaces the global forms of operator new and delete, so that what goes through them is counted,
 * while direct calls to malloc are not. The new forms end in allocate, which puts a Header just
 * below the address it hands out; the delete forms end in release, which reads that Header to find
 * malloc's block and its size. Both update the same atomic counters, which heldMemory and
 * allocationsMade read from any thread.
 */
#include "allocation_counter.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace keldarro::reliability {
namespace {

// Relaxed order is enough for all three, as no other data is published through them. The first two
// rise and fall with the blocks, while madeAllocations only grows.
std::atomic<std::size_t> heldBlocks{0};
std::atomic<std::size_t> heldBytes{0};
std::atomic<std::size_t> madeAllocations{0};

// In front of every block: where malloc's block starts, and the size asked for.
struct Header {
  void* raw;
  std::size_t size;
};

// Returns null when malloc fails, with the counters untouched. The plain forms pass an alignment
// of 0, which is raised to that of max_align_t; any other must be a power of two for the mask
// below.
void* allocate(std::size_t size, std::size_t alignment) {
  if (alignment < alignof(std::max_align_t)) alignment = alignof(std::max_align_t);
  // Rounding up skips at most alignment - 1 bytes, so this leaves room for the header, the gap and
  // the block wherever malloc's block starts.
  void* raw = std::malloc(size + sizeof(Header) + alignment);
  if (raw == nullptr) return nullptr;
  const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(raw) + sizeof(Header);
  // With an alignment of 64, a first of 0x1010 becomes 0x1040. The result is never below first, so
  // the header placed right under it stays inside malloc's block.
  const std::uintptr_t aligned = (first + alignment - 1) & ~static_cast<std::uintptr_t>(alignment - 1);
  Header* header = reinterpret_cast<Header*>(aligned) - 1;
  header->raw = raw;
  header->size = size;
  heldBlocks.fetch_add(1, std::memory_order_relaxed);
  heldBytes.fetch_add(size, std::memory_order_relaxed);
  madeAllocations.fetch_add(1, std::memory_order_relaxed);
  return reinterpret_cast<void*>(aligned);
}

void* allocateOrThrow(std::size_t size, std::size_t alignment) {
  if (void* p = allocate(size, alignment)) return p;
  throw std::bad_alloc();
}

// Takes only null or a pointer from allocate, since it trusts the bytes below it to be a Header.
// The size must be read before free gives the header back too.
void release(void* p) noexcept {
  if (p == nullptr) return;
  const Header* header = static_cast<Header*>(p) - 1;
  heldBlocks.fetch_sub(1, std::memory_order_relaxed);
  heldBytes.fetch_sub(header->size, std::memory_order_relaxed);
  std::free(header->raw);
}

}  // namespace

// The two loads are separate, so while other threads allocate the pair may not belong to one
// moment. Comparing two results is exact only when nothing else is allocating.
HeldMemory heldMemory() {
  return {heldBlocks.load(std::memory_order_relaxed), heldBytes.load(std::memory_order_relaxed)};
}

std::size_t allocationsMade() { return madeAllocations.load(std::memory_order_relaxed); }

}  // namespace keldarro::reliability

using keldarro::reliability::allocate;
using keldarro::reliability::allocateOrThrow;
using keldarro::reliability::release;

void* operator new(std::size_t size) { return allocateOrThrow(size, 0); }
void* operator new[](std::size_t size) { return allocateOrThrow(size, 0); }
// The nothrow forms call allocate directly, so a failure reaches the caller as null instead of an
// exception.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size, 0); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size, 0); }
void* operator new(std::size_t size, std::align_val_t a) { return allocateOrThrow(size, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t size, std::align_val_t a) {
  return allocateOrThrow(size, static_cast<std::size_t>(a));
}
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return allocate(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return allocate(size, static_cast<std::size_t>(a));
}
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
// The size and alignment that some forms receive are ignored, as the header already holds what
// release needs.
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }
