// What sample-accurate automation costs through the CLAP adapter: 512-frame
// blocks at 44100 Hz (and at 48000 Hz, where the rate law's power is not 1) with a Cutoff change every 16 and every 64 frames (the
// adapter cuts the block into that many engine calls) beside the same blocks
// without events, and beside the engine given the same pieces and changes
// directly: the difference is what the adapter itself costs. Both processing
// paths; the counter "allocs" is what the processing loop allocated.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/allocation_count.h"
#include "clap_abi.h"
#include "descriptor.h"
#include "engine/engine.h"
#include "factory.h"

namespace {

constexpr uint32_t kBlock = 512;

struct Events {
  std::vector<clap_event_param_value_t> changes;
  clap_input_events_t list{this, size, get};

  static uint32_t CLAP_ABI size(const clap_input_events_t* l) {
    return static_cast<uint32_t>(static_cast<const Events*>(l->ctx)->changes.size());
  }
  static const clap_event_header_t* CLAP_ABI get(const clap_input_events_t* l, uint32_t i) {
    return &static_cast<const Events*>(l->ctx)->changes[i].header;
  }
};

const void* CLAP_ABI noExtension(const clap_host_t*, const char*) { return nullptr; }
void CLAP_ABI ignore(const clap_host_t*) {}

template <typename Sample>
void run(benchmark::State& state, double sampleRate = 44100.0) {
  const uint32_t every = static_cast<uint32_t>(state.range(0));  // 0: no events
  const clap_host_t host{CLAP_VERSION, nullptr, "bench", "", "", "1", noExtension, ignore, ignore, ignore};
  const clap_plugin_factory_t& factory = keldarro::clap::kFactory;
  const clap_plugin_t* plugin = factory.create_plugin(&factory, &host, keldarro::clap::kPluginId);
  plugin->init(plugin);
  plugin->activate(plugin, sampleRate, 1, kBlock);
  plugin->start_processing(plugin);

  std::vector<Sample> left(kBlock), right(kBlock);
  for (uint32_t i = 0; i < kBlock; ++i) {
    left[i] = static_cast<Sample>(((i * 37) % 101) / 101.0 - 0.5);
    right[i] = static_cast<Sample>(((i * 53) % 97) / 97.0 - 0.5);
  }
  Sample* channels[2] = {left.data(), right.data()};
  clap_audio_buffer_t in{}, out{};
  in.channel_count = out.channel_count = 2;
  if constexpr (sizeof(Sample) == 4) {
    in.data32 = out.data32 = channels;
  } else {
    in.data64 = out.data64 = channels;
  }
  Events events;
  for (uint32_t t = 0; every != 0 && t < kBlock; t += every) {
    clap_event_param_value_t e{};
    e.header = {sizeof e, t, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
    e.param_id = 0;
    e.note_id = -1;
    e.port_index = e.channel = e.key = -1;
    e.value = (t / every) % 2 ? 0.52 : 0.48;
    events.changes.push_back(e);
  }
  const clap_process_t process{-1, kBlock, nullptr, &in, &out, 1, 1, &events.list, nullptr};
  const uint64_t allocationsBefore = keldarro::bench::allocationCount();
  for (auto _ : state) {
    plugin->process(plugin, &process);
    benchmark::DoNotOptimize(left.data());
    benchmark::DoNotOptimize(right.data());
  }
  state.counters["allocs"] = static_cast<double>(keldarro::bench::allocationCount() - allocationsBefore);
  plugin->stop_processing(plugin);
  plugin->deactivate(plugin);
  plugin->destroy(plugin);
  state.counters["ns/frame"] = benchmark::Counter(static_cast<double>(state.iterations() * kBlock),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The engine called as the adapter calls it for the block above: Cutoff set,
// then the frames up to the next change, without the adapter.
template <typename Sample>
void runEngine(benchmark::State& state) {
  const uint32_t every = state.range(0) != 0 ? static_cast<uint32_t>(state.range(0)) : kBlock;
  keldarro::Engine engine([] { return 12345; });
  std::vector<Sample> left(kBlock), right(kBlock);
  for (uint32_t i = 0; i < kBlock; ++i) {
    left[i] = static_cast<Sample>(((i * 37) % 101) / 101.0 - 0.5);
    right[i] = static_cast<Sample>(((i * 53) % 97) / 97.0 - 0.5);
  }
  const bool changes = state.range(0) != 0;
  const uint64_t allocationsBefore = keldarro::bench::allocationCount();
  for (auto _ : state) {
    for (uint32_t t = 0; t < kBlock; t += every) {
      if (changes) engine.parameters().set(keldarro::kParamCutoff, (t / every) % 2 ? 0.52f : 0.48f);
      const Sample* ins[2] = {left.data() + t, right.data() + t};
      Sample* outs[2] = {left.data() + t, right.data() + t};
      if constexpr (sizeof(Sample) == 4)
        engine.processReplacing(ins, outs, static_cast<int32_t>(every), 44100.0f);
      else
        engine.processDoubleReplacing(ins, outs, static_cast<int32_t>(every), 44100.0f);
    }
    benchmark::DoNotOptimize(left.data());
    benchmark::DoNotOptimize(right.data());
  }
  state.counters["allocs"] = static_cast<double>(keldarro::bench::allocationCount() - allocationsBefore);
  state.counters["ns/frame"] = benchmark::Counter(static_cast<double>(state.iterations() * kBlock),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void ClapBlock32(benchmark::State& s) { run<float>(s); }
void ClapBlock64(benchmark::State& s) { run<double>(s); }
void ClapBlock48k32(benchmark::State& s) { run<float>(s, 48000.0); }
void ClapBlock48k64(benchmark::State& s) { run<double>(s, 48000.0); }
void EnginePieces32(benchmark::State& s) { runEngine<float>(s); }
void EnginePieces64(benchmark::State& s) { runEngine<double>(s); }

// Argument: frames between Cutoff changes (0 for none).
BENCHMARK(ClapBlock32)->Arg(0)->Arg(64)->Arg(16);
BENCHMARK(ClapBlock64)->Arg(0)->Arg(64)->Arg(16);
BENCHMARK(ClapBlock48k32)->Arg(0)->Arg(64)->Arg(16);
BENCHMARK(ClapBlock48k64)->Arg(0)->Arg(64)->Arg(16);
BENCHMARK(EnginePieces32)->Arg(0)->Arg(64)->Arg(16);
BENCHMARK(EnginePieces64)->Arg(0)->Arg(64)->Arg(16);

}  // namespace
