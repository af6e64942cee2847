/*
 * Swaps one block for the next, freeing the old one first, so its pointer is dead even if the new
 * allocation fails.
 */
#include "held_block.h"

namespace keldarro {

unsigned char* HeldBlock::renew(std::size_t size) noexcept {
  release();
  try {
    block_ = memory_->allocate(size, alignof(std::max_align_t));
    size_ = size;
  } catch (...) {
    block_ = nullptr;
  }
  return static_cast<unsigned char*>(block_);
}

void HeldBlock::release() noexcept {
  if (block_ == nullptr) return;
  // A memory resource must get back the size and alignment it was asked for, hence size_.
  memory_->deallocate(block_, size_, alignof(std::max_align_t));
  block_ = nullptr;
  size_ = 0;
}

}  // namespace keldarro
