// The libFuzzer entry for the VST 3 interfaces: every input is a script of
// calls on one fresh instance of the linked-in adapter. A broken expectation
// aborts, so that libFuzzer keeps the input as a crash artefact.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "vst3_fuzz_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string problem = keldarro::reliability::runVst3Script(data, size);
  if (!problem.empty()) {
    std::fprintf(stderr, "keldarro vst3 fuzz: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
