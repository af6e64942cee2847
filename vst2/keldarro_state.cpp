// The state chunk as the host saves and restores it.
#include "keldarro.h"

namespace keldarro {

// Bank and program requests get the same block.
VstInt32 Keldarro::getChunk(void** data, bool /*isPreset*/) {
  if (data == nullptr) return 0;
  unsigned char* block = handedOutChunk.renew(kStateChunkSize);
  *data = block;
  if (block == nullptr) return 0;
  core.saveState(block);
  return kStateChunkSize;
}

VstInt32 Keldarro::setChunk(void* data, VstInt32 byteSize, bool /*isPreset*/) {
  core.loadState(data, byteSize);
  return 0;
}

}  // namespace keldarro
