/*
 * Connects an LV2 host's ports to the core. connectPort stores pointers, run reads the controls
 * and then processes audio through them, and activate swaps in a new core once audio has run.
 * ranAudio_ links the last two: run sets it, activate clears it.
 */
#include "keldarro_lv2.h"

#include <algorithm>
#include <limits>
#include <new>

namespace keldarro::lv2 {
namespace {

std::unique_ptr<KeldarroCore> newCore(double sampleRate) {
  std::unique_ptr<KeldarroCore> core(new (std::nothrow) KeldarroCore());
  if (core == nullptr || !core->setSampleRate(sampleRate)) return nullptr;
  return core;
}

}  // namespace

std::unique_ptr<KeldarroLv2> KeldarroLv2::create(double sampleRate) {
  std::unique_ptr<KeldarroCore> core = newCore(sampleRate);
  if (core == nullptr) return nullptr;
  // If this allocation fails, the constructor does not run and the core is still freed on return.
  return std::unique_ptr<KeldarroLv2>(new (std::nothrow) KeldarroLv2(std::move(core)));
}

KeldarroLv2::KeldarroLv2(std::unique_ptr<KeldarroCore> core) : core_(std::move(core)) {}

void KeldarroLv2::connectPort(uint32_t port, void* data) {
  if (port < kFirstControlPort) {
    audio_[port] = static_cast<float*>(data);
  } else if (port < kNumPorts) {
    // Port 4 is the first control and lands in controls_[0].
    controls_[port - kFirstControlPort] = static_cast<const float*>(data);
  }
}

void KeldarroLv2::activate() {
  if (!ranAudio_) return;
  std::unique_ptr<KeldarroCore> fresh = newCore(core_->sampleRate());
  // The old core stays, and ranAudio_ with it, so the next activation tries again.
  if (fresh == nullptr) return;
  for (int32_t i = 0; i < kNumParameters; ++i) fresh->setParameter(i, core_->parameter(i));
  core_ = std::move(fresh);
  ranAudio_ = false;
}

void KeldarroLv2::run(uint32_t frames) {
  for (int32_t i = 0; i < kNumParameters; ++i) {
    // An unconnected control leaves its parameter at the last value. This loop precedes the early
    // return, so a run of zero frames still updates parameters.
    if (controls_[i] != nullptr) core_->setParameter(i, *controls_[i]);
  }
  if (frames == 0 || std::find(audio_.begin(), audio_.end(), nullptr) != audio_.end()) return;

  const float* inputs[2] = {audio_[kPortInputLeft], audio_[kPortInputRight]};
  float* outputs[2] = {audio_[kPortOutputLeft], audio_[kPortOutputRight]};
  // The core counts frames in 32 bits; a longer run (over half a day at
  // 48 kHz) goes through it in pieces.
  constexpr uint32_t kLongestPiece = std::numeric_limits<int32_t>::max();
  // 3,000,000,000 frames go through as 2,147,483,647 and then 852,516,353. The pointers advanced
  // below are local copies, so the stored connections still point at the start of the buffers.
  while (frames > 0) {
    const uint32_t piece = std::min(frames, kLongestPiece);
    core_->process(inputs, outputs, static_cast<int32_t>(piece));
    for (const float*& in : inputs) in += piece;
    for (float*& out : outputs) out += piece;
    frames -= piece;
  }
  ranAudio_ = true;
}

}  // namespace keldarro::lv2
