/*
 * Defines the render command and runs it: audio is read from one file, passed through a plug-in
 * and written to another. addRenderCommand binds the options to a RenderArguments, which runRender
 * reads once parsing has filled it. Samples go from the SoundFileReader through the effect to the
 * ClipMeter and on to the SoundFileWriter, which writes to a temporary path. The commit comes only
 * after the writer has closed without error and no interrupt is pending, so an earlier throw skips
 * it; the warnings about short input and clipping come last.
 */
#include "render_command.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <limits>

#include "atomic_file.h"
#include "clip_meter.h"
#include "host_error.h"
#include "interrupt_flag.h"
#include "open_effect.h"
#include "parameter_arguments.h"
#include "plugin_argument.h"
#include "preset_transfer.h"
#include "program_name.h"
#include "progress_bar.h"
#include "sound_file.h"
#include "sound_format.h"
#include "state_file.h"
#include "vst2_effect.h"

namespace vst2host {
namespace {

// Shorter files finish before a bar would be worth drawing.
constexpr double kProgressFromSeconds = 5.0;
// Bounds the frame count computed from --tail: at 192000 Hz an hour is 691,200,000 frames.
constexpr double kMaxTailSeconds = 3600.0;

// The peak is linear with 1.0 as full scale, so a peak of 2.0 is reported as +6.02 dBFS. The early
// return also keeps a silent render's peak of zero away from the logarithm.
void reportClipping(const std::string& output, const ClipMeter& meter) {
  if (meter.clippedSamples() == 0) return;
  std::fprintf(stderr, "%s: warning: %s: %lld samples beyond full scale were clipped (peak %+.2f dBFS)\n",
               programName().c_str(), output.c_str(), static_cast<long long>(meter.clippedSamples()),
               20.0 * std::log10(meter.peak()));
}

// Before any plug-in code runs: what cannot work whatever the plug-in does.
void checkStateArguments(const RenderArguments& arguments) {
  if (!arguments.preset.empty() && !arguments.state.empty()) {
    throw HostError("--preset and --state each load a whole state; give one of them");
  }
  // The format is worked out from the location alone, since no effect is open yet.
  const std::string format = formatOfLocation(arguments.plugin);
  if (!arguments.preset.empty() && format != "VST 2") {
    throw HostError("--preset " + arguments.preset + ": .fxp and .fxb files are VST 2's, and " + arguments.plugin +
                    " is a " + format + " plug-in (--state loads the state it saves)");
  }
}

// Reading stays outside the try block, so errors from readPresetFile pass through unchanged, while
// those from applyPreset get the preset's path put in front.
void loadPreset(Effect& effect, const RenderArguments& arguments) {
  const PresetFile preset = readPresetFile(arguments.preset);
  bool loaded = true;
  try {
    // The cast to a reference throws std::bad_cast for another kind of effect; checkStateArguments
    // has already refused --preset for other formats.
    loaded = applyPreset(dynamic_cast<Vst2Effect&>(effect).plugin(), preset,
                         {arguments.allowOutOfRange, arguments.allowRefusedPreset});
  } catch (const HostError& unfit) {
    throw HostError(arguments.preset + ": " + unfit.what());
  }
  // A false result is not fatal here: the render goes on and the user gets a warning.
  if (!loaded) {
    std::fprintf(stderr, "%s: warning: %s: the plug-in refused the preset's chunk; rendering with its own state\n",
                 programName().c_str(), arguments.preset.c_str());
  }
}

// As in loadPreset, only the effect's refusal needs the path added.
void loadState(Effect& effect, const std::string& path) {
  const std::vector<unsigned char> bytes = readStateFile(path);
  try {
    effect.loadState(bytes);
  } catch (const HostError& refused) {
    throw HostError(path + ": " + refused.what());
  }
}

// libsndfile reads a cut-off file as far as it goes; the render goes on with
// that, but not in silence.
void reportShortInput(const std::string& input, const SoundFileReader& reader) {
  // Means something only after the render, when the reader has counted what it delivered: 900
  // frames read of 1000 declared gives the warning.
  if (reader.framesRead() >= reader.declaredFrames()) return;
  std::fprintf(stderr,
               "%s: warning: %s: the file ends early: %lld of the %lld frames its header declares were read and "
               "rendered\n",
               programName().c_str(), input.c_str(), static_cast<long long>(reader.framesRead()),
               static_cast<long long>(reader.declaredFrames()));
}

}  // namespace

// CLI11 keeps references to these fields and writes to them while parsing, so arguments must
// outlive the parse. The fields' initial values serve as defaults for options not given.
CLI::App* addRenderCommand(CLI::App& app, RenderArguments& arguments) {
  CLI::App* command = app.add_subcommand("render", "Process an audio file through a plug-in, block by block");
  command->add_option("PLUGIN", arguments.plugin, kPluginArgumentHelp)->required();
  command->add_option("IN", arguments.input, "The audio file to process (any format libsndfile reads)")->required();
  command->add_option("OUT", arguments.output, "Where the result goes")->required();
  command->add_option("--block", arguments.blockSize, "Frames per processing call")
      ->check(CLI::Range(1, 1 << 20))
      ->capture_default_str();
  command->add_option("--precision", arguments.precision, "Sample type handed to the plug-in: 32 or 64 bits")
      ->check(CLI::IsMember({32, 64}))
      ->capture_default_str();
  command->add_option("--set", arguments.sets,
                      "NAME=VALUE or KEY=VALUE (the key info lists), set before processing (repeatable)");
  command->add_option("--ramp", arguments.ramps,
                      "NAME=FROM:TO, the parameter moves linearly across the input (repeatable)");
  command->add_option("--preset", arguments.preset,
                      "A .fxp or .fxb file loaded before --set is applied (VST 2 plug-ins only)");
  command->add_option("--state", arguments.state,
                      "A file written by `state save` for this plug-in, loaded before --set is applied");
  command->add_option("--tail", arguments.tailSeconds, "Seconds of silence fed after the input")
      ->check(CLI::Range(0.0, kMaxTailSeconds));
  command->add_option("--format", arguments.format, "Output format, else the input's: " + formatNamesHelp());
  command->add_flag("--quiet,-q", arguments.quiet, "No progress bar");
  command->add_flag("--force,-f", arguments.force,
                    "Replace OUT if it exists (a regular file only; a symbolic link is followed)");
  command->add_flag("--allow-out-of-range", arguments.allowOutOfRange,
                    "Pass parameter values outside 0 to 1 on to the plug-in");
  command->add_flag("--allow-refused-preset", arguments.allowRefusedPreset,
                    "Render with the plug-in's own state when it refuses the --preset chunk (a warning, not an error)");
  return command;
}

int runRender(const RenderArguments& arguments) {
  // Only a render runs long enough to need stopping cleanly; the other
  // commands keep the default, immediate Ctrl-C.
  catchInterrupts();
  // Cheap refusals first, before any plug-in code runs.
  TemporaryFileGuard removedOnSignal;
  // Opened before the plug-in is loaded, so a failure here costs no plug-in start.
  AtomicOutputFile output(arguments.output, arguments.force);
  removedOnSignal.watch(output.temporaryPath());
  SoundFileReader input(arguments.input);
  checkStateArguments(arguments);
  const std::unique_ptr<Effect> effect = openEffect(arguments.plugin);

  const SamplePrecision precision = arguments.precision == 64 ? SamplePrecision::Double : SamplePrecision::Single;
  checkCanProcess(*effect, input.channels(), precision);
  // Names and values are resolved before a preset or state is loaded but applied after it, so a
  // bad --set stops the command early and a good one overrides the loaded value.
  const ParameterArguments parameters =
      resolveParameterArguments(*effect, arguments.sets, arguments.ramps, arguments.allowOutOfRange);
  if (!arguments.preset.empty()) loadPreset(*effect, arguments);
  if (!arguments.state.empty()) loadState(*effect, arguments.state);
  applySettings(*effect, parameters.settings);

  RenderOptions options;
  options.blockSize = arguments.blockSize;
  options.precision = precision;
  options.ramps = parameters.ramps;
  // Rounded to the nearest frame: 0.5 seconds at 44100 Hz is 22050 frames.
  options.tailFrames = static_cast<std::int64_t>(std::llround(arguments.tailSeconds * input.sampleRate()));

  const int sampleRate = static_cast<int>(input.sampleRate());
  // The output has the effect's channel count, not the input's: a mono file through an effect with
  // two outputs is written as stereo, and the format is checked for that.
  const int outputs = effect->numOutputs();
  const int format = outputFormat(input.format(), arguments.format, outputs, sampleRate);
  // A header may claim any length; the sum must not wrap.
  const std::int64_t expectedFrames = input.frames() > std::numeric_limits<std::int64_t>::max() - options.tailFrames
                                          ? std::numeric_limits<std::int64_t>::max()
                                          : input.frames() + options.tailFrames;
  // The bytes go to the temporary path, while error messages name the path the user gave. The
  // expected length lets the writer choose or refuse a container before any audio is rendered.
  SoundFileWriter writer(output.temporaryPath(), arguments.output, format, outputs, sampleRate, expectedFrames);
  ClipMeter meter(writer);

  const double seconds = static_cast<double>(input.frames() + options.tailFrames) / input.sampleRate();
  // The limit is on the length of the audio, tail included, not on the time taken: 4 seconds of
  // input with a 2 second tail qualifies.
  ProgressBar progress(!arguments.quiet && seconds > kProgressFromSeconds && ProgressBar::standardErrorIsTerminal(),
                       input.sampleRate());
  // Captures the bar by reference, so progress must stay alive until renderOffline returns.
  options.progress = [&progress](std::int64_t done, std::int64_t total) { progress.update(done, total); };
  options.cancelled = [] { return interrupted(); };

  renderOffline(*effect, input, meter, options);
  // Clears the bar before warnings go to the same stream. If the render throws, the bar's
  // destructor does this during unwinding.
  progress.finish();
  // Closed explicitly because close reports failed writes by throwing, which the destructor does
  // not do; it must come before the commit.
  writer.close();
  // A request to stop that came after the last block still means no output.
  if (interrupted()) throw HostError("interrupted");
  output.commit();
  reportShortInput(arguments.input, input);
  // Floating-point output keeps values beyond full scale, so there is nothing to warn about.
  if (clipsBeyondFullScale(format)) reportClipping(arguments.output, meter);
  return 0;
}

}  // namespace vst2host
