/*
 * Defines the preset save and preset show commands and runs them. Saving loads a VST 2 plug-in,
 * applies the --set values and the program name, captures its state and commits the encoded bytes
 * as the last step. Showing reads a preset file, loads it into a plug-in if one was named, then
 * prints the file's fields and contents, followed by the plug-in's own reading of them. Both
 * refuse a plug-in of another format before trying to load it.
 */
#include "preset_command.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "atomic_file.h"
#include "host_error.h"
#include "open_effect.h"
#include "parameter_arguments.h"
#include "plugin_info.h"
#include "plugin_instance.h"
#include "preset_file.h"
#include "preset_transfer.h"
#include "vst2_effect.h"

namespace vst2host {
namespace {

constexpr std::size_t kChunkBytesShown = 256;

// The result includes the dot: "Lead.FXP" gives ".fxp". A dot before the last slash or backslash
// belongs to a directory, so "v1.2/lead" gives an empty string.
std::string lowerExtension(const std::string& path) {
  const auto dot = path.rfind('.');
  const auto slash = path.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string extension = path.substr(dot);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

std::string idText(VstInt32 id) { return "'" + fourCharText(id) + "' (" + std::to_string(id) + ")"; }

void line(const char* label, const std::string& value) { std::printf("  %-16s %s\n", label, value.c_str()); }

// Prints rows of 16 bytes as offset, hex and text, up to kChunkBytesShown bytes. A chunk of 300
// bytes shows 256 in 16 rows and then reports 44 more.
void printHexDump(const std::vector<unsigned char>& bytes) {
  const std::size_t shown = std::min(bytes.size(), kChunkBytesShown);
  for (std::size_t row = 0; row < shown; row += 16) {
    std::printf("    %04zx ", row);
    std::string ascii;
    for (std::size_t i = row; i < row + 16; ++i) {
      if (i < shown) {
        std::printf(" %02x", bytes[i]);
        ascii += std::isprint(bytes[i]) ? static_cast<char>(bytes[i]) : '.';
      } else {
        // Three blanks stand in for each missing byte, so that the text column of a short last row
        // still lines up: 20 bytes leave 12 such gaps in the second row.
        std::printf("   ");
      }
    }
    std::printf("  |%s|\n", ascii.c_str());
  }
  if (bytes.size() > shown) std::printf("    ... %zu more bytes\n", bytes.size() - shown);
}

// The plug-in may be null, and then the values are printed without names. The file may also hold
// more values than the plug-in has parameters; those beyond numParams() get no name, so the
// plug-in is not asked about an index it lacks.
void printValues(const std::vector<float>& values, PluginInstance* plugin, const char* indent) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::string name = plugin != nullptr && static_cast<int>(i) < plugin->numParams()
                                 ? "  " + plugin->parameterName(static_cast<int>(i))
                                 : "";
    std::printf("%s%3zu  %.6f%s\n", indent, i, static_cast<double>(values[i]), name.c_str());
  }
}

// What the plug-in reports after loading the preset: its own names and displays.
void printLoadedState(PluginInstance& plugin) {
  std::printf("  as %s reads it:\n", plugin.effectName().c_str());
  for (int i = 0; i < plugin.numParams(); ++i) {
    std::string shown = plugin.parameterDisplay(i);
    const std::string label = plugin.parameterLabel(i);
    if (!label.empty()) shown += " " + label;
    std::printf("    %3d  %-12s %s\n", i, plugin.parameterName(i).c_str(), shown.c_str());
  }
}

// Program and bank files are VST 2's; other formats save their own state.
void requireVst2(const std::string& location) {
  const std::string format = formatOfLocation(location);
  if (format != "VST 2") {
    throw HostError(location + " is a " + format +
                    " plug-in; .fxp and .fxb files are VST 2's (state save writes this plug-in's own state)");
  }
}

}  // namespace

// The options are bound to save and show by reference and filled in when the app parses, so both
// must outlive that parse. The returned pointers let the caller test which of the two commands was
// given.
PresetCommands addPresetCommands(CLI::App& app, PresetSaveArguments& save, PresetShowArguments& show) {
  CLI::App* preset = app.add_subcommand("preset", "Write and read program (.fxp) and bank (.fxb) files");
  // A bare "preset" is a usage error; save or show has to follow.
  preset->require_subcommand(1);

  CLI::App* saveCommand = preset->add_subcommand("save", "Write the plug-in's state as a program or bank file");
  saveCommand->add_option("PLUGIN", save.plugin, "The VST 2 plug-in binary (.so, .dll)")->required();
  saveCommand->add_option("OUT", save.output, "OUT.fxp for a program, OUT.fxb for a bank")->required();
  saveCommand->add_option("--set", save.sets, "NAME=VALUE or INDEX=VALUE before saving (repeatable)");
  saveCommand->add_option("--name", save.programName, "Program name to store");
  saveCommand->add_flag("--force,-f", save.force,
                        "Replace OUT if it exists (a regular file only; a symbolic link is followed)");
  saveCommand->add_flag("--allow-out-of-range", save.allowOutOfRange,
                        "Pass parameter values outside 0 to 1 on to the plug-in");

  CLI::App* showCommand = preset->add_subcommand("show", "Check a program or bank file and show what it holds");
  showCommand->add_option("FILE", show.file, "The .fxp or .fxb file")->required();
  showCommand->add_option("--plugin", show.plugin,
                          "Also load the preset into this plug-in and show its parameters as it reads them");
  return {saveCommand, showCommand};
}

int runPresetSave(const PresetSaveArguments& arguments) {
  // Checked before the plug-in is loaded, since a wrong name needs no plug-in to be found out. The
  // same extension later chooses between a bank and a single program.
  const std::string extension = lowerExtension(arguments.output);
  if (extension != ".fxp" && extension != ".fxb") {
    throw HostError(arguments.output + ": the name must end in .fxp (a program) or .fxb (a bank)");
  }
  requireVst2(arguments.plugin);
  AtomicOutputFile output(arguments.output, arguments.force);
  Vst2Effect effect(arguments.plugin);
  PluginInstance& plugin = effect.plugin();
  const ParameterArguments parameters =
      resolveParameterArguments(effect, arguments.sets, {}, arguments.allowOutOfRange);
  applySettings(effect, parameters.settings);
  if (!arguments.programName.empty()) plugin.setProgramName(arguments.programName);
  // The capture reads the plug-in's present state, so the settings and the program name have to be
  // applied before it.
  const PresetFile preset = capturePreset(plugin, extension == ".fxb" ? PresetScope::Bank : PresetScope::Program);
  // Committing comes last: a failure in loading, resolving, capturing or encoding throws before
  // this point.
  output.commitBytes(encodePreset(preset));
  return 0;
}

int runPresetShow(const PresetShowArguments& arguments) {
  if (!arguments.plugin.empty()) requireVst2(arguments.plugin);
  // The file is read before the plug-in is loaded, so a file that cannot be read ends the command
  // without running plug-in code.
  const PresetFile preset = readPresetFile(arguments.file);
  std::unique_ptr<PluginInstance> plugin;
  // Starts true so that no refusal is reported when there is no plug-in to refuse.
  bool loaded = true;
  if (!arguments.plugin.empty()) {
    plugin = std::make_unique<PluginInstance>(arguments.plugin);
    try {
      // Values are shown as they are, in range or not, and a refused chunk
      // shows as the state the plug-in kept.
      loaded = applyPreset(*plugin, preset, {true, true});
    } catch (const HostError& unfit) {
      // The file's name is put in front because the message would otherwise not say which preset
      // did not fit.
      throw HostError(arguments.file + ": " + unfit.what());
    }
  }

  // Printing starts only once the file has been read and any plug-in has taken or refused it, so
  // an error in those steps does not follow half a report.
  std::printf("%s\n", arguments.file.c_str());
  line("form", std::string(formDescription(preset.form)) + " ('" + formMagic(preset.form) + "')");
  line("format version", std::to_string(preset.formatVersion));
  line("plug-in ID", idText(preset.fxId));
  line("plug-in version", std::to_string(preset.fxVersion));
  if (preset.isBank()) {
    line("programs", std::to_string(preset.count));
    if (preset.formatVersion >= 2) line("current program", std::to_string(preset.currentProgram));
  } else {
    line("parameters", std::to_string(preset.count));
    line("program name", preset.programName);
  }
  // Tested first because a program and a bank can each hold a chunk. What is left is either one
  // program's values or a bank's list of programs, each with its own.
  if (preset.isChunk()) {
    line("chunk", std::to_string(preset.chunk.size()) + " bytes");
    printHexDump(preset.chunk);
  } else if (preset.form == PresetForm::ProgramParameters) {
    printValues(preset.parameters, plugin.get(), "    ");
  } else {
    for (std::size_t i = 0; i < preset.programs.size(); ++i) {
      std::printf("  program %zu: %s\n", i, preset.programs[i].programName.c_str());
      printValues(preset.programs[i].parameters, plugin.get(), "    ");
    }
  }
  // Said before the plug-in's state is printed, since the values that follow are then its own and
  // not the file's.
  if (plugin && !loaded) std::printf("  the plug-in refused the chunk and kept its state\n");
  if (plugin) printLoadedState(*plugin);
  return 0;
}

}  // namespace vst2host
