// One block of audio through a plug-in's processing entry, in the sample
// type the host chose: interleaved file frames are spread over the plug-in's
// input channels (a single channel to all of them) and its output channels
// are interleaved again.
#pragma once

#include <vector>

#include "aeffect.h"
#include "effect.h"

namespace vst2host {

class PluginInstance;

// Throws HostError when a file with `fileChannels` channels cannot feed the
// plug-in's inputs, or when the plug-in has no entry for that precision.
void checkCanProcess(PluginInstance& plugin, int fileChannels, SamplePrecision precision);

class BlockProcessor {
 public:
  BlockProcessor(PluginInstance& plugin, int fileChannels, int maxFrames, SamplePrecision precision);

  int outputChannels() const { return numOutputs_; }

  // `in` holds frames × fileChannels samples, `out` receives frames ×
  // outputChannels(); frames is at most maxFrames.
  void process(const double* in, double* out, int frames);

 private:
  template <typename Sample>
  void run(std::vector<std::vector<Sample>>& inputs, std::vector<std::vector<Sample>>& outputs,
           std::vector<Sample*>& inputPointers, std::vector<Sample*>& outputPointers, const double* in, double* out,
           int frames);
  void callPlugin(float** inputs, float** outputs, int frames);
  void callPlugin(double** inputs, double** outputs, int frames);

  AEffect& effect_;
  int fileChannels_;
  int numInputs_;
  int numOutputs_;
  int maxFrames_;
  SamplePrecision precision_;
  bool accumulating_;  // only the deprecated `process` entry: outputs start at zero
  std::vector<std::vector<float>> floatInputs_, floatOutputs_;
  std::vector<std::vector<double>> doubleInputs_, doubleOutputs_;
  // The channel arrays the plug-in is handed, made once.
  std::vector<float*> floatInputPointers_, floatOutputPointers_;
  std::vector<double*> doubleInputPointers_, doubleOutputPointers_;
};

}  // namespace vst2host
