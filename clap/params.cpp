// The six parameters: ids 0 to 5 are their indices, every value 0 .. 1, the
// texts those of the VST 2 build.
#include <cstring>

#include "bounded_copy.h"
#include "extensions.h"
#include "keldarro_clap.h"

namespace keldarro::clap {
namespace {

bool isParameterId(clap_id id) { return id < static_cast<clap_id>(kNumParameters); }

uint32_t CLAP_ABI parameterCount(const clap_plugin_t* /*plugin*/) { return kNumParameters; }

bool CLAP_ABI parameterInfo(const clap_plugin_t* /*plugin*/, uint32_t index, clap_param_info_t* info) {
  if (!isParameterId(index) || info == nullptr) return false;
  const ParameterEntry& row = kParameterTable[index];
  info->id = index;
  info->flags = CLAP_PARAM_IS_AUTOMATABLE;
  info->cookie = nullptr;
  boundedCopy(info->name, row.name, CLAP_NAME_SIZE - 1);
  boundedCopy(info->module, "", CLAP_PATH_SIZE - 1);
  info->min_value = kParameterMinimum;
  info->max_value = kParameterMaximum;
  info->default_value = row.defaultValue;
  return true;
}

bool CLAP_ABI parameterValue(const clap_plugin_t* plugin, clap_id id, double* value) {
  KeldarroClap* k = KeldarroClap::of(plugin);
  if (k == nullptr || !isParameterId(id) || value == nullptr) return false;
  *value = k->core().parameter(static_cast<int32_t>(id));
  return true;
}

// The text of the value as the core would store it; cut to the host's
// capacity, terminator included.
bool CLAP_ABI valueToText(const clap_plugin_t* plugin, clap_id id, double value, char* buffer, uint32_t capacity) {
  if (KeldarroClap::of(plugin) == nullptr || !isParameterId(id) || buffer == nullptr || capacity == 0) return false;
  char text[kParameterTextLength + 1];
  KeldarroCore::valueText(static_cast<float>(value), text);
  const std::size_t length = std::strlen(text);
  const std::size_t kept = length < capacity ? length : capacity - 1;
  std::memcpy(buffer, text, kept);
  buffer[kept] = '\0';
  return true;
}

bool CLAP_ABI textToValue(const clap_plugin_t* plugin, clap_id id, const char* text, double* value) {
  if (KeldarroClap::of(plugin) == nullptr || !isParameterId(id) || value == nullptr) return false;
  float parsed = 0.0f;
  if (!KeldarroCore::parseParameterText(text, parsed)) return false;
  *value = parsed;
  return true;
}

// Output events would carry changes Keldarro made itself; it makes none, so
// the output list (which some hosts pass as null) is never touched.
void CLAP_ABI flushParameters(const clap_plugin_t* plugin, const clap_input_events_t* in,
                              const clap_output_events_t* /*out*/) {
  if (KeldarroClap* k = KeldarroClap::of(plugin)) k->flush(in);
}

}  // namespace

const clap_plugin_params_t kParams = {parameterCount, parameterInfo, parameterValue,
                                      valueToText,    textToValue,   flushParameters};

}  // namespace keldarro::clap
