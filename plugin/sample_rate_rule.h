// Which sample rates Keldarro accepts. Below the lower bound or when not
// finite, every rate-derived value of the engine turns infinite or NaN; far
// above the upper bound the stages' designs lose their precision. A refused
// rate leaves the previous one in force, in every format.
#pragma once

#include <cmath>

#include "block_setup.h"

namespace keldarro {

// The rates the engine's setup is made for (see block_setup.h).
constexpr float kMinimumSampleRate = kLowestSampleRate;
constexpr float kMaximumSampleRate = kHighestSampleRate;
constexpr float kDefaultSampleRate = 44100.0f;

// The engine runs at a 32-bit rate; a format that hands a 64-bit one has it
// rounded first, so that the same rate gives the same bits in every format.
inline bool isAcceptedSampleRate(float rate) {
  return std::isfinite(rate) && rate >= kMinimumSampleRate && rate <= kMaximumSampleRate;
}

}  // namespace keldarro
