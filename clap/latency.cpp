// Keldarro adds no delay; hosts ask, in any state.
#include "extensions.h"

namespace keldarro::clap {
namespace {

uint32_t CLAP_ABI latencyFrames(const clap_plugin_t* /*plugin*/) { return 0; }

}  // namespace

const clap_plugin_latency_t kLatency = {latencyFrames};

}  // namespace keldarro::clap
