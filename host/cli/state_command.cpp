/*
 * Opens a plug-in, applies the --set values and writes out the state it then saves.
 * addStateCommand binds the options to a StateSaveArguments, which must outlive parsing, and
 * runStateSave reads the result.
 */
#include "state_command.h"

#include <CLI/CLI.hpp>

#include "atomic_file.h"
#include "host_error.h"
#include "open_effect.h"
#include "parameter_arguments.h"
#include "plugin_argument.h"

namespace vst2host {

CLI::App* addStateCommand(CLI::App& app, StateSaveArguments& save) {
  CLI::App* state = app.add_subcommand("state", "Write a plug-in's own state, as it saves it, for render --state");
  // Makes "state" without a subcommand a parse error.
  state->require_subcommand(1);
  CLI::App* saveCommand = state->add_subcommand("save", "Write the plug-in's state to a file, byte for byte");
  saveCommand->add_option("PLUGIN", save.plugin, kPluginArgumentHelp)->required();
  saveCommand->add_option("OUT", save.output, "Where the state goes (any name; OUT.state is customary)")->required();
  saveCommand->add_option("--set", save.sets, "NAME=VALUE or KEY=VALUE before saving (repeatable)");
  saveCommand->add_flag("--force,-f", save.force, "Replace OUT if it exists");
  saveCommand->add_flag("--allow-out-of-range", save.allowOutOfRange,
                        "Pass parameter values outside their range on to the plug-in");
  return saveCommand;
}

int runStateSave(const StateSaveArguments& arguments) {
  // Set up before the plug-in is opened, but committed only once saveState has succeeded, so a
  // throw in between never reaches commitBytes.
  AtomicOutputFile output(arguments.output, arguments.force);
  const std::unique_ptr<Effect> effect = openEffect(arguments.plugin);
  // The empty list stands for ramps, which have no meaning without audio to move across.
  const ParameterArguments parameters =
      resolveParameterArguments(*effect, arguments.sets, {}, arguments.allowOutOfRange);
  applySettings(*effect, parameters.settings);
  std::vector<unsigned char> bytes;
  // False means there is no state to write, so the command fails instead of leaving an empty file.
  if (!effect->saveState(bytes)) {
    throw HostError(arguments.plugin + ": the plug-in keeps no state of its own, only parameter values" +
                    (effect->formatName() == "VST 2" ? " (preset save writes those to a .fxp file)" : ""));
  }
  output.commitBytes(bytes);
  return 0;
}

}  // namespace vst2host
