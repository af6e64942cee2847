/*
 * Copies a plug-in's state into a PresetFile and puts one back, for a single program or a whole
 * bank. Capturing asks whether the plug-in works in chunks and then takes either its opaque block
 * or its parameter values. Applying compares the ID and the form first, then for parameter lists
 * the sizes and values, and calls a setter only after that. A chunk cannot be judged beforehand,
 * so it is handed over, and the state read before and after tells whether the plug-in took it.
 */
#include "preset_transfer.h"

#include <cstdio>

#include "chunk_refusal.h"
#include "host_error.h"
#include "plugin_info.h"
#include "plugin_instance.h"

namespace vst2host {
namespace {

// Reads whichever program is selected, so a caller that wants another one selects it first, as
// capturePreset does for a bank. The count is taken from the list itself, which keeps the two
// equal.
PresetFile captureProgramParameters(PluginInstance& plugin) {
  PresetFile program;
  program.form = PresetForm::ProgramParameters;
  program.fxId = plugin.uniqueId();
  program.fxVersion = plugin.version();
  program.programName = plugin.programName();
  for (int i = 0; i < plugin.numParams(); ++i) program.parameters.push_back(plugin.parameter(i));
  program.count = static_cast<VstInt32>(program.parameters.size());
  return program;
}

// The number stands beside the text because the four bytes of an ID need not be printable
// characters.
std::string idText(VstInt32 id) { return "'" + fourCharText(id) + "' (" + std::to_string(id) + ")"; }

// Both ends of the range pass. A value of 1.5 at index 3 is reported as "parameter 3 is 1.5,
// outside 0 to 1", with `where` in front to name the program of a bank.
void checkParameterValues(const std::vector<float>& values, const PresetLoadOptions& options,
                          const std::string& where) {
  if (options.allowOutOfRange) return;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (values[i] < 0.0f || values[i] > 1.0f) {
      char value[32];
      std::snprintf(value, sizeof value, "%g", static_cast<double>(values[i]));
      throw HostError(where + "parameter " + std::to_string(i) + " is " + value +
                      ", outside 0 to 1 (--allow-out-of-range loads it anyway)");
    }
  }
}

void checkProgramFits(PluginInstance& plugin, const PresetFile& program, const PresetLoadOptions& options,
                      const std::string& where) {
  if (static_cast<int>(program.parameters.size()) != plugin.numParams()) {
    throw HostError(where + "it holds " + std::to_string(program.parameters.size()) +
                    " parameter values but the plug-in has " + std::to_string(plugin.numParams()) + " parameters");
  }
  checkParameterValues(program.parameters, options, where);
}

// Writes into the selected program and takes its bounds from the list alone, so checkProgramFits
// has to pass first.
void loadProgramParameters(PluginInstance& plugin, const PresetFile& program) {
  plugin.setProgramName(program.programName);
  for (std::size_t i = 0; i < program.parameters.size(); ++i) {
    plugin.setParameter(static_cast<int>(i), program.parameters[i]);
  }
}

}  // namespace

PresetFile capturePreset(PluginInstance& plugin, PresetScope scope) {
  const bool chunked = plugin.hasFlag(effFlagsProgramChunks);
  if (scope == PresetScope::Program) {
    if (!chunked) return captureProgramParameters(plugin);
    PresetFile program;
    program.form = PresetForm::ProgramChunk;
    program.fxId = plugin.uniqueId();
    program.fxVersion = plugin.version();
    program.count = plugin.numParams();
    program.programName = plugin.programName();
    program.chunk = plugin.chunk(ChunkScope::Program);
    return program;
  }

  PresetFile bank;
  // The current program is a field of version 2, so a bank cannot keep the default of 1.
  bank.formatVersion = 2;
  bank.fxId = plugin.uniqueId();
  bank.fxVersion = plugin.version();
  bank.count = plugin.numPrograms();
  bank.currentProgram = plugin.numPrograms() > 0 ? plugin.currentProgram() : 0;
  if (chunked) {
    bank.form = PresetForm::BankChunk;
    bank.chunk = plugin.chunk(ChunkScope::Bank);
    return bank;
  }
  bank.form = PresetForm::BankParameters;
  // A parameter list can only be read from the selected program, so the loop moves the selection.
  // With program 5 current out of 16 it ends on 15, and the call after it returns to 5.
  for (int i = 0; i < plugin.numPrograms(); ++i) {
    plugin.setProgram(i);
    bank.programs.push_back(captureProgramParameters(plugin));
  }
  if (plugin.numPrograms() > 0) plugin.setProgram(bank.currentProgram);
  return bank;
}

bool applyPreset(PluginInstance& plugin, const PresetFile& preset, const PresetLoadOptions& options) {
  if (preset.fxId != plugin.uniqueId()) {
    throw HostError("the preset belongs to the plug-in with ID " + idText(preset.fxId) + ", not to " +
                    plugin.effectName() + " with ID " + idText(plugin.uniqueId()));
  }
  if (preset.isChunk() && !plugin.hasFlag(effFlagsProgramChunks)) {
    throw HostError("the preset holds an opaque chunk, but the plug-in does not take chunks");
  }

  switch (preset.form) {
    case PresetForm::ProgramChunk:
    case PresetForm::BankChunk: {
      const ChunkScope scope = preset.form == PresetForm::BankChunk ? ChunkScope::Bank : ChunkScope::Program;
      // A plug-in may trust its own size more than the one it is told; it
      // then finds zeros past the preset's end, never foreign memory.
      const std::vector<unsigned char> before = plugin.chunk(scope);
      plugin.setChunk(preset.chunk, scope, before.size());
      if (!chunkRefused(before, preset.chunk, plugin.chunk(scope))) return true;
      if (options.allowRefused) return false;
      throw HostError("the plug-in refused the preset's " + std::to_string(preset.chunk.size()) +
                      "-byte chunk and kept its state (--allow-refused-preset renders with that state)");
    }
    case PresetForm::ProgramParameters:
      checkProgramFits(plugin, preset, options, "");
      loadProgramParameters(plugin, preset);
      break;
    case PresetForm::BankParameters: {
      if (static_cast<int>(preset.programs.size()) != plugin.numPrograms()) {
        throw HostError("the bank holds " + std::to_string(preset.programs.size()) +
                        " programs but the plug-in has " + std::to_string(plugin.numPrograms()));
      }
      // The whole bank is checked before the first setter runs. In one loop, a bad value in
      // program 7 would be found with programs 0 to 6 already overwritten.
      for (std::size_t i = 0; i < preset.programs.size(); ++i) {
        checkProgramFits(plugin, preset.programs[i], options, "program " + std::to_string(i) + ": ");
      }
      for (std::size_t i = 0; i < preset.programs.size(); ++i) {
        plugin.setProgram(static_cast<int>(i));
        loadProgramParameters(plugin, preset.programs[i]);
      }
      // Loading leaves the last program selected, so the bank's own choice is set last.
      if (!preset.programs.empty()) plugin.setProgram(preset.currentProgram);
      break;
    }
  }
  return true;
}

}  // namespace vst2host
