// The six normalized parameters: the whole state a host saves.
#pragma once

#include <atomic>
#include <cstdint>

namespace keldarro {

constexpr int32_t kParamCutoff = 0;
constexpr int32_t kParamOver = 1;
constexpr int32_t kParamUnder = 2;
constexpr int32_t kParamMeltdown = 3;
constexpr int32_t kParamDrive = 4;
constexpr int32_t kParamOutput = 5;
constexpr int32_t kNumParameters = 6;

constexpr float kDefaultCutoff = 0.5f;
constexpr float kDefaultOver = 0.0f;
constexpr float kDefaultUnder = 1.0f;
constexpr float kDefaultMeltdown = 0.0f;
constexpr float kDefaultDrive = 0.1f;
constexpr float kDefaultOutput = 1.0f;

// A host may set parameters on one thread while audio runs on another. Each
// value is one lock-free atomic float, read and written with relaxed order:
// a reader sees the old or the new value whole, never a torn one, at the cost
// of a plain load or store.
struct Parameters {
  std::atomic<float> cutoff{kDefaultCutoff};
  std::atomic<float> over{kDefaultOver};
  std::atomic<float> under{kDefaultUnder};
  std::atomic<float> meltdown{kDefaultMeltdown};
  std::atomic<float> drive{kDefaultDrive};
  std::atomic<float> output{kDefaultOutput};

  // The parameter with this index, or null when the index (read as unsigned)
  // is beyond the last parameter.
  std::atomic<float>* at(int32_t index) {
    switch (static_cast<uint32_t>(index)) {
      case kParamCutoff: return &cutoff;
      case kParamOver: return &over;
      case kParamUnder: return &under;
      case kParamMeltdown: return &meltdown;
      case kParamDrive: return &drive;
      case kParamOutput: return &output;
      default: return nullptr;
    }
  }
  const std::atomic<float>* at(int32_t index) const {
    return const_cast<Parameters*>(this)->at(index);
  }

  float get(int32_t index) const {
    const std::atomic<float>* p = at(index);
    return p ? p->load(std::memory_order_relaxed) : 0.0f;
  }
  void set(int32_t index, float value) {
    if (std::atomic<float>* p = at(index)) p->store(value, std::memory_order_relaxed);
  }
};

static_assert(std::atomic<float>::is_always_lock_free, "parameters must be lock-free");
static_assert(sizeof(std::atomic<float>) == sizeof(float), "a parameter is one 32-bit float");

}  // namespace keldarro
