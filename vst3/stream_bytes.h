// Whole blocks of bytes through a host's stream. Hosts' streams report short
// reads and writes through the count alone, so both loop until the block is
// done or the stream stops moving; neither seeks nor asks the position, since
// the block may sit anywhere inside a larger stream.
#pragma once

#include "vst3_interfaces.h"

namespace vst3 {

// True when all `size` bytes were written.
bool writeAll(IBStream* stream, const unsigned char* bytes, int32 size);

// The number of bytes read into `bytes`, at most `size`.
int32 readUpTo(IBStream* stream, unsigned char* bytes, int32 size);

}  // namespace vst3
