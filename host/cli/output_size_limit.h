// Containers whose headers count bytes in 32 bits cannot hold 4 GiB: past
// that their sizes wrap and the file reads back as a fraction of itself. A
// WAV output expected to pass the limit is written as RF64 instead (which
// libsndfile downgrades to plain WAV if it ends up small after all); for the
// other such containers the render is refused before it starts.
#pragma once

#include <cstdint>
#include <string>

namespace vst2host {

// The data bytes a container with 32-bit sizes holds, its header aside.
constexpr std::uint64_t kMax32BitDataBytes = 0xFFFFFFFFull - 0x10000ull;

// The format to open for `format` when the output is to hold `frames` frames
// of `channels` channels. Throws HostError, naming `name`, when that
// container cannot hold them.
int formatForLength(int format, int channels, std::int64_t frames, const std::string& name);

// True for RF64 chosen in place of WAV: the writer then asks for the downgrade.
bool grewIntoRf64(int requested, int chosen);

}  // namespace vst2host
