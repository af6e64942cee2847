#include "descriptor.h"

#include "keldarro_lv2.h"

namespace keldarro::lv2 {
namespace {

KeldarroLv2* instanceOf(LV2_Handle handle) { return static_cast<KeldarroLv2*>(handle); }

// Keldarro needs no host feature and no file from its bundle, so both are
// ignored; the rate is the core's to accept.
LV2_Handle instantiate(const LV2_Descriptor*, double sampleRate, const char*, const LV2_Feature* const*) {
  return KeldarroLv2::create(sampleRate).release();
}

void connectPort(LV2_Handle handle, uint32_t port, void* data) { instanceOf(handle)->connectPort(port, data); }

void activate(LV2_Handle handle) { instanceOf(handle)->activate(); }

void run(LV2_Handle handle, uint32_t frames) { instanceOf(handle)->run(frames); }

// Deactivation keeps everything: the next activation decides.
void deactivate(LV2_Handle) {}

void cleanup(LV2_Handle handle) { delete instanceOf(handle); }

// Keldarro's whole state is its control inputs, which hosts save themselves,
// so it offers no extension.
const void* extensionData(const char*) { return nullptr; }

constexpr LV2_Descriptor kDescriptor = {
    kPluginUri, instantiate, connectPort, activate, run, deactivate, cleanup, extensionData,
};

}  // namespace

const LV2_Descriptor& descriptor() { return kDescriptor; }

}  // namespace keldarro::lv2
