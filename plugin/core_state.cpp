// The core's state: the six stored values as the 24-byte block.
#include "keldarro_core.h"

namespace keldarro {

void KeldarroCore::saveState(unsigned char* block) const {
  if (block != nullptr) writeStateChunk(engine_.parameters(), block);
}

bool KeldarroCore::loadState(const void* block, int32_t byteSize) {
  return readStateChunk(block, byteSize, engine_.parameters());
}

}  // namespace keldarro
