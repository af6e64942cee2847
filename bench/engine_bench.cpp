// Cost per stereo frame of both processing paths at 44100 Hz in 512-frame
// blocks, with parameters held steady and with Cutoff moving every block (so
// the curve rate glides in every frame), on music and on the inputs that the
// input guard replaces in part or in whole: silence costs no more than
// music. Each case runs for the engine and for the literal transcription side
// by side.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "bench/literal_engine.h"

namespace {

void setCutoff(keldarro::Engine& e, float v) { e.parameters().set(keldarro::kParamCutoff, v); }
void setCutoff(keldarro::bench::LiteralEngine& e, float v) { e.cutoff = v; }

keldarro::Engine* makeEngine(keldarro::Engine*) { return new keldarro::Engine([] { return 12345; }); }
keldarro::bench::LiteralEngine* makeEngine(keldarro::bench::LiteralEngine*) {
  return new keldarro::bench::LiteralEngine(4294954951u, 4294954951u);
}

// What the input holds; every block gets the same samples.
enum class Input {
  kMusic,    // a loud, steady signal: no sample is replaced
  kSilence,  // exact zeros: every sample is replaced
  kTiny,     // a signal around 1e-24, below the guard: every sample is replaced
  kDither,   // noise around 1e-20 of which about a fifth of the samples (the
             // zeros) are replaced, at random
  kGated,    // the music cut by silences, both a few frames to a few dozen
             // long, so that runs of the engine hold both
};

// Deterministic noise from a linear congruential generator.
struct Noise {
  uint32_t state;
  uint32_t next() { return state = state * 1664525u + 1013904223u; }
};

template <typename Sample>
void fillInput(Input kind, std::vector<Sample>& inL, std::vector<Sample>& inR) {
  Noise noise{12345u};
  bool silent = false;
  int stretch = 0;
  for (int i = 0; i < static_cast<int>(inL.size()); ++i) {
    const double musicL = ((i * 37) % 101) / 101.0 - 0.5, musicR = ((i * 53) % 97) / 97.0 - 0.5;
    double l = musicL, r = musicR;
    switch (kind) {
      case Input::kMusic:
        break;
      case Input::kSilence:
        l = r = 0.0;
        break;
      case Input::kTiny:
        l = musicL * 4e-24, r = musicR * 4e-24;
        break;
      case Input::kDither:
        // -2, -1, 0, 1 or 2 steps of 1e-20.
        l = static_cast<double>(static_cast<int>(noise.next() >> 16) % 5 - 2) * 1e-20;
        r = static_cast<double>(static_cast<int>(noise.next() >> 16) % 5 - 2) * 1e-20;
        break;
      case Input::kGated:
        if (stretch-- <= 0) silent = !silent, stretch = 1 + static_cast<int>(noise.next() >> 16) % 40;
        if (silent) l = r = 0.0;
        break;
    }
    inL[i] = static_cast<Sample>(l);
    inR[i] = static_cast<Sample>(r);
  }
}

template <typename EngineType, typename Sample>
void run(benchmark::State& state, bool automateCutoff, Input input = Input::kMusic) {
  std::unique_ptr<EngineType> engine(makeEngine(static_cast<EngineType*>(nullptr)));
  const float base = static_cast<float>(state.range(0)) / 100.0f;
  const int kBlock = static_cast<int>(state.range(1));
  setCutoff(*engine, base);
  std::vector<Sample> inL(kBlock), inR(kBlock), outL(kBlock), outR(kBlock);
  fillInput(input, inL, inR);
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

// The guard's inputs, each named after what it replaces.
#define KELDARRO_GUARD_CASES(Name, kind)                                                          \
  void Name##32(benchmark::State& s) { run<Engine, float>(s, false, kind); }                      \
  void Name##64(benchmark::State& s) { run<Engine, double>(s, false, kind); }                     \
  void Literal##Name##32(benchmark::State& s) { run<LiteralEngine, float>(s, false, kind); }      \
  void Literal##Name##64(benchmark::State& s) { run<LiteralEngine, double>(s, false, kind); }     \
  void Baseline##Name##32(benchmark::State& s) {                                                  \
    keldarro::selectBaselineEncoding(true);                                                       \
    run<Engine, float>(s, false, kind);                                                           \
    keldarro::selectBaselineEncoding(false);                                                      \
  }                                                                                               \
  void Baseline##Name##64(benchmark::State& s) {                                                  \
    keldarro::selectBaselineEncoding(true);                                                       \
    run<Engine, double>(s, false, kind);                                                          \
    keldarro::selectBaselineEncoding(false);                                                      \
  }
KELDARRO_GUARD_CASES(Silence, Input::kSilence)
KELDARRO_GUARD_CASES(Tiny, Input::kTiny)
KELDARRO_GUARD_CASES(Dither, Input::kDither)
KELDARRO_GUARD_CASES(Gated, Input::kGated)
#undef KELDARRO_GUARD_CASES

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
// Held steady at the default Cutoff, to set beside Steady32 and Steady64 (and
// their baselines) at {50, 512}; silence also in small host blocks.
BENCHMARK(Silence32)->Args({50, 512})->Args({50, 16});
BENCHMARK(LiteralSilence32)->Args({50, 512})->Args({50, 16});
BENCHMARK(Silence64)->Args({50, 512})->Args({50, 16});
BENCHMARK(LiteralSilence64)->Args({50, 512})->Args({50, 16});
BENCHMARK(BaselineSilence32)->Args({50, 512});
BENCHMARK(BaselineSilence64)->Args({50, 512});
BENCHMARK(Tiny32)->Args({50, 512});
BENCHMARK(LiteralTiny32)->Args({50, 512});
BENCHMARK(Tiny64)->Args({50, 512});
BENCHMARK(LiteralTiny64)->Args({50, 512});
BENCHMARK(BaselineTiny32)->Args({50, 512});
BENCHMARK(BaselineTiny64)->Args({50, 512});
BENCHMARK(Dither32)->Args({50, 512});
BENCHMARK(LiteralDither32)->Args({50, 512});
BENCHMARK(Dither64)->Args({50, 512});
BENCHMARK(LiteralDither64)->Args({50, 512});
BENCHMARK(BaselineDither32)->Args({50, 512});
BENCHMARK(BaselineDither64)->Args({50, 512});
BENCHMARK(Gated32)->Args({50, 512});
BENCHMARK(LiteralGated32)->Args({50, 512});
BENCHMARK(Gated64)->Args({50, 512});
BENCHMARK(LiteralGated64)->Args({50, 512});
BENCHMARK(BaselineGated32)->Args({50, 512});
BENCHMARK(BaselineGated64)->Args({50, 512});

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
