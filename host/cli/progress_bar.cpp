/*
 * Draws progress on one line of standard error, going back to its start with a carriage return for
 * each redraw. The update method remembers the last figure and that something was drawn; finish,
 * which the destructor also calls, wipes the line only in that case.
 */
#include "progress_bar.h"

#include <cstdio>
#include <string>

#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace vst2host {
namespace {
constexpr int kBarWidth = 40;
}

ProgressBar::ProgressBar(bool enabled, double sampleRate) : enabled_(enabled), sampleRate_(sampleRate) {}

ProgressBar::~ProgressBar() { finish(); }

bool ProgressBar::standardErrorIsTerminal() { return isatty(fileno(stderr)) != 0; }

void ProgressBar::update(std::int64_t done, std::int64_t total) {
  if (!enabled_ || total <= 0) return;
  const int permille = static_cast<int>(done * 1000 / total);
  // Redrawing only when the figure changes keeps the terminal traffic small.
  if (permille == lastPermille_) return;
  lastPermille_ = permille;
  // Integer division rounds down: 505 permille gives 20 of the 40 marks, and the bar is full only
  // at 1000.
  const int filled = permille * kBarWidth / 1000;
  const std::string bar = std::string(static_cast<std::size_t>(filled), '#') +
                          std::string(static_cast<std::size_t>(kBarWidth - filled), '.');
  std::fprintf(stderr, "\r[%s] %5.1f%%  %.1f of %.1f s", bar.c_str(), permille / 10.0,
               static_cast<double>(done) / sampleRate_, static_cast<double>(total) / sampleRate_);
  std::fflush(stderr);
  drawn_ = true;
}

void ProgressBar::finish() {
  if (!drawn_) return;
  std::fprintf(stderr, "\r\033[K");
  std::fflush(stderr);
  drawn_ = false;
}

}  // namespace vst2host
