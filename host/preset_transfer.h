// Moves state between a loaded plug-in and a preset: what a host saves
// (the chunk forms for plug-ins that declare effFlagsProgramChunks, the
// parameter lists for the others) and what it loads back, after checking
// that the preset belongs to this plug-in and fits it.
#pragma once

#include "preset_file.h"

namespace vst2host {

class PluginInstance;

enum class PresetScope { Program, Bank };

PresetFile capturePreset(PluginInstance& plugin, PresetScope scope);

struct PresetLoadOptions {
  // Parameter values outside 0 to 1 are refused unless this is set.
  bool allowOutOfRange = false;
  // A chunk the plug-in refuses is an error unless this is set.
  bool allowRefused = false;
};

// Throws HostError, before the plug-in has been touched, when the preset is
// of another plug-in or does not fit this one, and after handing it over
// when the plug-in refused its chunk (chunk_refusal.h tells how that is
// known) unless `allowRefused`. Returns false when the plug-in refused the
// chunk and that is allowed.
bool applyPreset(PluginInstance& plugin, const PresetFile& preset, const PresetLoadOptions& options = {});

}  // namespace vst2host
