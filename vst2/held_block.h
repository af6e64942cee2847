// The one state block an instance has handed to its host: kept until the
// next one is handed out or the instance goes, then released.
#pragma once

#include <cstddef>
#include <memory_resource>

namespace keldarro {

class HeldBlock {
 public:
  // `memory` is where blocks come from; it must outlive this object.
  explicit HeldBlock(std::pmr::memory_resource* memory) : memory_(memory) {}
  ~HeldBlock() { release(); }

  HeldBlock(const HeldBlock&) = delete;
  HeldBlock& operator=(const HeldBlock&) = delete;

  // Releases the block held so far and obtains a new one of `size` bytes.
  // Null when the memory cannot be had; nothing is held then.
  unsigned char* renew(std::size_t size) noexcept;

 private:
  void release() noexcept;

  std::pmr::memory_resource* memory_;
  void* block_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace keldarro
