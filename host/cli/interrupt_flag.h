// Ctrl-C and termination requests become a flag that long jobs poll, so they
// stop between blocks and clean up instead of dying mid-write.
#pragma once

namespace vst2host {

void catchInterrupts();
bool interrupted();

// The exit status of a run stopped by a signal, as shells report it.
constexpr int kInterruptedExitStatus = 130;

}  // namespace vst2host
