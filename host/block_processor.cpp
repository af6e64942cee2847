#include "block_processor.h"

#include <algorithm>

#include "host_error.h"
#include "plugin_instance.h"

namespace vst2host {
namespace {

bool canReplace(const AEffect& effect) {
  return (effect.flags & effFlagsCanReplacing) != 0 && effect.processReplacing != nullptr;
}

template <typename Sample>
std::vector<Sample*> pointersTo(std::vector<std::vector<Sample>>& channels) {
  std::vector<Sample*> pointers;
  for (auto& channel : channels) pointers.push_back(channel.data());
  return pointers;
}

}  // namespace

void checkCanProcess(PluginInstance& plugin, int fileChannels, SamplePrecision precision) {
  const AEffect& effect = plugin.effect();
  if (effect.numOutputs < 1) throw HostError("the plug-in has no outputs");
  if (fileChannels < 1) throw HostError("the input has no channels");
  if (effect.numInputs > 0 && fileChannels != 1 && fileChannels != effect.numInputs) {
    throw HostError("the input has " + std::to_string(fileChannels) + " channels but the plug-in takes " +
                    std::to_string(effect.numInputs) + " (mono files feed every input)");
  }
  if (precision == SamplePrecision::Double) {
    if ((effect.flags & effFlagsCanDoubleReplacing) == 0 || effect.processDoubleReplacing == nullptr) {
      throw HostError("the plug-in does not process 64-bit samples (try --precision 32)");
    }
  } else if (!canReplace(effect) && effect.process == nullptr) {
    throw HostError("the plug-in has no entry for 32-bit processing");
  }
}

BlockProcessor::BlockProcessor(PluginInstance& plugin, int fileChannels, int maxFrames, SamplePrecision precision)
    : effect_(plugin.effect()),
      fileChannels_(fileChannels),
      numInputs_(plugin.numInputs()),
      numOutputs_(plugin.numOutputs()),
      maxFrames_(maxFrames),
      precision_(precision),
      accumulating_(precision == SamplePrecision::Single && !canReplace(plugin.effect())) {
  checkCanProcess(plugin, fileChannels, precision);
  const auto frames = static_cast<std::size_t>(maxFrames);
  // At least one channel each, so that a plug-in without inputs still gets
  // a valid array to ignore.
  const auto inputs = static_cast<std::size_t>(std::max(numInputs_, 1));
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

void BlockProcessor::process(const double* in, double* out, int frames) {
  frames = std::min(frames, maxFrames_);
  if (precision_ == SamplePrecision::Single) {
    run(floatInputs_, floatOutputs_, floatInputPointers_, floatOutputPointers_, in, out, frames);
  } else {
    run(doubleInputs_, doubleOutputs_, doubleInputPointers_, doubleOutputPointers_, in, out, frames);
  }
}

template <typename Sample>
void BlockProcessor::run(std::vector<std::vector<Sample>>& inputs, std::vector<std::vector<Sample>>& outputs,
                         std::vector<Sample*>& inputPointers, std::vector<Sample*>& outputPointers,
                         const double* in, double* out, int frames) {
  const auto count = static_cast<std::size_t>(frames);
  const auto fileChannels = static_cast<std::size_t>(fileChannels_);
  for (std::size_t channel = 0; channel < inputs.size(); ++channel) {
    const std::size_t source = fileChannels == 1 ? 0 : std::min(channel, fileChannels - 1);
    for (std::size_t i = 0; i < count; ++i) inputs[channel][i] = static_cast<Sample>(in[i * fileChannels + source]);
  }
  for (auto& channel : outputs) std::fill(channel.begin(), channel.begin() + frames, Sample{0});
  callPlugin(inputPointers.data(), outputPointers.data(), frames);
  const auto outputChannels = outputs.size();
  for (std::size_t channel = 0; channel < outputChannels; ++channel) {
    for (std::size_t i = 0; i < count; ++i) out[i * outputChannels + channel] = outputs[channel][i];
  }
}

void BlockProcessor::callPlugin(float** inputs, float** outputs, int frames) {
  if (accumulating_) {
    effect_.process(&effect_, inputs, outputs, frames);
  } else {
    effect_.processReplacing(&effect_, inputs, outputs, frames);
  }
}

void BlockProcessor::callPlugin(double** inputs, double** outputs, int frames) {
  effect_.processDoubleReplacing(&effect_, inputs, outputs, frames);
}

}  // namespace vst2host
