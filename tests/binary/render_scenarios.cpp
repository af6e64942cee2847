// Renders a fixed set of scenarios through a built binary and prints one line
// per scenario with a hash of its output bits, so that the builds can be
// compared with each other:
//   render_scenarios <plug-in binary>
// Each scenario is one new instance: a precision, a sample rate, a block
// size and an automation pattern. The input is never silent, so the 64-bit
// path does not depend on the dither seeds; the 32-bit path does, and its
// seeds come from the C library's rand(), which only the two Windows builds
// share.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "plugin_library.h"
#include "recording_host.h"
#include "test_signal.h"

namespace keldarro::testing {
namespace {

constexpr int kFramesPerScenario = 16384;
constexpr float kSampleRates[] = {44100.0f, 48000.0f, 96000.0f, 22050.0f};
constexpr int kBlockSizes[] = {1, 64, 512, 4096};

enum class Automation { Steady, CutoffSweep, Everything };
constexpr Automation kAutomations[] = {Automation::Steady, Automation::CutoffSweep,
                                       Automation::Everything};
const char* nameOf(Automation a) {
  switch (a) {
    case Automation::Steady: return "steady";
    case Automation::CutoffSweep: return "cutoff-sweep";
    case Automation::Everything: return "everything";
  }
  return "?";
}

// Parameter values from integer ratios only, so every build sets exactly the
// same floats.
float ratio(int numerator, int denominator) {
  return static_cast<float>(numerator % (denominator + 1)) / static_cast<float>(denominator);
}

void automate(AEffect* e, Automation a, int frame) {
  const int step = frame / 64;  // the same automation whatever the block size
  switch (a) {
    case Automation::Steady:
      if (frame == 0) {
        e->setParameter(e, 0, 0.9f);
        e->setParameter(e, 1, 0.25f);
        e->setParameter(e, 4, 0.2f);
      }
      break;
    case Automation::CutoffSweep:
      e->setParameter(e, 0, 0.05f + 0.9f * ratio(step, 255));
      break;
    case Automation::Everything:
      for (int p = 0; p < 6; ++p) e->setParameter(e, p, ratio(step * (3 + 2 * p) + p, 40));
      e->setParameter(e, 4, 0.3f * ratio(step * 11, 40));  // drive up to 3^4
      break;
  }
}

class Fnv1a {
 public:
  void add(const void* data, size_t size) {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) hash_ = (hash_ ^ bytes[i]) * 1099511628211ull;
  }
  uint64_t value() const { return hash_; }

 private:
  uint64_t hash_ = 14695981039346656037ull;
};

template <typename Sample>
uint64_t renderOne(VstPluginMainProc entry, float rate, int blockSize, Automation a) {
  AEffect* e = entry(RecordingHost::callback);
  if (e == nullptr) return 0;
  e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, rate);
  e->dispatcher(e, effSetBlockSize, 0, blockSize, nullptr, 0.0f);
  e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);
  Fnv1a hash;
  for (int frame = 0; frame < kFramesPerScenario; frame += blockSize) {
    automate(e, a, frame);
    StereoBuffer<Sample> buffer = testSignal<Sample>(blockSize, static_cast<uint32_t>(frame));
    Sample* channels[2] = {buffer.channel(0), buffer.channel(1)};
    if constexpr (sizeof(Sample) == sizeof(float))
      e->processReplacing(e, channels, channels, blockSize);
    else
      e->processDoubleReplacing(e, channels, channels, blockSize);
    hash.add(buffer.left.data(), buffer.left.size() * sizeof(Sample));
    hash.add(buffer.right.data(), buffer.right.size() * sizeof(Sample));
  }
  e->dispatcher(e, effMainsChanged, 0, 0, nullptr, 0.0f);
  e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
  return hash.value();
}

int renderAll(const std::string& binary) {
  PluginLibrary library(binary);
  VstPluginMainProc entry = library.entry("VSTPluginMain");
  if (entry == nullptr) {
    std::fprintf(stderr, "render_scenarios: cannot load %s\n", binary.c_str());
    return 1;
  }
  for (int precision : {64, 32})
    for (float rate : kSampleRates)
      for (int block : kBlockSizes)
        for (Automation a : kAutomations) {
          const uint64_t hash = precision == 64 ? renderOne<double>(entry, rate, block, a)
                                                : renderOne<float>(entry, rate, block, a);
          std::printf("%d-bit %6.0f Hz block %4d %-12s %016" PRIx64 "\n", precision,
                      static_cast<double>(rate), block, nameOf(a), hash);
        }
  return 0;
}

}  // namespace
}  // namespace keldarro::testing

int main(int argc, char** argv) {
  if (argc == 2) return keldarro::testing::renderAll(argv[1]);
  std::fprintf(stderr, "usage: render_scenarios <plug-in binary>\n");
  return 2;
}
