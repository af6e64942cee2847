// Cost per stereo frame of both processing paths at 44100 Hz in 512-frame
// blocks, with parameters held steady and with Cutoff moving every block (so
// the curve rate glides in every frame).
#include <benchmark/benchmark.h>

#include <vector>

#include "engine.h"

namespace {

constexpr int kBlock = 512;

template <typename Sample>
void runEngine(benchmark::State& state, bool automateCutoff) {
  keldarro::Engine engine([] { return 12345; });
  engine.parameters().set(keldarro::kParamCutoff, static_cast<float>(state.range(0)) / 100.0f);
  std::vector<Sample> inL(kBlock), inR(kBlock), outL(kBlock), outR(kBlock);
  for (int i = 0; i < kBlock; ++i) {
    inL[i] = static_cast<Sample>(((i * 37) % 101) / 101.0 - 0.5);
    inR[i] = static_cast<Sample>(((i * 53) % 97) / 97.0 - 0.5);
  }
  const Sample* ins[2] = {inL.data(), inR.data()};
  Sample* outs[2] = {outL.data(), outR.data()};
  const float base = static_cast<float>(state.range(0)) / 100.0f;
  int call = 0;
  for (auto _ : state) {
    if (automateCutoff)
      engine.parameters().set(keldarro::kParamCutoff, base + ((call++ & 1) ? 0.01f : -0.01f));
    if constexpr (sizeof(Sample) == 4)
      engine.processReplacing(ins, outs, kBlock, 44100.0f);
    else
      engine.processDoubleReplacing(ins, outs, kBlock, 44100.0f);
    benchmark::DoNotOptimize(outL.data());
    benchmark::DoNotOptimize(outR.data());
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
  state.counters["ns/frame"] = benchmark::Counter(
      static_cast<double>(state.iterations() * kBlock),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Steady32(benchmark::State& s) { runEngine<float>(s, false); }
void Steady64(benchmark::State& s) { runEngine<double>(s, false); }
void CutoffMoving32(benchmark::State& s) { runEngine<float>(s, true); }
void CutoffMoving64(benchmark::State& s) { runEngine<double>(s, true); }

// The argument is Cutoff in percent: the default 50 and a bright 90.
BENCHMARK(Steady32)->Arg(50)->Arg(90);
BENCHMARK(Steady64)->Arg(50)->Arg(90);
BENCHMARK(CutoffMoving32)->Arg(30)->Arg(90);
BENCHMARK(CutoffMoving64)->Arg(30)->Arg(90);

}  // namespace
