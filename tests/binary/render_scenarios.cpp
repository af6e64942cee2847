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
#include "scenario_set.h"
#include "test_signal.h"

namespace keldarro::testing {
namespace {

template <typename Sample>
uint64_t renderOne(VstPluginMainProc entry, float rate, int blockSize, Automation a) {
  AEffect* e = entry(RecordingHost::callback);
  if (e == nullptr) return 0;
  e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, rate);
  e->dispatcher(e, effSetBlockSize, 0, blockSize, nullptr, 0.0f);
  e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);
  Fnv1a hash;
  for (int frame = 0; frame < kFramesPerScenario; frame += blockSize) {
    automate([e](int index, float value) { e->setParameter(e, index, value); }, a, frame);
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
  printScenarioHashes([&](auto sample, float rate, int block, Automation a) {
    return renderOne<decltype(sample)>(entry, rate, block, a);
  });
  return 0;
}

}  // namespace
}  // namespace keldarro::testing

int main(int argc, char** argv) {
  if (argc == 2) return keldarro::testing::renderAll(argv[1]);
  std::fprintf(stderr, "usage: render_scenarios <plug-in binary>\n");
  return 2;
}
