// How long the runs that can run for any length do: KELDARRO_STRESS_SECONDS
// when it is set (run-stress.sh sets it), the short default of `make test`
// otherwise.
#pragma once

#include <cstdlib>

namespace keldarro::reliability {

inline bool stressRun() { return std::getenv("KELDARRO_STRESS_SECONDS") != nullptr; }

inline double stressSeconds(double shortDefault) {
  const char* text = std::getenv("KELDARRO_STRESS_SECONDS");
  return text != nullptr ? std::atof(text) : shortDefault;
}

}  // namespace keldarro::reliability
