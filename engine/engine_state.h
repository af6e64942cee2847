// Everything the audio processing keeps between calls, with its values at
// construction. Nothing ever resets it: it runs on until the engine is
// destroyed.
#pragma once

#include <cstdint>

namespace keldarro {

// Slots of a stage array: one biquad design shared by both channels, then a
// direct-form-I state per channel.
constexpr int kStageFrequency = 0;
constexpr int kStageQ = 1;
constexpr int kStageA0 = 2;
constexpr int kStageA1 = 3;
constexpr int kStageA2 = 4;
constexpr int kStageB1 = 5;
constexpr int kStageB2 = 6;
constexpr int kStageInL1 = 7;
constexpr int kStageInL2 = 8;
constexpr int kStageOutL1 = 9;
constexpr int kStageOutL2 = 10;
constexpr int kStageInR1 = 11;
constexpr int kStageInR2 = 12;
constexpr int kStageOutR1 = 13;
constexpr int kStageOutR2 = 14;
constexpr int kStageSlots = 15;

struct EngineState {
  // Curve resampler: four held points per channel, newest first.
  double point1L = 0.0, point1R = 0.0;
  double point2L = 0.0, point2R = 0.0;
  double point3L = 0.0, point3R = 0.0;
  double point4L = 0.0, point4R = 0.0;
  double accumL = 0.0, accumR = 0.0;
  // Starts at 1.0 so that the very first frame takes a held point.
  double phase = 1.0;

  double stageA[kStageSlots] = {};
  double stageB[kStageSlots] = {};

  double dcStateL = 0.0, dcStateR = 0.0;

  // Glide pairs: the value the call starts from and the one it reaches.
  double cutoffStart = 0.5, cutoffEnd = 0.5;
  double overStart = 0.0, overEnd = 0.0;
  double underStart = 1.0, underEnd = 1.0;
  double meltdownStart = 0.0, meltdownEnd = 0.0;
  double driveStart = 0.1, driveEnd = 0.1;
  double outputStart = 1.0, outputEnd = 1.0;

  // The generators' xorshift states, never 0; drawn by the engine's
  // constructor. They feed the input guard's replacements and the dither.
  uint32_t generatorL = 0;
  uint32_t generatorR = 0;
};

}  // namespace keldarro
