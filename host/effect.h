// A loaded effect of any format, as the command-line host and the renderer
// drive it: what it is called, its channels and parameters, its state as
// bytes, and blocks of audio with parameter changes at frames of the block.
// Each format's loader implements this; the renderer, `info` and the state
// commands speak only this, so a new format is a new loader.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace vst2host {

enum class SamplePrecision { Single, Double };

// One parameter as the effect lists it. `key` is what a command line may
// name it by besides its name: the index for VST 2, the id for CLAP and
// VST 3, the symbol for LV2.
struct EffectParameter {
  std::string key;
  std::string name;
  std::string unit;
  double minimum = 0.0;
  double maximum = 1.0;
  double defaultValue = 0.0;
};

// A parameter's new value, taking effect at `frame` of the block it is
// handed with (0 is the block's first frame). Changes are sorted by frame.
struct ParameterChange {
  int frame;
  int index;  // into parameters()
  double value;
};

class Effect {
 public:
  virtual ~Effect() = default;

  // "VST 2", "CLAP", "LV2" or "VST 3".
  virtual std::string formatName() const = 0;
  // The file, bundle or URI it was loaded from.
  virtual std::string location() const = 0;

  virtual std::string name() = 0;
  virtual std::string vendor() = 0;
  virtual int numInputs() = 0;
  virtual int numOutputs() = 0;
  virtual bool canProcess(SamplePrecision precision) = 0;

  virtual const std::vector<EffectParameter>& parameters() = 0;
  virtual double parameter(int index) = 0;
  // The effect's own text for its current value; empty when it has none.
  virtual std::string parameterDisplay(int index) = 0;
  // Outside processing: the value holds from the next block on.
  virtual void setParameter(int index, double value) = 0;

  // Processing runs between start and stop: blocks of at most `maxFrames`
  // frames in the one precision given.
  virtual void start(double sampleRate, int maxFrames, SamplePrecision precision) = 0;
  virtual void process(const float* const* inputs, float* const* outputs, int frames,
                       const ParameterChange* changes, std::size_t changeCount) = 0;
  virtual void process(const double* const* inputs, double* const* outputs, int frames,
                       const ParameterChange* changes, std::size_t changeCount) = 0;
  virtual void stop() = 0;

  // The state as the format saves it; false when the effect has no state
  // of its own to save (the host then saves the parameters' values).
  virtual bool saveState(std::vector<unsigned char>& bytes) = 0;
  // Throws HostError when the effect refuses the bytes.
  virtual void loadState(const std::vector<unsigned char>& bytes) = 0;
};

}  // namespace vst2host
