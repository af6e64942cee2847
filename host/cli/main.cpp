// plughost: a headless host for the command line that loads effects of
// every format it knows (VST 2, VST 3, CLAP and LV2). It
// also answers to its older name, vst2host. Every failure ends in one line
// on standard error and a non-zero exit status; a render stopped by a
// signal ends, after its cleanup, by that same signal.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <string>

#include "info_command.h"
#include "interrupt_flag.h"
#include "preset_command.h"
#include "program_name.h"
#include "render_command.h"
#include "state_command.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

int failWith(const char* message, int status) {
  std::fprintf(stderr, "%s: %s\n", vst2host::programName().c_str(), message);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vst2host;
  setProgramName(argc > 0 ? argv[0] : nullptr);
  CLI::App app(
      "A headless plug-in host for VST 2, VST 3, CLAP and LV2: inspect plug-ins, render audio files, save and load their "
      "state, read and write VST 2 presets.",
      programName());
  app.require_subcommand(1);
  app.set_help_all_flag("--help-all", "Show the help of every command");

  InfoArguments info;
  RenderArguments render;
  PresetSaveArguments presetSave;
  PresetShowArguments presetShow;
  StateSaveArguments stateSave;
  CLI::App* infoCommand = addInfoCommand(app, info);
  CLI::App* renderCommand = addRenderCommand(app, render);
  const PresetCommands presetCommands = addPresetCommands(app, presetSave, presetShow);
  CLI::App* stateSaveCommand = addStateCommand(app, stateSave);

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& help) {
    return app.exit(help);
  } catch (const CLI::CallForAllHelp& help) {
    return app.exit(help);
  } catch (const CLI::ParseError& bad) {
    const std::string message = std::string(bad.what()) + " (" + programName() + " --help lists the commands)";
    return failWith(message.c_str(), kExitUsage);
  }

  try {
    if (*infoCommand) return runInfo(info);
    if (*renderCommand) return runRender(render);
    if (*presetCommands.save) return runPresetSave(presetSave);
    if (*presetCommands.show) return runPresetShow(presetShow);
    if (*stateSaveCommand) return runStateSave(stateSave);
  } catch (const std::exception& failure) {
    failWith(failure.what(), kExitFailure);
    if (interrupted()) endByInterruptSignal();
    return kExitFailure;
  }
  return kExitUsage;
}
