// vst2host: a headless VST 2.4 host for the command line. Every failure
// ends in one line on standard error and a non-zero exit status.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <string>

#include "host_error.h"
#include "info_command.h"
#include "interrupt_flag.h"
#include "preset_command.h"
#include "render_command.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

int failWith(const char* message, int status) {
  std::fprintf(stderr, "vst2host: %s\n", message);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vst2host;
  CLI::App app("A headless VST 2.4 host: inspect plug-ins, render audio files, read and write presets.",
               "vst2host");
  app.require_subcommand(1);
  app.set_help_all_flag("--help-all", "Show the help of every command");

  InfoArguments info;
  RenderArguments render;
  PresetSaveArguments presetSave;
  PresetShowArguments presetShow;
  CLI::App* infoCommand = addInfoCommand(app, info);
  CLI::App* renderCommand = addRenderCommand(app, render);
  const PresetCommands presetCommands = addPresetCommands(app, presetSave, presetShow);

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& help) {
    return app.exit(help);
  } catch (const CLI::CallForAllHelp& help) {
    return app.exit(help);
  } catch (const CLI::ParseError& bad) {
    const std::string message = std::string(bad.what()) + " (vst2host --help lists the commands)";
    return failWith(message.c_str(), kExitUsage);
  }

  try {
    if (*infoCommand) return runInfo(info);
    if (*renderCommand) return runRender(render);
    if (*presetCommands.save) return runPresetSave(presetSave);
    if (*presetCommands.show) return runPresetShow(presetShow);
  } catch (const HostError& failure) {
    return failWith(failure.what(), interrupted() ? kInterruptedExitStatus : kExitFailure);
  } catch (const std::exception& failure) {
    return failWith(failure.what(), kExitFailure);
  }
  return kExitUsage;
}
