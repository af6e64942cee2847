// Renders the cross-build scenario set through a .clap binary and prints the
// lines render_scenarios prints for a VST 2 binary, so that the two formats
// of one build can be compared line by line:
//   render_clap_scenarios <Keldarro.clap>
// The parameters a VST 2 host sets before a block arrive here as events at
// the block's first frame. Instances are created in the same order as there,
// so that on each build they draw the same dither seeds from rand().
#include <cinttypes>
#include <cstdio>
#include <string>

#include "clap_test_host.h"
#include "scenario_set.h"
#include "test_signal.h"

namespace keldarro::testing {
namespace {

constexpr const char* kId = "com.quillfen.keldarro";

template <typename Sample>
uint64_t renderOne(const clap_plugin_factory_t* factory, float rate, int blockSize, Automation a) {
  ClapInstance k(factory, kId);
  if (k.plugin() == nullptr || !k.activate(rate, static_cast<uint32_t>(blockSize))) return 0;
  Fnv1a hash;
  for (int frame = 0; frame < kFramesPerScenario; frame += blockSize) {
    EventList changes;
    automate([&changes](int index, float value) { changes.add(0, static_cast<clap_id>(index), value); }, a, frame);
    StereoBuffer<Sample> buffer = testSignal<Sample>(blockSize, static_cast<uint32_t>(frame));
    Sample* channels[2] = {buffer.channel(0), buffer.channel(1)};
    if (k.process<Sample>(channels, nullptr, static_cast<uint32_t>(blockSize), changes) != CLAP_PROCESS_CONTINUE)
      return 0;
    hash.add(buffer.left.data(), buffer.left.size() * sizeof(Sample));
    hash.add(buffer.right.data(), buffer.right.size() * sizeof(Sample));
  }
  return hash.value();
}

int renderAll(const std::string& binary) {
  ClapLibrary library(binary);
  const clap_plugin_factory_t* factory = library.factory();
  if (factory == nullptr) {
    std::fprintf(stderr, "render_clap_scenarios: cannot load %s\n", binary.c_str());
    return 1;
  }
  printScenarioHashes([&](auto sample, float rate, int block, Automation a) {
    return renderOne<decltype(sample)>(factory, rate, block, a);
  });
  return 0;
}

}  // namespace
}  // namespace keldarro::testing

int main(int argc, char** argv) {
  if (argc == 2) return keldarro::testing::renderAll(argv[1]);
  std::fprintf(stderr, "usage: render_clap_scenarios <Keldarro.clap>\n");
  return 2;
}
