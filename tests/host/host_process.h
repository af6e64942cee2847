// Runs the vst2host program as a user would and collects what it said.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vst2host::testing {

struct ProgramRun {
  int status = -1;  // exit status, or 128 + signal when a signal ended it
  std::string out;
  std::string err;
};

struct RunOptions {
  // Polled while the program runs; once it returns true the program gets SIGINT.
  std::function<bool()> interruptWhen;
  // Appended to the sanitizers' options of the child (ASAN_OPTIONS).
  std::string extraSanitizerOptions;
};

// Runs `program` with `arguments` in `folder`.
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& folder, const RunOptions& options = {});

}  // namespace vst2host::testing
