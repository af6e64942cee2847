// The --set NAME=VALUE and --ramp NAME=FROM:TO arguments, checked against
// the loaded plug-in: a name or an index that exists, numbers in 0 to 1
// (unless out-of-range values are allowed), no parameter named twice.
#pragma once

#include <string>
#include <vector>

#include "offline_render.h"

namespace vst2host {

class PluginInstance;

struct ParameterSetting {
  int index;
  float value;
};

struct ParameterArguments {
  std::vector<ParameterSetting> settings;
  std::vector<ParameterRamp> ramps;
};

// Throws HostError naming the argument that is wrong.
ParameterArguments resolveParameterArguments(PluginInstance& plugin, const std::vector<std::string>& sets,
                                             const std::vector<std::string>& ramps, bool allowOutOfRange);

void applySettings(PluginInstance& plugin, const std::vector<ParameterSetting>& settings);

}  // namespace vst2host
