// The VST 3 test host: the bundle's binary for this program's architecture
// (natively, or under Wine for the Windows builds), loaded once through the
// host library's module loader, and instances made and driven through the
// interfaces only.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "plugin_library.h"
#include "test_signal.h"
#include "vst3_host_objects.h"
#include "vst3_module.h"

namespace keldarro::testing {

using namespace vst3;

inline vst2host::Vst3Module& module() {
  // Loaded until the process ends, as in a host.
  static vst2host::Vst3Module* loaded = new vst2host::Vst3Module(pathSeenByThisProgram(KELDARRO_VST3_BUNDLE));
  return *loaded;
}

template <typename Interface>
Interface* query(FUnknown* object) {
  void* found = nullptr;
  if (object == nullptr || object->queryInterface(Interface::iid().data(), &found) != kResultOk) return nullptr;
  return static_cast<Interface*>(found);
}

// The first (only) class's ID as the factory gives it.
inline std::vector<char> classId() {
  PClassInfo info{};
  module().factory()->getClassInfo(0, &info);
  return std::vector<char>(info.cid, info.cid + 16);
}

// One instance with its three faces, initialized as hosts do it: as the
// component, and again as the controller found on it. Tear-down checks that
// the object's references come back to none.
struct Instance {
  IComponent* component = nullptr;
  IAudioProcessor* processor = nullptr;
  IEditController* controller = nullptr;
  vst2host::HostContext context;

  Instance() {
    void* object = nullptr;
    const std::vector<char> cid = classId();
    EXPECT_EQ(module().factory()->createInstance(cid.data(), kIidIComponent.data(), &object), kResultOk);
    component = static_cast<IComponent*>(object);
    if (component == nullptr) return;
    EXPECT_EQ(component->initialize(&context), kResultOk);
    processor = query<IAudioProcessor>(component);
    controller = query<IEditController>(component);
    if (controller != nullptr) {
      EXPECT_EQ(controller->initialize(&context), kResultOk);
    }
  }
  ~Instance() {
    if (component == nullptr) return;
    if (processor != nullptr) processor->release();
    if (controller != nullptr) {
      controller->terminate();
      controller->release();
    }
    component->terminate();
    EXPECT_EQ(component->release(), 0u) << "references left on the instance";
    EXPECT_EQ(context.references(), 0u) << "references left on the host context";
  }
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  bool ok() const { return component && processor && controller; }

  tresult setup(double rate, int32 maxBlock = 4096, int32 sampleSize = kSample32, int32 mode = kRealtime) {
    ProcessSetup s{mode, sampleSize, maxBlock, rate};
    return processor->setupProcessing(&s);
  }
  std::vector<double> values() {
    std::vector<double> v;
    for (ParamID id = 0; id < 6; ++id) v.push_back(controller->getParamNormalized(id));
    return v;
  }
};

// One stereo block's buses and process data, built around the caller's
// channel pointers.
template <typename Sample>
struct Block {
  Sample* in[2];
  Sample* out[2];
  AudioBusBuffers inputs{};
  AudioBusBuffers outputs{};
  ProcessData data{};

  Block(Sample** ins, Sample** outs, int32 frames, IParameterChanges* changes = nullptr) {
    in[0] = ins[0];
    in[1] = ins[1];
    out[0] = outs[0];
    out[1] = outs[1];
    inputs.numChannels = 2;
    outputs.numChannels = 2;
    outputs.silenceFlags = ~0ull;
    if constexpr (sizeof(Sample) == sizeof(float)) {
      inputs.channelBuffers32 = in;
      outputs.channelBuffers32 = out;
      data.symbolicSampleSize = kSample32;
    } else {
      inputs.channelBuffers64 = in;
      outputs.channelBuffers64 = out;
      data.symbolicSampleSize = kSample64;
    }
    data.processMode = kRealtime;
    data.numSamples = frames;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &inputs;
    data.outputs = &outputs;
    data.inputParameterChanges = changes;
  }
};

template <typename Sample>
tresult processThrough(IAudioProcessor* p, Sample** in, Sample** out, int32 frames,
                       IParameterChanges* changes = nullptr) {
  Block<Sample> block(in, out, frames, changes);
  return p->process(&block.data);
}

}  // namespace keldarro::testing
