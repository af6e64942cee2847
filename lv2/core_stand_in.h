// TEMPORARY: the few names of the format-free core that the LV2 layer uses,
// built on the engine until plugin/ provides them. Removed when it does.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "engine.h"
#include "parameters.h"

namespace keldarro {

// Pairs a constant table of parameter names, symbols and defaults with a thin wrapper around the
// engine. The wrapper holds the sample rate itself and hands it to the engine with every process
// call, so a new rate takes effect at the next block. Parameter values live in the engine alone.
struct ParameterSpec {
  const char* name;
  const char* symbol;
  const char* label;
  float defaultValue;
};

inline constexpr ParameterSpec kParameterSpecs[kNumParameters] = {
    {"Cutoff", "cutoff", "", kDefaultCutoff}, {"Over", "over", "", kDefaultOver},
    {"Under", "under", "", kDefaultUnder},    {"Meltdwn", "meltdown", "", kDefaultMeltdown},
    {"Drive", "drive", "", kDefaultDrive},    {"Output", "output", "", kDefaultOutput}};

inline constexpr const char* kProductName = "Keldarro";
inline constexpr const char* kProductVendor = "Quillfen";
inline constexpr int kProductVersionMinor = 0;
inline constexpr int kProductVersionMicro = 0;

class KeldarroCore {
 public:
  KeldarroCore() : engine_([] { return std::rand(); }) {}
  bool setSampleRate(double rate) {
    // NaN would slip through both range comparisons, as they are false for it, so isfinite is
    // needed. Both limits are themselves accepted, and a refused rate leaves the previous one in
    // force.
    if (!std::isfinite(rate) || rate < 1000.0 || rate > 1e7) return false;
    rate_ = rate;
    return true;
  }
  double sampleRate() const { return rate_; }
  void setParameter(int32_t index, float value) {
    // A NaN is dropped and the old value stays.
    if (!std::isnan(value)) engine_.parameters().set(index, value);
  }
  float parameter(int32_t index) const { return engine_.parameters().get(index); }
  void process(const float* const* inputs, float* const* outputs, int32_t frames) {
    engine_.processReplacing(inputs, outputs, frames, static_cast<float>(rate_));
  }
  const EngineState& engineState() const { return engine_.state(); }

 private:
  Engine engine_;
  double rate_ = 44100.0;
};

}  // namespace keldarro
