// The state chunk as the host saves and restores it.
#include "keldarro.h"
#include "state_chunk.h"

namespace keldarro {

// Bank and program requests get the same block.
VstInt32 Keldarro::getChunk(void** data, bool /*isPreset*/) {
  if (data == nullptr) return 0;
  unsigned char* block = handedOutChunk.renew(kStateChunkSize);
  *data = block;
  if (block == nullptr) return 0;
  writeStateChunk(engine.parameters(), block);
  return kStateChunkSize;
}

VstInt32 Keldarro::setChunk(void* data, VstInt32 byteSize, bool /*isPreset*/) {
  readStateChunk(data, byteSize, engine.parameters());
  return 0;
}

}  // namespace keldarro
