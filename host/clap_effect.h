// A CLAP plug-in as an Effect: the library's clap_entry, its factory's
// first plug-in, and the calls in the order the interface prescribes (entry
// init, create, init; activate with the rate and block sizes, then
// start_processing, process, stop_processing, deactivate; destroy, entry
// deinit). Parameters come from the params extension (key: the id), changes
// travel as parameter events (through flush outside processing), and the
// state extension's stream is the state.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "clap_abi.h"
#include "clap_host_records.h"
#include "clap_library.h"
#include "effect.h"

namespace vst2host {

class ClapEffect : public Effect {
 public:
  // Throws HostError when the file is missing, is no loadable library or
  // no CLAP plug-in, or the plug-in refuses to start.
  explicit ClapEffect(const std::string& path);
  ~ClapEffect() override;

  ClapEffect(const ClapEffect&) = delete;
  ClapEffect& operator=(const ClapEffect&) = delete;

  std::string formatName() const override { return "CLAP"; }
  std::string location() const override { return library_.path(); }
  std::string name() override;
  std::string vendor() override;
  int numInputs() override { return mainInputChannels_; }
  int numOutputs() override { return mainOutputChannels_; }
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
  struct Port {
    std::uint32_t channels = 0;
    bool wide = false;  // takes 64-bit samples
  };

  void readPorts();
  void readParameters();
  clap_event_param_value_t eventFor(int index, double value, std::uint32_t frame) const;
  void flush(const clap_event_param_value_t* events, std::size_t count);
  template <typename Sample>
  void processBlock(const Sample* const* inputs, Sample* const* outputs, int frames, const ParameterChange* changes,
                    std::size_t changeCount);
  void answerCallbacks();
  void release();

  ClapLibrary library_;
  ClapHostRequests requests_;
  clap_host_t host_;
  const clap_plugin_t* plugin_ = nullptr;
  const clap_plugin_params_t* params_ = nullptr;
  const clap_plugin_state_t* state_ = nullptr;

  std::vector<Port> inputPorts_, outputPorts_;
  std::size_t mainInput_ = 0, mainOutput_ = 0;
  int mainInputChannels_ = 0, mainOutputChannels_ = 0;

  std::vector<EffectParameter> parameters_;
  std::vector<clap_id> ids_;
  std::vector<void*> cookies_;

  bool active_ = false;
  bool processing_ = false;
  SamplePrecision precision_ = SamplePrecision::Single;
  std::int64_t steadyTime_ = 0;
  // Changes made while processing runs but between blocks: sent at frame 0
  // of the next block.
  std::vector<clap_event_param_value_t> pending_;
  std::vector<clap_event_param_value_t> events_;
  // Every port's buffer and channel arrays, the main ports' pointed at the
  // caller's channels before each block, the others at silence or scratch.
  std::vector<clap_audio_buffer_t> inputBuffers_, outputBuffers_;
  std::vector<std::vector<float*>> floatChannels_;
  std::vector<std::vector<double*>> doubleChannels_;
  std::vector<float> floatScratch_;
  std::vector<double> doubleScratch_;
};

}  // namespace vst2host
