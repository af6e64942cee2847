// A fixed run of engine calls for an instruction-counting profiler, which
// counts the same on every run where a timer does not:
//
//   valgrind --tool=callgrind --toggle-collect='keldarro::Engine::process*'
//       build/linux/bench/keldarro_call_profile 32 16 10000 [moving] [sse2] [instances=N] [cutoff=P] [rate=HZ]
//
// runs 10000 calls of 16 frames on the 32-bit path (64 for the 64-bit one) on
// music at 44100 Hz (or HZ), with Cutoff moving every call where asked, in the SSE2
// encoding where asked, round robin over N engines where asked, around Cutoff
// P percent (50 unless asked).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_engines.h"

namespace {

template <typename Sample>
int run(int32_t frames, long calls, bool moving, bool sse2, int instances, float cutoff, float rate) {
  namespace kb = keldarro::bench;
  std::vector<std::unique_ptr<keldarro::Engine>> engines;
  for (int i = 0; i < instances; ++i) engines.push_back(kb::makeEngine<keldarro::Engine>(sse2));
  std::vector<Sample> inL(frames), inR(frames), outL(frames), outR(frames);
  kb::fillMusic(inL, inR);
  const Sample* ins[2] = {inL.data(), inR.data()};
  Sample* outs[2] = {outL.data(), outR.data()};
  double sum = 0.0;
  for (long call = 0; call < calls; ++call) {
    keldarro::Engine& engine = *engines[call % instances];
    kb::setCutoff(engine, moving ? ((call & 1) ? cutoff + 0.01f : cutoff - 0.01f) : cutoff);
    kb::processBlock(engine, ins, outs, frames, rate);
    sum += outL[0];
  }
  std::printf("%d-bit, %d frames, %ld calls%s%s, %d instance(s): first sample sum %g\n",
              static_cast<int>(8 * sizeof(Sample)), frames, calls, moving ? ", Cutoff moving" : "",
              sse2 ? ", SSE2" : "", instances, sum);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s 32|64 FRAMES CALLS [moving] [sse2] [instances=N] [cutoff=P] [rate=HZ]\n", argv[0]);
    return 2;
  }
  const int bits = std::atoi(argv[1]);
  const int32_t frames = std::atoi(argv[2]);
  const long calls = std::atol(argv[3]);
  bool moving = false, sse2 = false;
  int instances = 1;
  float cutoff = 0.5f, rate = 44100.0f;
  for (int i = 4; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "moving") moving = true;
    else if (a == "sse2") sse2 = true;
    else if (a.rfind("instances=", 0) == 0) instances = std::atoi(a.c_str() + 10);
    else if (a.rfind("rate=", 0) == 0) rate = static_cast<float>(std::atof(a.c_str() + 5));
    else if (a.rfind("cutoff=", 0) == 0) cutoff = static_cast<float>(std::atof(a.c_str() + 7) / 100.0);
  }
  if (frames < 0 || calls < 0 || instances < 1 || (bits != 32 && bits != 64)) return 2;
  return bits == 32 ? run<float>(frames, calls, moving, sse2, instances, cutoff, rate)
                    : run<double>(frames, calls, moving, sse2, instances, cutoff, rate);
}
