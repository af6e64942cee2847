// What the target benchmarks share: both engines made and driven the same
// way, a steady music input, and the counters every case reports.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "bench/allocation_count.h"
#include "bench/literal_engine.h"
#include "engine/engine.h"

namespace keldarro::bench {

inline void setCutoff(Engine& e, float v) { e.parameters().set(kParamCutoff, v); }
inline void setCutoff(LiteralEngine& e, float v) { e.cutoff = v; }

template <typename EngineType>
std::unique_ptr<EngineType> makeEngine();
template <>
inline std::unique_ptr<Engine> makeEngine<Engine>() {
  return std::make_unique<Engine>([] { return 12345; });
}
template <>
inline std::unique_ptr<LiteralEngine> makeEngine<LiteralEngine>() {
  return std::make_unique<LiteralEngine>(4294954951u, 4294954951u);
}

// The encoding an engine runs is fixed when it is made: SSE2 where asked,
// else the VEX code where the CPU has AVX and FMA.
template <typename EngineType>
std::unique_ptr<EngineType> makeEngine(bool sse2) {
  selectBaselineEncoding(sse2);
  auto engine = makeEngine<EngineType>();
  selectBaselineEncoding(false);
  return engine;
}

template <typename EngineType, typename Sample>
void processBlock(EngineType& e, const Sample* const* in, Sample* const* out, int32_t frames,
                  float sampleRate = 44100.0f) {
  if constexpr (sizeof(Sample) == 4)
    e.processReplacing(in, out, frames, sampleRate);
  else
    e.processDoubleReplacing(in, out, frames, sampleRate);
}

// A loud steady signal over the whole of both buffers, no sample of which the
// guard replaces.
template <typename Sample>
void fillMusic(std::vector<Sample>& l, std::vector<Sample>& r) {
  for (int i = 0; i < static_cast<int>(l.size()); ++i) {
    l[i] = static_cast<Sample>(((i * 37) % 101) / 101.0 - 0.5);
    r[i] = static_cast<Sample>(((i * 53) % 97) / 97.0 - 0.5);
  }
}

// ns/frame given the frames of one pass of the loop, and what the loop allocated.
inline void reportPerFrame(benchmark::State& state, int64_t framesPerIteration, uint64_t allocations) {
  state.SetItemsProcessed(state.iterations() * framesPerIteration);
  state.counters["ns/frame"] = benchmark::Counter(static_cast<double>(state.iterations() * framesPerIteration),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs"] = static_cast<double>(allocations);
}

}  // namespace keldarro::bench
