// Everything a host shows about a plug-in before it processes anything:
// identity, shape, flags and the current state of every parameter.
#pragma once

#include <string>
#include <vector>

#include "aeffect.h"

namespace vst2host {

class PluginInstance;

struct ParameterInfo {
  int index;
  std::string name;
  std::string label;
  std::string display;
  float value;
};

struct PluginInfo {
  std::string effectName;
  std::string vendor;
  std::string product;
  VstInt32 vendorVersion;
  VstInt32 uniqueId;
  VstInt32 version;  // the record's plug-in version
  VstInt32 vstVersion;
  VstInt32 category;
  int numInputs;
  int numOutputs;
  VstInt32 flags;
  int numPrograms;
  int initialDelay;
  std::vector<ParameterInfo> parameters;
};

PluginInfo describePlugin(PluginInstance& plugin);

// A unique ID as the four characters it packs ('kldr'), with characters that
// are not printable shown as '.'.
std::string fourCharText(VstInt32 code);

// The flags' names ("effFlagsCanReplacing"), lowest bit first; bits with no
// name appear as "bit N".
std::vector<std::string> flagNames(VstInt32 flags);

// "Effect", "Synth", ... or "Unknown (n)" for a number with no name.
std::string categoryName(VstInt32 category);

}  // namespace vst2host
