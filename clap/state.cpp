// The state: the VST 2 build's 24-byte chunk as it is, through the host's
// streams, which may take or give fewer bytes than asked.
#include "extensions.h"
#include "keldarro_clap.h"

namespace keldarro::clap {
namespace {

bool CLAP_ABI saveState(const clap_plugin_t* plugin, const clap_ostream_t* stream) {
  KeldarroClap* k = KeldarroClap::of(plugin);
  if (k == nullptr || stream == nullptr || stream->write == nullptr) return false;
  unsigned char block[kStateChunkSize];
  k->core().saveState(block);
  int64_t written = 0;
  while (written < kStateChunkSize) {
    const int64_t remaining = kStateChunkSize - written;
    const int64_t taken = stream->write(stream, block + written, static_cast<uint64_t>(remaining));
    // An error, or a stream that takes nothing and would be asked forever.
    if (taken <= 0 || taken > remaining) return false;
    written += taken;
  }
  return true;
}

// The whole block is read before anything is loaded, so that a short or
// failing stream leaves every parameter as it was. Bytes after the block
// are not read, as the VST 2 build ignores them.
bool CLAP_ABI loadState(const clap_plugin_t* plugin, const clap_istream_t* stream) {
  KeldarroClap* k = KeldarroClap::of(plugin);
  if (k == nullptr || stream == nullptr || stream->read == nullptr) return false;
  unsigned char block[kStateChunkSize];
  int64_t received = 0;
  while (received < kStateChunkSize) {
    const int64_t remaining = kStateChunkSize - received;
    const int64_t got = stream->read(stream, block + received, static_cast<uint64_t>(remaining));
    if (got <= 0 || got > remaining) return false;  // error, or the end before the block's
    received += got;
  }
  return k->core().loadState(block, kStateChunkSize);
}

}  // namespace

const clap_plugin_state_t kState = {saveState, loadState};

}  // namespace keldarro::clap
