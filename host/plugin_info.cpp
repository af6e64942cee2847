/*
 * Takes a snapshot of a loaded plug-in and turns its packed numbers into readable text.
 * describePlugin asks a live PluginInstance, which answers partly from its record and partly
 * through calls into the plug-in, and copies everything into a plain struct. The text helpers work
 * on numbers alone, so they need no plug-in and also accept values taken from elsewhere.
 */
#include "plugin_info.h"

#include <cctype>

#include "plugin_instance.h"

namespace vst2host {

// The strings and numbers are copies, so the result stays usable after the plug-in is closed. The
// values are read one call after another, not at a single instant.
PluginInfo describePlugin(PluginInstance& plugin) {
  PluginInfo info;
  info.effectName = plugin.effectName();
  info.vendor = plugin.vendorString();
  info.product = plugin.productString();
  info.vendorVersion = plugin.vendorVersion();
  info.uniqueId = plugin.uniqueId();
  info.version = plugin.version();
  info.vstVersion = plugin.vstVersion();
  info.category = plugin.category();
  info.numInputs = plugin.numInputs();
  info.numOutputs = plugin.numOutputs();
  info.flags = plugin.flags();
  info.numPrograms = plugin.numPrograms();
  info.initialDelay = plugin.effect().initialDelay;
  info.parameters.reserve(static_cast<std::size_t>(plugin.numParams()));
  for (int i = 0; i < plugin.numParams(); ++i) {
    info.parameters.push_back(
        {i, plugin.parameterName(i), plugin.parameterLabel(i), plugin.parameterDisplay(i), plugin.parameter(i)});
  }
  return info;
}

// Takes the highest byte first, so 0x6B6C6472 gives 'k', 'l', 'd', 'r'. The result has four
// characters whatever the code.
std::string fourCharText(VstInt32 code) {
  const auto bits = static_cast<std::uint32_t>(code);
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const auto c = static_cast<unsigned char>((bits >> shift) & 0xFF);
    text += std::isprint(c) ? static_cast<char>(c) : '.';
  }
  return text;
}

std::vector<std::string> flagNames(VstInt32 flags) {
  struct Named {
    VstInt32 bit;
    const char* name;
  };
  static constexpr Named kNames[] = {
      {effFlagsHasEditor, "effFlagsHasEditor"},
      {effFlagsCanReplacing, "effFlagsCanReplacing"},
      {effFlagsProgramChunks, "effFlagsProgramChunks"},
      {effFlagsIsSynth, "effFlagsIsSynth"},
      {effFlagsNoSoundInStop, "effFlagsNoSoundInStop"},
      {effFlagsCanDoubleReplacing, "effFlagsCanDoubleReplacing"},
  };
  std::vector<std::string> names;
  for (int bit = 0; bit < 32; ++bit) {
    // Shifted as unsigned because bit 31 does not fit a positive VstInt32.
    const auto mask = static_cast<VstInt32>(std::uint32_t{1} << bit);
    if ((flags & mask) == 0) continue;
    std::string name = "bit " + std::to_string(bit);
    for (const Named& known : kNames) {
      if (known.bit == mask) name = known.name;
    }
    names.push_back(name);
  }
  return names;
}

// A listed code gives its bare name, kPlugCategUnknown included, while an unlisted one keeps its
// number: 99 gives "Unknown (99)".
std::string categoryName(VstInt32 category) {
  struct Named {
    VstInt32 code;
    const char* name;
  };
  static constexpr Named kNames[] = {
      {kPlugCategUnknown, "Unknown"},         {kPlugCategEffect, "Effect"},
      {kPlugCategSynth, "Synth"},             {kPlugCategAnalysis, "Analysis"},
      {kPlugCategMastering, "Mastering"},     {kPlugCategSpacializer, "Spacializer"},
      {kPlugCategRoomFx, "RoomFx"},           {kPlugSurroundFx, "SurroundFx"},
      {kPlugCategRestoration, "Restoration"}, {kPlugCategOfflineProcess, "OfflineProcess"},
      {kPlugCategShell, "Shell"},             {kPlugCategGenerator, "Generator"},
  };
  for (const Named& known : kNames) {
    if (known.code == category) return known.name;
  }
  return "Unknown (" + std::to_string(category) + ")";
}

}  // namespace vst2host
