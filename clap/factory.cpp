#include "factory.h"

#include <cstring>
#include <new>

#include "descriptor.h"
#include "keldarro_clap.h"

namespace keldarro::clap {
namespace {

uint32_t CLAP_ABI pluginCount(const clap_plugin_factory_t* /*factory*/) { return 1; }

const clap_plugin_descriptor_t* CLAP_ABI pluginDescriptor(const clap_plugin_factory_t* /*factory*/, uint32_t index) {
  return index == 0 ? &kDescriptor : nullptr;
}

// Nothing is asked of the host here; the interface allows host calls only
// from the instance's init on.
const clap_plugin_t* CLAP_ABI createPlugin(const clap_plugin_factory_t* /*factory*/, const clap_host_t* host,
                                           const char* pluginId) {
  if (host == nullptr || !clap_version_is_compatible(host->clap_version)) return nullptr;
  if (pluginId == nullptr || std::strcmp(pluginId, kPluginId) != 0) return nullptr;
  KeldarroClap* instance = new (std::nothrow) KeldarroClap();
  return instance != nullptr ? instance->record() : nullptr;
}

}  // namespace

const clap_plugin_factory_t kFactory = {pluginCount, pluginDescriptor, createPlugin};

const void* factoryFor(const char* id) {
  return id != nullptr && std::strcmp(id, CLAP_PLUGIN_FACTORY_ID) == 0 ? &kFactory : nullptr;
}

}  // namespace keldarro::clap
