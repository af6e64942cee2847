// Renders the cross-build scenario set (scenario_set.h) through the VST 3
// bundle's binary for this program's architecture, printing the same lines
// as the VST 2 renderer, so that the formats can be compared line by line:
//   render_scenarios_vst3 <bundle>
// Each scenario is one new instance; the values a scenario sets before a
// block reach it as points at the block's first frame. A fresh process
// draws the same dither seeds from rand() as the VST 2 renderer does.
#include <cinttypes>
#include <cstdio>
#include <string>

#include "plugin_library.h"
#include "scenario_set.h"
#include "test_signal.h"
#include "vst3_host_objects.h"
#include "vst3_module.h"

namespace keldarro::testing {
namespace {

using namespace vst3;

template <typename Interface>
Interface* query(FUnknown* object) {
  void* found = nullptr;
  if (object->queryInterface(Interface::iid().data(), &found) != kResultOk) return nullptr;
  return static_cast<Interface*>(found);
}

template <typename Sample>
uint64_t renderOne(vst2host::Vst3Module& module, float rate, int blockSize, Automation a) {
  PClassInfo info{};
  module.factory()->getClassInfo(0, &info);
  void* object = nullptr;
  if (module.factory()->createInstance(reinterpret_cast<const char*>(info.cid), kIidIComponent.data(), &object) !=
      kResultOk)
    return 0;
  auto* component = static_cast<IComponent*>(object);
  vst2host::HostContext context;
  component->initialize(&context);
  auto* processor = query<IAudioProcessor>(component);
  const int32 size = sizeof(Sample) == sizeof(float) ? kSample32 : kSample64;
  ProcessSetup setup{kOffline, size, blockSize, static_cast<double>(rate)};
  processor->setupProcessing(&setup);
  component->setActive(1);
  processor->setProcessing(1);
  Fnv1a hash;
  vst2host::ParameterChangeList changes;
  for (int frame = 0; frame < kFramesPerScenario; frame += blockSize) {
    changes.clear();
    automate([&changes](int index, float value) { changes.add(static_cast<ParamID>(index), 0, value); }, a, frame);
    StereoBuffer<Sample> buffer = testSignal<Sample>(blockSize, static_cast<uint32_t>(frame));
    Sample* channels[2] = {buffer.channel(0), buffer.channel(1)};
    AudioBusBuffers bus{2, 0, {}};
    if constexpr (sizeof(Sample) == sizeof(float))
      bus.channelBuffers32 = channels;
    else
      bus.channelBuffers64 = channels;
    ProcessData data{};
    data.processMode = kOffline;
    data.symbolicSampleSize = size;
    data.numSamples = blockSize;
    data.numInputs = data.numOutputs = 1;
    data.inputs = data.outputs = &bus;
    data.inputParameterChanges = &changes;
    processor->process(&data);
    hash.add(buffer.left.data(), buffer.left.size() * sizeof(Sample));
    hash.add(buffer.right.data(), buffer.right.size() * sizeof(Sample));
  }
  processor->setProcessing(0);
  component->setActive(0);
  processor->release();
  component->terminate();
  component->release();
  return hash.value();
}

int renderAll(const std::string& bundle) {
  try {
    vst2host::Vst3Module module(pathSeenByThisProgram(bundle));
    printScenarioHashes([&](auto sample, float rate, int block, Automation a) {
      return renderOne<decltype(sample)>(module, rate, block, a);
    });
  } catch (const std::exception& e) {
    std::fprintf(stderr, "render_scenarios_vst3: %s\n", e.what());
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace keldarro::testing

int main(int argc, char** argv) {
  if (argc == 2) return keldarro::testing::renderAll(argv[1]);
  std::fprintf(stderr, "usage: render_scenarios_vst3 <bundle>\n");
  return 2;
}
