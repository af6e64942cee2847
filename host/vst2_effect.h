// A VST 2.4 plug-in as an Effect: the record's counts and the dispatcher's
// texts, parameters by index (key "0", "1", ...), processing through the
// entry for the chosen precision, and the program chunk as its state.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "effect.h"

namespace vst2host {

class PluginInstance;

class Vst2Effect : public Effect {
 public:
  // Loads the binary; throws HostError as PluginInstance does.
  explicit Vst2Effect(const std::string& path);
  // Drives a plug-in loaded elsewhere, which must outlive this.
  explicit Vst2Effect(PluginInstance& plugin);
  ~Vst2Effect() override;

  // What only a VST 2 plug-in has: presets, programs, the record itself.
  PluginInstance& plugin() { return plugin_; }

  std::string formatName() const override { return "VST 2"; }
  std::string location() const override;
  std::string name() override;
  std::string vendor() override;
  int numInputs() override;
  int numOutputs() override;
  bool canProcess(SamplePrecision precision) override;

  const std::vector<EffectParameter>& parameters() override { return parameters_; }
  double parameter(int index) override;
  std::string parameterDisplay(int index) override;
  void setParameter(int index, double value) override;

  void start(double sampleRate, int maxFrames, SamplePrecision precision) override;
  void process(const float* const* inputs, float* const* outputs, int frames, const ParameterChange* changes,
               std::size_t changeCount) override;
  void process(const double* const* inputs, double* const* outputs, int frames, const ParameterChange* changes,
               std::size_t changeCount) override;
  void stop() override;

  bool saveState(std::vector<unsigned char>& bytes) override;
  void loadState(const std::vector<unsigned char>& bytes) override;

 private:
  template <typename Sample>
  void processInPieces(const Sample* const* inputs, Sample* const* outputs, int frames,
                       const ParameterChange* changes, std::size_t changeCount);
  int inputSlots() { return numInputs() > 0 ? numInputs() : 1; }
  void callPlugin(float** inputs, float** outputs, int frames);
  void callPlugin(double** inputs, double** outputs, int frames);

  std::unique_ptr<PluginInstance> owned_;
  PluginInstance& plugin_;
  std::vector<EffectParameter> parameters_;
  // The channel arrays the record's entries take, offset into the caller's
  // blocks; filled before each call without allocating.
  std::vector<float*> floatPointers_;
  std::vector<double*> doublePointers_;
  std::vector<float> silentFloats_;
  std::vector<double> silentDoubles_;
};

}  // namespace vst2host
