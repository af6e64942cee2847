// The six parameters as every format lists them, in the order of their
// indices: what a host shows beside each one and where it starts.
#pragma once

#include <cstdint>

#include "parameters.h"

namespace keldarro {

struct ParameterEntry {
  const char* name;    // at most 8 characters: the shortest limit of any format
  const char* symbol;  // lower case, for formats that name ports or ids by text
  const char* label;   // the unit; none of the six has one
  float defaultValue;
};

// Every value lies in 0 .. 1; the engine maps each onto its own scale.
constexpr float kParameterMinimum = 0.0f;
constexpr float kParameterMaximum = 1.0f;

// Characters of a display text, without its terminator.
constexpr int32_t kParameterTextLength = 8;

extern const ParameterEntry kParameterTable[kNumParameters];

// True for the indices 0 .. kNumParameters - 1 (read as unsigned, so that no
// negative index passes).
constexpr bool isParameterIndex(int32_t index) {
  return static_cast<uint32_t>(index) < static_cast<uint32_t>(kNumParameters);
}

}  // namespace keldarro
