/*
 * Loops over the stream's partial transfers, advancing by the count each call reports.
 */
#include "stream_bytes.h"

namespace vst3 {

bool writeAll(IBStream* stream, const unsigned char* bytes, int32 size) {
  int32 done = 0;
  while (done < size) {
    int32 written = 0;
    const tresult result = stream->write(const_cast<unsigned char*>(bytes + done), size - done, &written);
    // A count of zero would loop forever, and one above the request would carry `done` past
    // `size`.
    if (result != kResultOk || written <= 0 || written > size - done) return false;
    done += written;
  }
  return true;
}

int32 readUpTo(IBStream* stream, unsigned char* bytes, int32 size) {
  int32 done = 0;
  while (done < size) {
    int32 read = 0;
    const tresult result = stream->read(bytes + done, size - done, &read);
    // Bytes from earlier rounds still count.
    if (result != kResultOk || read <= 0 || read > size - done) break;
    done += read;
  }
  return done;
}

}  // namespace vst3
