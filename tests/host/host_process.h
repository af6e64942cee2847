// Runs the vst2host program as a user would and collects what it said.
#pragma once

#include <csignal>
#include <functional>
#include <string>
#include <vector>

namespace vst2host::testing {

struct ProgramRun {
  int status = -1;  // exit status, or 128 + signal when a signal ended it
  bool signalled = false;  // a signal ended it
  bool timedOut = false;   // killed for outliving RunOptions::timeoutSeconds
  std::string out;
  std::string err;
};

struct RunOptions {
  // Polled while the program runs; once it returns true the program gets
  // `interruptSignal`.
  std::function<bool()> interruptWhen;
  int interruptSignal = SIGINT;
  // When above 0, the signal is sent again this often until the program ends.
  int resendEveryMilliseconds = 0;
  // When above 0, a program still running after this long gets SIGKILL, so
  // that a hang fails the test instead of stalling it.
  int timeoutSeconds = 0;
  // Appended to the sanitizers' options of the child (ASAN_OPTIONS).
  std::string extraSanitizerOptions;
};

// Runs `program` with `arguments` in `folder`.
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& folder, const RunOptions& options = {});

}  // namespace vst2host::testing
