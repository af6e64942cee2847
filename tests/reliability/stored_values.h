// The engine state as the numbers it stores, and the tests on those numbers
// that must hold whatever the floating-point environment: classification by
// bit pattern, since a host running with denormals-are-zero makes every
// comparison see a subnormal as 0.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine_state.h"

namespace keldarro::reliability {

inline bool isSubnormal(double x) {
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return ((bits >> 52) & 0x7FF) == 0 && (bits & UINT64_C(0xFFFFFFFFFFFFF)) != 0;
}

inline bool isFiniteValue(double x) {
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return ((bits >> 52) & 0x7FF) != 0x7FF;
}

inline bool isFiniteValue(float x) {
  uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return ((bits >> 23) & 0xFF) != 0xFF;
}

// Calls f(name, slot, value) for every double of the state; slot is the index
// within an array, -1 for single values.
template <typename F>
void forEachStoredDouble(const EngineState& s, F&& f) {
  const struct {
    const char* name;
    const double* value;
  } singles[] = {
      {"point1L", &s.point1L},
      {"point1R", &s.point1R},
      {"point2L", &s.point2L},
      {"point2R", &s.point2R},
      {"point3L", &s.point3L},
      {"point3R", &s.point3R},
      {"point4L", &s.point4L},
      {"point4R", &s.point4R},
      {"accumL", &s.accumL},
      {"accumR", &s.accumR},
      {"phase", &s.phase},
      {"dcStateL", &s.dcStateL},
      {"dcStateR", &s.dcStateR},
      {"cutoffStart", &s.cutoffStart},
      {"cutoffEnd", &s.cutoffEnd},
      {"overStart", &s.overStart},
      {"overEnd", &s.overEnd},
      {"underStart", &s.underStart},
      {"underEnd", &s.underEnd},
      {"meltdownStart", &s.meltdownStart},
      {"meltdownEnd", &s.meltdownEnd},
      {"driveStart", &s.driveStart},
      {"driveEnd", &s.driveEnd},
      {"outputStart", &s.outputStart},
      {"outputEnd", &s.outputEnd},
  };
  for (const auto& single : singles) f(single.name, -1, *single.value);
  for (int slot = 0; slot < kStageSlots; ++slot) f("stageA", slot, s.stageA[slot]);
  for (int slot = 0; slot < kStageSlots; ++slot) f("stageB", slot, s.stageB[slot]);
}

inline int storedDoubleCount() {
  int count = 0;
  forEachStoredDouble(EngineState{}, [&](const char*, int, double) { ++count; });
  return count;
}

// "name" or "name[slot]" of the first subnormal double in the state, or "".
inline const char* firstSubnormal(const EngineState& s, int& slotOut) {
  const char* found = "";
  slotOut = -1;
  forEachStoredDouble(s, [&](const char* name, int slot, double value) {
    if (*found == '\0' && isSubnormal(value)) {
      found = name;
      slotOut = slot;
    }
  });
  return found;
}

// "name" or "name[slot]" of the first value that no parameter, rate or
// input may leave not finite after a call, or "": the resampler's phase, the
// curve rate's glide pair (bounded by its law) and the stages' design (made
// from the rate alone). The points, accumulators, DC and stage states may
// overflow with absurd gains or inputs and are cleared by the chain itself;
// the other glide pairs hold what the parameters stored derive to.
inline const char* firstNonFiniteFixedValue(const EngineState& s, int& slotOut) {
  slotOut = -1;
  if (!isFiniteValue(s.phase)) return "phase";
  if (!isFiniteValue(s.cutoffStart)) return "cutoffStart";
  if (!isFiniteValue(s.cutoffEnd)) return "cutoffEnd";
  for (int slot = kStageFrequency; slot <= kStageB2; ++slot) {
    slotOut = slot;
    if (!isFiniteValue(s.stageA[slot])) return "stageA";
    if (!isFiniteValue(s.stageB[slot])) return "stageB";
  }
  slotOut = -1;
  return "";
}

}  // namespace keldarro::reliability
