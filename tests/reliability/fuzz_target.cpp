// The libFuzzer entry: every input is a script for one fresh instance of the
// linked-in plug-in. A broken expectation aborts, so that libFuzzer keeps the
// input as a crash artefact just as it keeps a sanitizer report.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_session.h"
#include "linked_plugin.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const keldarro::reliability::FuzzSession session(keldarro::reliability::linkedPlugin());
  const std::string problem = session.run(data, size);
  if (!problem.empty()) {
    std::fprintf(stderr, "keldarro fuzz: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
