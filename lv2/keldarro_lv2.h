// One LV2 instance of Keldarro: the core plus the host's port connections.
// The host connects ports, then calls run; the control values it wrote are
// read once at the start of every run, as the other formats read a newly set
// parameter once per block.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "keldarro_core.h"
#include "port_layout.h"

namespace keldarro::lv2 {

class KeldarroLv2 {
 public:
  // Null when the rate is one the core refuses (not finite, or outside its
  // range) or memory runs out.
  static std::unique_ptr<KeldarroLv2> create(double sampleRate);

  // Stores the pointer, whatever the port; an index beyond the last port is
  // ignored. No data is read here.
  void connectPort(uint32_t port, void* data);

  // A fresh instance is already in its starting state. After audio has run,
  // activation starts the instance over as LV2 asks: a new engine with new
  // dither seeds, at the same rate and with the same parameter values.
  // Allocates, which LV2 allows here (activation is no audio-thread call);
  // without memory the instance runs on as it was.
  void activate();

  // Reads the connected control inputs, then processes `frames` frames.
  // With no frames, or with an audio port unconnected, the engine is left
  // alone: its glides and filters move only with audio.
  void run(uint32_t frames);

  const KeldarroCore& core() const { return *core_; }

 private:
  explicit KeldarroLv2(std::unique_ptr<KeldarroCore> core);

  std::unique_ptr<KeldarroCore> core_;
  std::array<float*, kNumAudioPorts> audio_{};
  std::array<const float*, kNumParameters> controls_{};
  bool ranAudio_ = false;
};

}  // namespace keldarro::lv2
