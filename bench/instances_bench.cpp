// Many instances in one host: 1 and 256 engines, each given one block in turn
// (round robin, as a host's graph does), so that every call finds its
// engine's state out of the nearer caches once there are many. The cost is
// per instance-frame; the counter "bytes" is the size of one engine object.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/bench_engines.h"

namespace {

using keldarro::Engine;
using keldarro::bench::LiteralEngine;

// state.range(0): instances; state.range(1): frames a call. All instances
// share the host's buffers, so that only the engines' own memory grows.
template <typename EngineType, typename Sample>
void instances(benchmark::State& state) {
  namespace kb = keldarro::bench;
  const int count = static_cast<int>(state.range(0));
  const int32_t frames = static_cast<int32_t>(state.range(1));
  std::vector<std::unique_ptr<EngineType>> engines;
  for (int i = 0; i < count; ++i) engines.push_back(kb::makeEngine<EngineType>(false));
  std::vector<Sample> inL(frames), inR(frames), outL(frames), outR(frames);
  kb::fillMusic(inL, inR);
  const Sample* ins[2] = {inL.data(), inR.data()};
  Sample* outs[2] = {outL.data(), outR.data()};
  const uint64_t allocationsBefore = kb::allocationCount();
  for (auto _ : state) {
    for (auto& engine : engines) kb::processBlock(*engine, ins, outs, frames);
    benchmark::DoNotOptimize(outL.data());
    benchmark::DoNotOptimize(outR.data());
  }
  kb::reportPerFrame(state, static_cast<int64_t>(count) * frames, kb::allocationCount() - allocationsBefore);
  state.counters["bytes"] = static_cast<double>(sizeof(EngineType));
}

void Instances32(benchmark::State& s) { instances<Engine, float>(s); }
void Instances64(benchmark::State& s) { instances<Engine, double>(s); }
void LiteralInstances32(benchmark::State& s) { instances<LiteralEngine, float>(s); }
void LiteralInstances64(benchmark::State& s) { instances<LiteralEngine, double>(s); }

// Arguments: instances, frames a call (a host's 512 and a small 64).
void counts(benchmark::internal::Benchmark* b) {
  for (int frames : {512, 64})
    for (int count : {1, 256}) b->Args({count, frames});
}
BENCHMARK(Instances32)->Apply(counts);
BENCHMARK(Instances64)->Apply(counts);
BENCHMARK(LiteralInstances32)->Apply(counts);
BENCHMARK(LiteralInstances64)->Apply(counts);

}  // namespace
