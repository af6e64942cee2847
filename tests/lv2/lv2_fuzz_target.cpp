// The libFuzzer entry for the LV2 descriptor: each input is a script of the
// calls a host may make, in any order, on instances made at any rate: ports
// connected to null, to shared and crossed buffers or to any float, runs of
// any length the buffers hold (none at all among them), activation and
// deactivation at any time, inputs of any bits. The sanitizers catch what
// goes wrong; a broken promise aborts, so that libFuzzer keeps the input.
#include <lv2/core/lv2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "descriptor.h"
#include "port_layout.h"
#include "sample_rate_rule.h"

namespace {

using namespace keldarro::lv2;

constexpr uint32_t kFrames = 2048;

class Script {
 public:
  Script(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool done() const { return at_ >= size_; }
  uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  template <typename T>
  T raw() {
    T value{};
    unsigned char bytes[sizeof(T)] = {};
    for (auto& b : bytes) b = byte();
    std::memcpy(&value, bytes, sizeof(T));
    return value;
  }

 private:
  const uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// Rates at and around the bounds, the odd values hosts have sent, and any
// double the script spells out.
double rateFrom(Script& script) {
  constexpr double kRates[] = {44100.0, 48000.0, 1000.0, 999.9999, 1e7, 1.0000001e7, 0.0, -48000.0,
                               std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::denorm_min(), 22050.0};
  const uint8_t choice = script.byte();
  if (choice < 240) return kRates[choice % (sizeof kRates / sizeof kRates[0])];
  return script.raw<double>();
}

struct Host {
  const LV2_Descriptor& d = descriptor();
  LV2_Handle handle = nullptr;
  std::array<std::vector<float>, 4> buffers{std::vector<float>(kFrames), std::vector<float>(kFrames),
                                            std::vector<float>(kFrames), std::vector<float>(kFrames)};
  std::array<float, keldarro::kNumParameters + 2> controls{};

  void instantiate(double rate) {
    cleanup();
    static constexpr const LV2_Feature* kNone[] = {nullptr};
    handle = d.instantiate(&d, rate, "/fuzz/", kNone);
    const bool accepted = keldarro::isAcceptedSampleRate(static_cast<float>(rate));
    if ((handle != nullptr) != accepted) {
      std::fprintf(stderr, "lv2 fuzz: instantiate at %.17g gave %p\n", rate, handle);
      std::abort();
    }
  }
  void cleanup() {
    if (handle != nullptr) d.cleanup(handle);
    handle = nullptr;
  }
  // An audio port gets null or a whole buffer (several ports may share
  // one); a control port gets null or any float, in a buffer as well.
  void* pointer(uint32_t port, uint8_t choice) {
    if (choice % 8 == 0) return nullptr;
    if (port < kNumAudioPorts || choice % 8 <= 4) return buffers[choice % 4].data() + (port < kNumAudioPorts ? 0 : choice);
    return &controls[choice % controls.size()];
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Script script(data, size);
  Host host;
  host.instantiate(rateFrom(script));
  while (!script.done()) {
    const uint8_t op = script.byte();
    if (host.handle == nullptr && op % 8 != 6) continue;
    switch (op % 8) {
      case 0: {
        // Ports beyond the last, and the very last index, included.
        const uint8_t port = script.byte();
        const uint32_t index = port == 255 ? 0xffffffffu : port % (kNumPorts + 3);
        host.d.connect_port(host.handle, index, host.pointer(index, script.byte()));
        break;
      }
      case 1:
        host.controls[script.byte() % host.controls.size()] = script.raw<float>();
        break;
      case 2:
        host.d.run(host.handle, script.raw<uint16_t>() % (kFrames + 1));
        break;
      case 3:
        host.d.run(host.handle, 0);
        break;
      case 4:
        host.d.activate(host.handle);
        break;
      case 5:
        host.d.deactivate(host.handle);
        break;
      case 6:
        host.instantiate(rateFrom(script));
        break;
      case 7: {
        // Any bits into a stretch of a buffer: NaN, infinities, subnormals.
        std::vector<float>& buffer = host.buffers[script.byte() % host.buffers.size()];
        const uint32_t from = script.raw<uint16_t>() % kFrames;
        const float value = script.raw<float>();
        for (uint32_t i = from; i < std::min(kFrames, from + 64); ++i) buffer[i] = value;
        break;
      }
    }
  }
  if (host.d.extension_data("http://lv2plug.in/ns/ext/state#interface") != nullptr) std::abort();
  host.cleanup();
  return 0;
}
