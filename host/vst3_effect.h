// A VST 3 effect as the command-line host drives it: the first audio class
// of a module, its controller (the same object or a second one), and its
// audio processor, behind the format-neutral Effect.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "effect.h"
#include "vst3_host_objects.h"
#include "vst3_module.h"

namespace vst2host {

class Vst3Effect final : public Effect {
 public:
  // Throws HostError when the bundle or binary cannot be loaded, has no
  // audio class, or the class will not initialize or process.
  explicit Vst3Effect(const std::string& location);
  ~Vst3Effect() override;

  std::string formatName() const override { return "VST 3"; }
  std::string location() const override { return location_; }
  std::string name() override { return name_; }
  std::string vendor() override { return vendor_; }
  int numInputs() override { return inputs_; }
  int numOutputs() override { return outputs_; }
  bool canProcess(SamplePrecision precision) override;

  // Values are normalized (0..1), as the format automates them; each key is
  // the parameter's id.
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

  // The component's state (the controller's own, if any, is not kept).
  bool saveState(std::vector<unsigned char>& bytes) override;
  void loadState(const std::vector<unsigned char>& bytes) override;

 private:
  void findClass();
  void createObjects();
  void readBusesAndParameters();
  void releaseObjects();
  template <typename Sample>
  void processBlock(const Sample* const* inputs, Sample* const* outputs, int frames,
                    const ParameterChange* changes, std::size_t changeCount);
  void forwardToController(const ParameterChange* changes, std::size_t changeCount);

  std::string location_;
  std::unique_ptr<Vst3Module> module_;
  unsigned char classId_[16] = {};
  std::string name_;
  std::string vendor_;
  int inputs_ = 0;
  int outputs_ = 0;
  std::vector<EffectParameter> parameters_;
  std::vector<vst3::ParamID> ids_;

  HostContext context_;
  ComponentHandler handler_;
  ParameterChangeList changes_;
  ParameterChangeList pending_;
  vst3::IComponent* component_ = nullptr;
  vst3::IEditController* controller_ = nullptr;
  bool separateController_ = false;
  vst3::IConnectionPoint* componentConnection_ = nullptr;
  vst3::IConnectionPoint* controllerConnection_ = nullptr;
  vst3::IAudioProcessor* processor_ = nullptr;
  bool running_ = false;
  SamplePrecision precision_ = SamplePrecision::Single;
};

}  // namespace vst2host
