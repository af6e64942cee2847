// Cost per stereo frame of both processing paths at 44100 Hz in 512-frame
// blocks, with parameters held steady and with Cutoff moving every block (so
// the curve rate glides in every frame). Each case runs for the engine and for
// the literal transcription side by side.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine.h"
#include "literal_engine.h"

namespace {

void setCutoff(keldarro::Engine& e, float v) { e.parameters().set(keldarro::kParamCutoff, v); }
void setCutoff(keldarro::bench::LiteralEngine& e, float v) { e.cutoff = v; }

keldarro::Engine* makeEngine(keldarro::Engine*) { return new keldarro::Engine([] { return 12345; }); }
keldarro::bench::LiteralEngine* makeEngine(keldarro::bench::LiteralEngine*) {
  return new keldarro::bench::LiteralEngine(4294954951u, 4294954951u);
}

template <typename EngineType, typename Sample>
void run(benchmark::State& state, bool automateCutoff) {
  std::unique_ptr<EngineType> engine(makeEngine(static_cast<EngineType*>(nullptr)));
  const float base = static_cast<float>(state.range(0)) / 100.0f;
  const int kBlock = static_cast<int>(state.range(1));
  setCutoff(*engine, base);
  std::vector<Sample> inL(kBlock), inR(kBlock), outL(kBlock), outR(kBlock);
  for (int i = 0; i < kBlock; ++i) {
    inL[i] = static_cast<Sample>(((i * 37) % 101) / 101.0 - 0.5);
    inR[i] = static_cast<Sample>(((i * 53) % 97) / 97.0 - 0.5);
  }
  const Sample* ins[2] = {inL.data(), inR.data()};
  Sample* outs[2] = {outL.data(), outR.data()};
  int call = 0;
  for (auto _ : state) {
    if (automateCutoff) setCutoff(*engine, base + ((call++ & 1) ? 0.01f : -0.01f));
    if constexpr (sizeof(Sample) == 4)
      engine->processReplacing(ins, outs, kBlock, 44100.0f);
    else
      engine->processDoubleReplacing(ins, outs, kBlock, 44100.0f);
    benchmark::DoNotOptimize(outL.data());
    benchmark::DoNotOptimize(outR.data());
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
  state.counters["ns/frame"] = benchmark::Counter(
      static_cast<double>(state.iterations() * kBlock),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

using keldarro::Engine;
using keldarro::bench::LiteralEngine;

// The SSE2 code that CPUs without AVX and FMA run, on this one.
template <typename Sample>
void baseline(benchmark::State& s) {
  keldarro::selectBaselineEncoding(true);
  run<Engine, Sample>(s, false);
  keldarro::selectBaselineEncoding(false);
}

void Steady32(benchmark::State& s) { run<Engine, float>(s, false); }
void BaselineSteady32(benchmark::State& s) { baseline<float>(s); }
void BaselineSteady64(benchmark::State& s) { baseline<double>(s); }
void Steady64(benchmark::State& s) { run<Engine, double>(s, false); }
void CutoffMoving32(benchmark::State& s) { run<Engine, float>(s, true); }
void CutoffMoving64(benchmark::State& s) { run<Engine, double>(s, true); }
void LiteralSteady32(benchmark::State& s) { run<LiteralEngine, float>(s, false); }
void LiteralSteady64(benchmark::State& s) { run<LiteralEngine, double>(s, false); }
void LiteralCutoffMoving32(benchmark::State& s) { run<LiteralEngine, float>(s, true); }
void LiteralCutoffMoving64(benchmark::State& s) { run<LiteralEngine, double>(s, true); }

// Arguments: Cutoff in percent (the default 50 and a bright 90 held steady;
// around 30 and 90 when it moves) and the block size (512, and 16 for the
// cost of small host blocks).
BENCHMARK(Steady32)->Args({50, 512})->Args({90, 512})->Args({50, 16});
BENCHMARK(LiteralSteady32)->Args({50, 512})->Args({90, 512})->Args({50, 16});
BENCHMARK(Steady64)->Args({50, 512})->Args({90, 512})->Args({50, 16});
BENCHMARK(LiteralSteady64)->Args({50, 512})->Args({90, 512})->Args({50, 16});
BENCHMARK(BaselineSteady32)->Args({50, 512})->Args({90, 512});
BENCHMARK(BaselineSteady64)->Args({50, 512})->Args({90, 512});
BENCHMARK(CutoffMoving32)->Args({30, 512})->Args({90, 512});
BENCHMARK(LiteralCutoffMoving32)->Args({30, 512})->Args({90, 512});
BENCHMARK(CutoffMoving64)->Args({30, 512})->Args({90, 512});
BENCHMARK(LiteralCutoffMoving64)->Args({30, 512})->Args({90, 512});

#if defined(__x86_64__) || defined(__i386__)
// The core clock where no cycle counter can be read (as in many virtual
// machines): a chain of dependent integer additions runs one a cycle on every
// x86 core, so their rate is the clock rate, and cycles per frame are the
// ns/frame above times the "GHz" here. Measured with the other cases, at the
// clock they ran at.
void CoreClock(benchmark::State& state) {
  constexpr long kAdditions = 100000000;
  for (auto _ : state) {
    long n = 0;
    for (long i = 0; i < kAdditions / 4; ++i)
      asm volatile("add $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\tadd $1, %0" : "+r"(n));
    benchmark::DoNotOptimize(n);
  }
  state.counters["GHz"] = benchmark::Counter(static_cast<double>(state.iterations()) * kAdditions * 1e-9,
                                             benchmark::Counter::kIsRate);
}
BENCHMARK(CoreClock)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
