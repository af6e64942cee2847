// One stereo input and one stereo output, each the other's in-place pair,
// taking 32-bit or 64-bit samples (the same width on both sides).
#include "bounded_copy.h"
#include "extensions.h"

namespace keldarro::clap {
namespace {

constexpr clap_id kMainPortId = 0;  // on each side; the pair names the other side's
constexpr uint32_t kPortFlags = CLAP_AUDIO_PORT_IS_MAIN | CLAP_AUDIO_PORT_SUPPORTS_64BITS |
                                CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE;

uint32_t CLAP_ABI portCount(const clap_plugin_t* /*plugin*/, bool /*isInput*/) { return 1; }

bool CLAP_ABI portInfo(const clap_plugin_t* /*plugin*/, uint32_t index, bool isInput, clap_audio_port_info_t* info) {
  if (index != 0 || info == nullptr) return false;
  info->id = kMainPortId;
  boundedCopy(info->name, isInput ? "Input" : "Output", CLAP_NAME_SIZE - 1);
  info->flags = kPortFlags;
  info->channel_count = 2;
  info->port_type = CLAP_PORT_STEREO;
  info->in_place_pair = kMainPortId;
  return true;
}

}  // namespace

const clap_plugin_audio_ports_t kAudioPorts = {portCount, portInfo};

}  // namespace keldarro::clap
