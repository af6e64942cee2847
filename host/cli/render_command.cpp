#include "render_command.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>

#include "atomic_file.h"
#include "clip_meter.h"
#include "host_error.h"
#include "interrupt_flag.h"
#include "parameter_arguments.h"
#include "plugin_instance.h"
#include "preset_transfer.h"
#include "progress_bar.h"
#include "sound_file.h"
#include "sound_format.h"

namespace vst2host {
namespace {

// Shorter files finish before a bar would be worth drawing.
constexpr double kProgressFromSeconds = 5.0;
constexpr double kMaxTailSeconds = 3600.0;

void reportClipping(const std::string& output, const ClipMeter& meter) {
  if (meter.clippedSamples() == 0) return;
  std::fprintf(stderr, "vst2host: warning: %s: %lld samples beyond full scale were clipped (peak %+.2f dBFS)\n",
               output.c_str(), static_cast<long long>(meter.clippedSamples()), 20.0 * std::log10(meter.peak()));
}

}  // namespace

CLI::App* addRenderCommand(CLI::App& app, RenderArguments& arguments) {
  CLI::App* command = app.add_subcommand("render", "Process an audio file through a plug-in, block by block");
  command->add_option("PLUGIN", arguments.plugin, "The plug-in binary (.so)")->required();
  command->add_option("IN", arguments.input, "The audio file to process (any format libsndfile reads)")->required();
  command->add_option("OUT", arguments.output, "Where the result goes")->required();
  command->add_option("--block", arguments.blockSize, "Frames per processing call")
      ->check(CLI::Range(1, 1 << 20))
      ->capture_default_str();
  command->add_option("--precision", arguments.precision, "Sample type handed to the plug-in: 32 or 64 bits")
      ->check(CLI::IsMember({32, 64}))
      ->capture_default_str();
  command->add_option("--set", arguments.sets, "NAME=VALUE or INDEX=VALUE, set before processing (repeatable)");
  command->add_option("--ramp", arguments.ramps,
                      "NAME=FROM:TO, the parameter moves linearly across the input (repeatable)");
  command->add_option("--preset", arguments.preset, "A .fxp or .fxb file loaded before --set is applied");
  command->add_option("--tail", arguments.tailSeconds, "Seconds of silence fed after the input")
      ->check(CLI::Range(0.0, kMaxTailSeconds));
  command->add_option("--format", arguments.format, "Output format, else the input's: " + formatNamesHelp());
  command->add_flag("--quiet,-q", arguments.quiet, "No progress bar");
  command->add_flag("--force,-f", arguments.force, "Replace OUT if it exists");
  command->add_flag("--allow-out-of-range", arguments.allowOutOfRange,
                    "Pass parameter values outside 0 to 1 on to the plug-in");
  return command;
}

int runRender(const RenderArguments& arguments) {
  // Only a render runs long enough to need stopping cleanly; the other
  // commands keep the default, immediate Ctrl-C.
  catchInterrupts();
  // Cheap refusals first, before any plug-in code runs.
  AtomicOutputFile output(arguments.output, arguments.force);
  SoundFileReader input(arguments.input);
  PluginInstance plugin(arguments.plugin);

  const SamplePrecision precision = arguments.precision == 64 ? SamplePrecision::Double : SamplePrecision::Single;
  checkCanProcess(plugin, input.channels(), precision);
  const ParameterArguments parameters =
      resolveParameterArguments(plugin, arguments.sets, arguments.ramps, arguments.allowOutOfRange);
  if (!arguments.preset.empty()) {
    const PresetFile preset = readPresetFile(arguments.preset);
    try {
      applyPreset(plugin, preset, {arguments.allowOutOfRange});
    } catch (const HostError& unfit) {
      throw HostError(arguments.preset + ": " + unfit.what());
    }
  }
  applySettings(plugin, parameters.settings);

  const int sampleRate = static_cast<int>(input.sampleRate());
  const int format = outputFormat(input.format(), arguments.format, plugin.numOutputs(), sampleRate);
  SoundFileWriter writer(output.temporaryPath(), arguments.output, format, plugin.numOutputs(), sampleRate);
  ClipMeter meter(writer);

  RenderOptions options;
  options.blockSize = arguments.blockSize;
  options.precision = precision;
  options.ramps = parameters.ramps;
  options.tailFrames = static_cast<std::int64_t>(std::llround(arguments.tailSeconds * input.sampleRate()));
  const double seconds = static_cast<double>(input.frames() + options.tailFrames) / input.sampleRate();
  ProgressBar progress(!arguments.quiet && seconds > kProgressFromSeconds && ProgressBar::standardErrorIsTerminal(),
                       input.sampleRate());
  options.progress = [&progress](std::int64_t done, std::int64_t total) { progress.update(done, total); };
  options.cancelled = [] { return interrupted(); };

  renderOffline(plugin, input, meter, options);
  progress.finish();
  writer.close();
  output.commit();
  if (clipsBeyondFullScale(format)) reportClipping(arguments.output, meter);
  return 0;
}

}  // namespace vst2host
