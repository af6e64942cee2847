/*
 * Decides, before a file is opened, whether the expected audio fits the sizes its container can
 * record. The sample encoding and channel count give the bytes per frame, which are set against
 * the 32-bit limit; the answer is the format unchanged, an RF64 one or a HostError.
 */
#include "output_size_limit.h"

#include <sndfile.h>

#include "host_error.h"
#include "sound_format.h"

namespace vst2host {
namespace {

// Bytes a sample takes in the formats these containers store; more than any
// for the rest, so that an unknown one errs towards the larger container.
std::uint64_t bytesPerSample(int format) {
  switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
      return 1;
    case SF_FORMAT_PCM_16: return 2;
    case SF_FORMAT_PCM_24: return 3;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
      return 4;
    default: return 8;
  }
}

bool counts32Bit(int container) {
  switch (container) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_AIFF:
    case SF_FORMAT_AU:
      return true;
    default:
      return false;
  }
}

}  // namespace

int formatForLength(int format, int channels, std::int64_t frames, const std::string& name) {
  const int container = format & SF_FORMAT_TYPEMASK;
  if (!counts32Bit(container) || frames <= 0 || channels <= 0) return format;
  const std::uint64_t frameBytes = bytesPerSample(format) * static_cast<std::uint64_t>(channels);
  // Dividing the limit keeps a huge frame count from overflowing a product. For 16-bit stereo, at
  // 4 bytes a frame, up to 1073725439 frames keep the format.
  if (static_cast<std::uint64_t>(frames) <= kMax32BitDataBytes / frameBytes) return format;
  if (container == SF_FORMAT_WAV || container == SF_FORMAT_WAVEX) {
    // Only the sample encoding is carried over; the old container and any byte-order bits are
    // dropped.
    return SF_FORMAT_RF64 | (format & SF_FORMAT_SUBMASK);
  }
  throw HostError(name + ": " + std::to_string(frames) + " frames in " + describeFormat(format) +
                  " would pass the 4 GiB the container can hold (--format rf64, w64 or caf has no such limit)");
}

bool grewIntoRf64(int requested, int chosen) {
  return (chosen & SF_FORMAT_TYPEMASK) == SF_FORMAT_RF64 && (requested & SF_FORMAT_TYPEMASK) != SF_FORMAT_RF64;
}

}  // namespace vst2host
