// Signals that would end the process become, during a render, a request to
// stop that long jobs poll, so that they stop between blocks and clean up
// instead of dying mid-write; the process then dies of the same signal, as
// its parent expects (a shell reports 128 + the signal's number).
//
// The handlers are installed without SA_RESTART, so a blocked system call
// returns EINTR instead of resuming. A second request, and any fault of the
// process itself (SIGSEGV, SIGABRT, ...), ends the process at once; the
// temporary file named by a TemporaryFileGuard is removed first either way.
#pragma once

#include <string>

namespace vst2host {

// Catches every signal whose default action ends the process, except those
// that were ignored when the process started (as under nohup).
void catchInterrupts();
bool interrupted();
// The signal that asked to stop; 0 when none did.
int interruptSignal();

// Ends the process by the signal that asked to stop, with that signal's
// default action, so that the parent sees death by it.
[[noreturn]] void endByInterruptSignal();

// While it lives, a signal that ends the process at once first removes the
// file it was told to watch. One at a time; made before the file's owner, so
// that it still watches while the owner removes the file.
class TemporaryFileGuard {
 public:
  TemporaryFileGuard() = default;
  ~TemporaryFileGuard();
  void watch(const std::string& path);
  TemporaryFileGuard(const TemporaryFileGuard&) = delete;
  TemporaryFileGuard& operator=(const TemporaryFileGuard&) = delete;
};

}  // namespace vst2host
