// The --set NAME=VALUE and --ramp NAME=FROM:TO arguments, checked against
// the loaded effect: a parameter's key (a VST 2 index, a CLAP id, an LV2
// symbol) or its name, numbers within the parameter's range (unless
// out-of-range values are allowed), no parameter named twice.
#pragma once

#include <string>
#include <vector>

#include "effect.h"
#include "offline_render.h"

namespace vst2host {

struct ParameterSetting {
  int index;
  double value;
};

struct ParameterArguments {
  std::vector<ParameterSetting> settings;
  std::vector<ParameterRamp> ramps;
};

// Throws HostError naming the argument that is wrong.
ParameterArguments resolveParameterArguments(Effect& effect, const std::vector<std::string>& sets,
                                             const std::vector<std::string>& ramps, bool allowOutOfRange);

void applySettings(Effect& effect, const std::vector<ParameterSetting>& settings);

}  // namespace vst2host
