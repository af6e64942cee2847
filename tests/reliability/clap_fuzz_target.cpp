// The libFuzzer entry for the CLAP face: every input is a script (see
// clap_fuzz_session.h) for fresh instances of the adapter linked in. A broken
// expectation aborts, so that libFuzzer keeps the input as a crash artefact.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "clap_fuzz_session.h"
#include "factory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const keldarro::reliability::ClapFuzzSession session(&keldarro::clap::kFactory);
  const std::string problem = session.run(data, size);
  if (!problem.empty()) {
    std::fprintf(stderr, "keldarro clap fuzz: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
