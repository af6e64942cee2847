// A one-line progress bar on a terminal's standard error, redrawn in place
// and wiped when done; silent when standard error is not a terminal.
#pragma once

#include <cstdint>

namespace vst2host {

class ProgressBar {
 public:
  // `enabled` false makes every call a no-op.
  ProgressBar(bool enabled, double sampleRate);
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  void update(std::int64_t done, std::int64_t total);
  void finish();

  static bool standardErrorIsTerminal();

 private:
  bool enabled_;
  bool drawn_ = false;
  double sampleRate_;
  int lastPermille_ = -1;
};

}  // namespace vst2host
