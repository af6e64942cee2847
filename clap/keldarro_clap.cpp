#include "keldarro_clap.h"

#include <cstring>

#include "descriptor.h"
#include "extensions.h"

namespace keldarro::clap {
namespace {

// The record's functions. Each finds the object first; a host that passes a
// null record gets the answer of a call without effect.
bool CLAP_ABI initInstance(const clap_plugin_t* plugin) { return KeldarroClap::of(plugin) != nullptr; }

void CLAP_ABI destroyInstance(const clap_plugin_t* plugin) { delete KeldarroClap::of(plugin); }

bool CLAP_ABI activateInstance(const clap_plugin_t* plugin, double sampleRate, uint32_t /*minFrames*/,
                               uint32_t /*maxFrames*/) {
  KeldarroClap* k = KeldarroClap::of(plugin);
  return k != nullptr && k->activate(sampleRate);
}

void CLAP_ABI deactivateInstance(const clap_plugin_t* /*plugin*/) {}

bool CLAP_ABI startProcessing(const clap_plugin_t* plugin) { return KeldarroClap::of(plugin) != nullptr; }

void CLAP_ABI stopProcessing(const clap_plugin_t* /*plugin*/) {}

// The engine has no reset in any format: its filters, glides and generators
// run on as they would across a pause of a VST 2 host, so that a CLAP render
// gives the VST 2 build's bits whether or not the host resets.
void CLAP_ABI resetInstance(const clap_plugin_t* /*plugin*/) {}

clap_process_status CLAP_ABI processBlock(const clap_plugin_t* plugin, const clap_process_t* process) {
  KeldarroClap* k = KeldarroClap::of(plugin);
  return k != nullptr ? k->process(process) : CLAP_PROCESS_ERROR;
}

const void* CLAP_ABI extension(const clap_plugin_t* /*plugin*/, const char* id) { return extensionFor(id); }

void CLAP_ABI onMainThread(const clap_plugin_t* /*plugin*/) {}

}  // namespace

KeldarroClap::KeldarroClap() : record_{}, core_() {
  record_.desc = &kDescriptor;
  record_.plugin_data = this;
  record_.init = initInstance;
  record_.destroy = destroyInstance;
  record_.activate = activateInstance;
  record_.deactivate = deactivateInstance;
  record_.start_processing = startProcessing;
  record_.stop_processing = stopProcessing;
  record_.reset = resetInstance;
  record_.process = processBlock;
  record_.get_extension = extension;
  record_.on_main_thread = onMainThread;
}

KeldarroClap* KeldarroClap::of(const clap_plugin_t* plugin) {
  return plugin != nullptr ? static_cast<KeldarroClap*>(plugin->plugin_data) : nullptr;
}

// The sample rate reaches a CLAP plug-in only here. A rate the core refuses
// makes the activation fail with the instance as it was, inactive. The frame
// bounds need nothing: the engine takes any number of frames per call.
bool KeldarroClap::activate(double sampleRate) { return core_.setSampleRate(sampleRate); }

const void* extensionFor(const char* id) {
  if (id == nullptr) return nullptr;
  if (std::strcmp(id, CLAP_EXT_AUDIO_PORTS) == 0) return &kAudioPorts;
  if (std::strcmp(id, CLAP_EXT_PARAMS) == 0) return &kParams;
  if (std::strcmp(id, CLAP_EXT_STATE) == 0) return &kState;
  if (std::strcmp(id, CLAP_EXT_LATENCY) == 0) return &kLatency;
  return nullptr;
}

}  // namespace keldarro::clap
