// The cost per frame against the host's block size: calls of 1, 2, 16, 512,
// 1024, 2048 and 4096 frames on music at 44100 Hz, both paths, Cutoff steady
// at its default or moving every call around it, in the SSE2 and the VEX
// encoding, beside the literal transcription. A short call pays the per-call
// work (setup, the glide cache's check, the passes' start and end) over few
// frames; a call past the glide cache's 512 frames glides frame by frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_engines.h"

namespace {

using keldarro::Engine;
using keldarro::bench::LiteralEngine;

// state.range(0): frames a call.
template <typename EngineType, typename Sample>
void blocks(benchmark::State& state, bool moving, bool sse2) {
  namespace kb = keldarro::bench;
  auto engine = kb::makeEngine<EngineType>(sse2);
  const int32_t frames = static_cast<int32_t>(state.range(0));
  std::vector<Sample> inL(frames), inR(frames), outL(frames), outR(frames);
  kb::fillMusic(inL, inR);
  const Sample* ins[2] = {inL.data(), inR.data()};
  Sample* outs[2] = {outL.data(), outR.data()};
  kb::setCutoff(*engine, 0.5f);
  int call = 0;
  const uint64_t allocationsBefore = kb::allocationCount();
  for (auto _ : state) {
    if (moving) kb::setCutoff(*engine, (call++ & 1) ? 0.51f : 0.49f);
    kb::processBlock(*engine, ins, outs, frames);
    benchmark::DoNotOptimize(outL.data());
    benchmark::DoNotOptimize(outR.data());
  }
  kb::reportPerFrame(state, frames, kb::allocationCount() - allocationsBefore);
}

#define KELDARRO_BLOCK_CASES(Bits, Sample)                                                                     \
  void Blocks##Bits(benchmark::State& s) { blocks<Engine, Sample>(s, false, false); }                          \
  void BlocksMoving##Bits(benchmark::State& s) { blocks<Engine, Sample>(s, true, false); }                     \
  void BaselineBlocks##Bits(benchmark::State& s) { blocks<Engine, Sample>(s, false, true); }                   \
  void BaselineBlocksMoving##Bits(benchmark::State& s) { blocks<Engine, Sample>(s, true, true); }              \
  void LiteralBlocks##Bits(benchmark::State& s) { blocks<LiteralEngine, Sample>(s, false, false); }            \
  void LiteralBlocksMoving##Bits(benchmark::State& s) { blocks<LiteralEngine, Sample>(s, true, false); }       \
  BENCHMARK(Blocks##Bits)->Apply(blockSizes);                                                                  \
  BENCHMARK(BlocksMoving##Bits)->Apply(blockSizes);                                                            \
  BENCHMARK(BaselineBlocks##Bits)->Apply(blockSizes);                                                          \
  BENCHMARK(BaselineBlocksMoving##Bits)->Apply(blockSizes);                                                    \
  BENCHMARK(LiteralBlocks##Bits)->Apply(blockSizes);                                                           \
  BENCHMARK(LiteralBlocksMoving##Bits)->Apply(blockSizes);

void blockSizes(benchmark::internal::Benchmark* b) {
  for (int frames : {1, 2, 16, 512, 1024, 2048, 4096}) b->Arg(frames);
}

KELDARRO_BLOCK_CASES(32, float)
KELDARRO_BLOCK_CASES(64, double)
#undef KELDARRO_BLOCK_CASES

}  // namespace
