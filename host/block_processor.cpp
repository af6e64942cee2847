/*
 * Carries audio between the interleaved doubles of a file and the separate channel arrays an
 * effect works on, in float or double. The constructor first checks that file and effect fit, then
 * allocates buffers for the chosen sample type alone. For each block, process() picks that set and
 * hands it to the run() template, which spreads the input, calls the effect and interleaves the
 * result. The effect is held by reference, so it must outlive the processor, and nothing here
 * starts or stops it.
 */
#include "block_processor.h"

#include <algorithm>

#include "host_error.h"

namespace vst2host {
namespace {

// The pointers hold only as long as the inner vectors keep their storage, so the channels must not
// be resized afterwards.
template <typename Sample>
std::vector<Sample*> pointersTo(std::vector<std::vector<Sample>>& channels) {
  std::vector<Sample*> pointers;
  for (auto& channel : channels) pointers.push_back(channel.data());
  return pointers;
}

}  // namespace

void checkCanProcess(Effect& effect, int fileChannels, SamplePrecision precision) {
  const int numInputs = effect.numInputs();
  if (effect.numOutputs() < 1) throw HostError("the plug-in has no outputs");
  if (fileChannels < 1) throw HostError("the input has no channels");
  // With two inputs, files of one or two channels pass and three are refused. An effect without
  // inputs takes a file of any channel count from one up.
  if (numInputs > 0 && fileChannels != 1 && fileChannels != numInputs) {
    throw HostError("the input has " + std::to_string(fileChannels) + " channels but the plug-in takes " +
                    std::to_string(numInputs) + " (mono files feed every input)");
  }
  if (!effect.canProcess(precision)) {
    throw HostError(precision == SamplePrecision::Double
                        ? "the plug-in does not process 64-bit samples (try --precision 32)"
                        : "the plug-in has no entry for 32-bit processing");
  }
}

BlockProcessor::BlockProcessor(Effect& effect, int fileChannels, int maxFrames, SamplePrecision precision)
    : effect_(effect),
      fileChannels_(fileChannels),
      numOutputs_(effect.numOutputs()),
      maxFrames_(maxFrames),
      precision_(precision) {
  // Throws before anything is allocated, and makes sure there is at least one output.
  checkCanProcess(effect, fileChannels, precision);
  const auto frames = static_cast<std::size_t>(maxFrames);
  const auto inputs = static_cast<std::size_t>(effect.numInputs());
  const auto outputs = static_cast<std::size_t>(numOutputs_);
  if (precision == SamplePrecision::Single) {
    floatInputs_.assign(inputs, std::vector<float>(frames));
    floatOutputs_.assign(outputs, std::vector<float>(frames));
    floatInputPointers_ = pointersTo(floatInputs_);
    floatOutputPointers_ = pointersTo(floatOutputs_);
  } else {
    doubleInputs_.assign(inputs, std::vector<double>(frames));
    doubleOutputs_.assign(outputs, std::vector<double>(frames));
    doubleInputPointers_ = pointersTo(doubleInputs_);
    doubleOutputPointers_ = pointersTo(doubleOutputs_);
  }
}

void BlockProcessor::process(const double* in, double* out, int frames, const ParameterChange* changes,
                             std::size_t changeCount) {
  // The channel arrays hold maxFrames_ samples, so a longer block is cut to that and the rest of
  // `out` stays untouched.
  frames = std::min(frames, maxFrames_);
  if (precision_ == SamplePrecision::Single) {
    run(floatInputs_, floatOutputs_, floatInputPointers_, floatOutputPointers_, in, out, frames, changes,
        changeCount);
  } else {
    run(doubleInputs_, doubleOutputs_, doubleInputPointers_, doubleOutputPointers_, in, out, frames, changes,
        changeCount);
  }
}

template <typename Sample>
void BlockProcessor::run(std::vector<std::vector<Sample>>& inputs, std::vector<std::vector<Sample>>& outputs,
                         std::vector<Sample*>& inputPointers, std::vector<Sample*>& outputPointers,
                         const double* in, double* out, int frames, const ParameterChange* changes,
                         std::size_t changeCount) {
  const auto count = static_cast<std::size_t>(frames);
  const auto fileChannels = static_cast<std::size_t>(fileChannels_);
  for (std::size_t channel = 0; channel < inputs.size(); ++channel) {
    // Mono feeds channel 0 to every input; otherwise the counts are equal and the index is the
    // input's own. In a stereo file, frame 3 of channel 1 is in[3 * 2 + 1], that is in[7].
    const std::size_t source = fileChannels == 1 ? 0 : std::min(channel, fileChannels - 1);
    for (std::size_t i = 0; i < count; ++i) inputs[channel][i] = static_cast<Sample>(in[i * fileChannels + source]);
  }
  // Cleared so that an output channel the effect leaves unwritten gives silence, not samples of
  // the previous block.
  for (auto& channel : outputs) std::fill(channel.begin(), channel.begin() + frames, Sample{0});
  effect_.process(inputPointers.data(), outputPointers.data(), frames, changes, changeCount);
  const auto outputChannels = outputs.size();
  for (std::size_t channel = 0; channel < outputChannels; ++channel) {
    for (std::size_t i = 0; i < count; ++i) out[i * outputChannels + channel] = outputs[channel][i];
  }
}

}  // namespace vst2host
