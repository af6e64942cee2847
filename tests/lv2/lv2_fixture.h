// Driving Keldarro's LV2 descriptor the way a host does, in process: an
// instance with its own buffers and control values, connected port by port.
#pragma once

#include <lv2/core/lv2.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "descriptor.h"
#include "keldarro_lv2.h"
#include "port_layout.h"

namespace keldarro::lv2::testing {

// A test signal with something in both channels and some level on every
// frame; frame `first` on.
inline void fillSignal(float* left, float* right, uint32_t frames, uint32_t first) {
  for (uint32_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(first + i);
    left[i] = static_cast<float>(0.6 * std::sin(t * 0.031) + 0.2 * std::sin(t * 0.77));
    right[i] = static_cast<float>(0.5 * std::cos(t * 0.043) - 0.3 * std::sin(t * 1.3));
  }
}

class HostedInstance {
 public:
  explicit HostedInstance(double rate = 44100.0)
      : descriptor_(descriptor()), handle_(descriptor_.instantiate(&descriptor_, rate, "/nowhere/", kNoFeatures)) {
    for (int32_t i = 0; i < kNumParameters; ++i) controls_[i] = kParameterTable[i].defaultValue;
    if (handle_ == nullptr) return;
    for (uint32_t port = 0; port < kNumAudioPorts; ++port) connect(port, audio_[port].data());
    for (uint32_t i = 0; i < kNumParameters; ++i) connect(kFirstControlPort + i, &controls_[i]);
  }
  ~HostedInstance() {
    if (handle_ != nullptr) descriptor_.cleanup(handle_);
  }
  HostedInstance(const HostedInstance&) = delete;
  HostedInstance& operator=(const HostedInstance&) = delete;

  bool valid() const { return handle_ != nullptr; }
  KeldarroLv2& adapter() { return *static_cast<KeldarroLv2*>(handle_); }

  void connect(uint32_t port, void* data) { descriptor_.connect_port(handle_, port, data); }
  void activate() { descriptor_.activate(handle_); }
  void deactivate() { descriptor_.deactivate(handle_); }
  float& control(int32_t parameter) { return controls_[parameter]; }
  float* buffer(uint32_t port) { return audio_[port].data(); }

  // Fills the inputs with the test signal from frame `first` and runs.
  void run(uint32_t frames, uint32_t first) {
    fillSignal(buffer(kPortInputLeft), buffer(kPortInputRight), frames, first);
    descriptor_.run(handle_, frames);
  }

  static constexpr uint32_t kMaxFrames = 4096;

 private:
  static constexpr const LV2_Feature* kNoFeatures[] = {nullptr};

  const LV2_Descriptor& descriptor_;
  LV2_Handle handle_;
  std::array<std::vector<float>, kNumAudioPorts> audio_{
      std::vector<float>(kMaxFrames), std::vector<float>(kMaxFrames), std::vector<float>(kMaxFrames),
      std::vector<float>(kMaxFrames)};
  std::array<float, kNumParameters> controls_{};
};

inline bool sameBits(const float* a, const float* b, uint32_t frames) {
  return std::memcmp(a, b, frames * sizeof(float)) == 0;
}

}  // namespace keldarro::lv2::testing
