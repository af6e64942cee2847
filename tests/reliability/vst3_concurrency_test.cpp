// A VST 3 host's threads at once on one instance: the audio thread
// processes blocks with parameter points, the UI thread sets values and
// loads and saves states, a third reads values, texts and infos as hosts'
// scanners and displays do, and a fourth takes and drops references through
// every face. Built with ThreadSanitizer (preset linux-tsan), a race fails
// the run; in every build each value read must be one of the values written,
// whole. KELDARRO_STRESS_SECONDS sets how long the threads run (default 1 s).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "plugin_factory.h"
#include "stress_seconds.h"
#include "vst3_host_objects.h"

namespace keldarro::reliability {
namespace {

using namespace vst3;

// Two values per parameter whose float bit patterns differ in both halves,
// and the default.
constexpr float kWritten[6][3] = {
    {0.25f, 0.7071068f, 0.5f}, {0.1f, 0.9f, 0.0f},  {0.3f, 0.8f, 1.0f},
    {0.6f, 0.15f, 0.0f},       {0.2f, 0.35f, 0.1f}, {0.45f, 0.95f, 1.0f},
};

bool isWritten(int index, float value) {
  for (float v : kWritten[index])
    if (std::memcmp(&v, &value, sizeof v) == 0) return true;
  return false;
}

std::vector<unsigned char> stateOf(int pick) {
  std::vector<unsigned char> bytes(24);
  for (int p = 0; p < 6; ++p) {
    uint32_t bits;
    std::memcpy(&bits, &kWritten[p][(pick + p) % 2], 4);
    for (int b = 0; b < 4; ++b) bytes[static_cast<std::size_t>(p * 4 + b)] = static_cast<unsigned char>(bits >> (8 * b));
  }
  return bytes;
}

template <typename Interface>
Interface* face(FUnknown* object) {
  void* found = nullptr;
  object->queryInterface(Interface::iid().data(), &found);
  return static_cast<Interface*>(found);
}

TEST(Vst3Concurrency, HostThreadsAtOnceOnOneInstance) {
  IPluginFactory* factory = keldarro::moduleFactory();
  PClassInfo info{};
  factory->getClassInfo(0, &info);
  void* object = nullptr;
  ASSERT_EQ(factory->createInstance(reinterpret_cast<const char*>(info.cid), kIidIComponent.data(), &object),
            kResultOk);
  auto* component = static_cast<IComponent*>(object);
  auto* processor = face<IAudioProcessor>(component);
  auto* controller = face<IEditController>(component);
  vst2host::HostContext context;
  component->initialize(&context);
  ProcessSetup setup{kRealtime, kSample64, 256, 48000.0};
  ASSERT_EQ(processor->setupProcessing(&setup), kResultOk);
  component->setActive(1);
  processor->setProcessing(1);

  std::atomic<bool> stop{false};
  std::vector<std::string> problems(4);
  std::vector<std::thread> threads;
  threads.emplace_back([&] {  // audio
    std::vector<double> left(256), right(256);
    double* io[2] = {left.data(), right.data()};
    vst2host::ParameterChangeList changes;
    for (unsigned n = 0; !stop.load(std::memory_order_relaxed); ++n) {
      for (std::size_t i = 0; i < 256; ++i) left[i] = right[i] = 0.25 * static_cast<double>((n + i) % 7) - 0.7;
      changes.clear();
      changes.add(n % 6, static_cast<int32>(n * 37 % 256), kWritten[n % 6][n / 6 % 2]);
      changes.add((n + 3) % 6, static_cast<int32>(n * 11 % 256), kWritten[(n + 3) % 6][n / 5 % 2]);
      AudioBusBuffers in{2, 0, {}}, out{2, 0, {}};
      in.channelBuffers64 = io;
      out.channelBuffers64 = io;
      ProcessData data{};
      data.symbolicSampleSize = kSample64;
      data.numSamples = 256;
      data.numInputs = data.numOutputs = 1;
      data.inputs = &in;
      data.outputs = &out;
      data.inputParameterChanges = &changes;
      if (processor->process(&data) != kResultOk) problems[0] = "process refused a block";
    }
  });
  threads.emplace_back([&] {  // UI: values and states in
    for (unsigned n = 0; !stop.load(std::memory_order_relaxed); ++n) {
      controller->setParamNormalized(n % 6, kWritten[n % 6][n / 7 % 2]);
      vst2host::MemoryStream state(stateOf(static_cast<int>(n)));
      if ((n % 2 ? component->setState(&state) : controller->setComponentState(&state)) != kResultOk)
        problems[1] = "a state was refused";
    }
  });
  threads.emplace_back([&] {  // readers: values, texts, infos, states out
    for (unsigned n = 0; !stop.load(std::memory_order_relaxed); ++n) {
      const ParamID id = n % 6;
      const float value = static_cast<float>(controller->getParamNormalized(id));
      if (!isWritten(static_cast<int>(id), value)) problems[2] = "a value that was never written";
      String128 text{};
      controller->getParamStringByValue(id, value, text);
      ParameterInfo info{};
      controller->getParameterInfo(static_cast<int32>(id), &info);
      controller->plainParamToNormalized(id, 0.5);
      vst2host::MemoryStream saved;
      component->getState(&saved);
      for (int p = 0; p < 6; ++p) {
        uint32_t bits = 0;
        for (int b = 0; b < 4; ++b) bits |= static_cast<uint32_t>(saved.bytes()[static_cast<std::size_t>(p * 4 + b)]) << (8 * b);
        float v;
        std::memcpy(&v, &bits, 4);
        if (!isWritten(p, v)) problems[2] = "a saved value that was never written";
      }
    }
  });
  threads.emplace_back([&] {  // references through every face
    while (!stop.load(std::memory_order_relaxed)) {
      auto* c = face<IEditController>(processor);
      auto* p = face<IAudioProcessor>(controller);
      c->release();
      p->release();
      component->addRef();
      component->release();
    }
  });
  std::this_thread::sleep_for(std::chrono::duration<double>(stressSeconds(1.0)));
  stop = true;
  for (auto& t : threads) t.join();
  for (const std::string& p : problems) EXPECT_EQ(p, "");

  processor->setProcessing(0);
  component->setActive(0);
  processor->release();
  controller->release();
  component->terminate();
  EXPECT_EQ(component->release(), 0u);
  factory->release();
}

}  // namespace
}  // namespace keldarro::reliability
