// A host's threads at once on one instance: one processes blocks, one sets
// parameters and loads chunks, one reads parameters, their texts and chunks,
// one asks canDo and the fixed texts. Built with ThreadSanitizer (preset
// linux-tsan), a race anywhere fails the run; in every build, each processing
// call must have seen each parameter whole, as one of the values written.
// KELDARRO_STRESS_SECONDS sets how long the threads run (default 1 s).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "block_setup.h"
#include "hosts.h"
#include "linked_plugin.h"
#include "parameter_model.h"
#include "stored_values.h"
#include "stress_seconds.h"
#include "worker.h"

namespace keldarro::reliability {
namespace {

constexpr float kRate = 48000.0f;

// Each parameter's writer alternates between two values whose bit patterns
// differ in both 16-bit halves, so that a torn write or read would show as a
// value outside the set. The third value is the default.
constexpr float kWritten[kParameterCount][3] = {
    {0.25f, 0.7071068f, 0.5f}, {0.1f, 0.9f, 0.0f},  {0.3f, 0.8f, 1.0f},
    {0.6f, 0.15f, 0.0f},       {0.2f, 0.35f, 0.1f}, {0.45f, 0.95f, 1.0f},
};

bool isWritten(VstInt32 index, float value) {
  for (float v : kWritten[index])
    if (std::memcmp(&v, &value, sizeof v) == 0) return true;
  return false;
}

// The value the block setup derives from `p` for parameter `index`, as the
// engine state keeps it at the end of a call.
double derived(VstInt32 index, float p) {
  switch (index) {
    case 0: return curveRate(p, rateScale(kRate));
    case 4: return driveGain(p);
    default: return static_cast<double>(p);
  }
}

double stateEnd(const EngineState& s, VstInt32 index) {
  const double ends[kParameterCount] = {s.cutoffEnd, s.overEnd, s.underEnd, s.meltdownEnd, s.driveEnd, s.outputEnd};
  return ends[index];
}

bool derivedFromAWrittenValue(VstInt32 index, double end) {
  for (float v : kWritten[index])
    if (derived(index, v) == end) return true;
  return false;
}

double runSeconds() { return stressSeconds(1.0); }

TEST(Concurrency, ProcessingSeesWholeValuesWhileOtherThreadsSetAndReadThem) {
  AEffect* e = linkedPlugin().entry(quietHost);
  ASSERT_NE(e, nullptr);
  e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, kRate);
  e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);
  const EngineState& state = *linkedPlugin().engineStateOf(e);

  std::atomic<bool> stop{false};
  std::vector<float> inL(512, 0.25f), inR(512, -0.25f), outL(512), outR(512);
  std::vector<double> inLd(512, 0.25), inRd(512, -0.25), outLd(512), outRd(512);
  long calls = 0;

  Worker processor(stop, [&]() -> std::string {
    const VstInt32 frames = static_cast<VstInt32>(calls * 37 % 513);
    if (calls++ % 2 == 0) {
      float* ins[2] = {inL.data(), inR.data()};
      float* outs[2] = {outL.data(), outR.data()};
      e->processReplacing(e, ins, outs, frames);
      for (VstInt32 i = 0; i < frames; ++i)
        if (!isFiniteValue(outL[i]) || !isFiniteValue(outR[i])) return "a 32-bit output is not finite";
    } else {
      double* ins[2] = {inLd.data(), inRd.data()};
      double* outs[2] = {outLd.data(), outRd.data()};
      e->processDoubleReplacing(e, ins, outs, frames);
      for (VstInt32 i = 0; i < frames; ++i)
        if (!isFiniteValue(outLd[i]) || !isFiniteValue(outRd[i])) return "a 64-bit output is not finite";
    }
    for (VstInt32 index = 0; index < kParameterCount; ++index)
      if (!derivedFromAWrittenValue(index, stateEnd(state, index)))
        return "call " + std::to_string(calls) + " saw parameter " + std::to_string(index) +
               " as a value never written";
    return "";
  });

  long writes = 0;
  Worker setter(stop, [&]() -> std::string {
    const int which = static_cast<int>(writes++ % 2);
    if (writes % 16 == 0) {
      unsigned char chunk[kChunkBytes];
      for (VstInt32 i = 0; i < kParameterCount; ++i) {
        uint32_t bits;
        std::memcpy(&bits, &kWritten[i][which], sizeof bits);
        for (int b = 0; b < 4; ++b) chunk[4 * i + b] = static_cast<unsigned char>(bits >> (8 * b));
      }
      e->dispatcher(e, effSetChunk, static_cast<VstInt32>(writes % 3 == 0), kChunkBytes, chunk, 0.0f);
    } else {
      for (VstInt32 i = 0; i < kParameterCount; ++i) e->setParameter(e, i, kWritten[i][which]);
    }
    return "";
  });

  Worker reader(stop, [&]() -> std::string {
    char text[kVstMaxParamStrLen + 1];
    for (VstInt32 i = 0; i < kParameterCount; ++i) {
      const float value = e->getParameter(e, i);
      if (!isWritten(i, value)) return "getParameter(" + std::to_string(i) + ") read a value never written";
      e->dispatcher(e, effGetParamDisplay, i, 0, text, 0.0f);
      if (std::memchr(text, '\0', sizeof text) == nullptr) return "an unterminated parameter display";
    }
    void* block = nullptr;
    if (e->dispatcher(e, effGetChunk, 0, 0, &block, 0.0f) != kChunkBytes) return "getChunk failed";
    for (VstInt32 i = 0; i < kParameterCount; ++i)
      if (!isWritten(i, floatAt(static_cast<const unsigned char*>(block) + 4 * i)))
        return "a chunk holds a value never written";
    return "";
  });

  Worker asker(stop, [&]() -> std::string {
    char yes[] = "x2in2out", no[] = "receiveVstMidiEvent";
    char name[kVstMaxEffectNameLen + 1], vendor[kVstMaxVendorStrLen + 1];
    if (e->dispatcher(e, effCanDo, 0, 0, yes, 0.0f) != 1) return "canDo(x2in2out) was not 1";
    if (e->dispatcher(e, effCanDo, 0, 0, no, 0.0f) != -1) return "canDo(receiveVstMidiEvent) was not -1";
    e->dispatcher(e, effGetEffectName, 0, 0, name, 0.0f);
    e->dispatcher(e, effGetVendorString, 0, 0, vendor, 0.0f);
    if (std::strcmp(name, "Keldarro") != 0) return std::string("the effect name read as ") + name;
    return "";
  });

  std::this_thread::sleep_for(std::chrono::duration<double>(runSeconds()));
  stop.store(true);
  for (Worker* w : {&processor, &setter, &reader, &asker}) w->join();
  e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);

  EXPECT_EQ(processor.problem(), "");
  EXPECT_EQ(setter.problem(), "");
  EXPECT_EQ(reader.problem(), "");
  EXPECT_EQ(asker.problem(), "");
  // Each thread must really have run alongside the others.
  for (const Worker* w : {&processor, &setter, &reader, &asker}) EXPECT_GT(w->rounds(), 100);
}

// Hosts scan and load plug-ins on several threads at once.
TEST(Concurrency, InstancesComeAndGoOnSeveralThreadsAtOnce) {
  std::atomic<bool> stop{false};
  std::vector<Worker*> workers;
  for (int t = 0; t < 3; ++t) {
    workers.push_back(new Worker(stop, [t]() -> std::string {
      AEffect* e = linkedPlugin().entry(quietHost);
      if (e == nullptr) return "no instance";
      e->setParameter(e, t, 0.9f);
      double samples[2][64] = {{0.5}, {0.25}};
      double* channels[2] = {samples[0], samples[1]};
      e->processDoubleReplacing(e, channels, channels, 64);
      const bool kept = e->getParameter(e, t) == 0.9f;
      e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
      return kept ? "" : "a parameter set on one thread's instance was not kept";
    }));
  }
  std::this_thread::sleep_for(std::chrono::duration<double>(runSeconds() / 2));
  stop.store(true);
  for (Worker* w : workers) {
    w->join();
    EXPECT_EQ(w->problem(), "");
    EXPECT_GT(w->rounds(), 10);
    delete w;
  }
}

}  // namespace
}  // namespace keldarro::reliability
