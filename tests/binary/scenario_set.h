// The scenario set whose output bits every build and every format must
// share: each scenario a precision, a sample rate, a block size and an
// automation pattern, run on a new instance; its output is hashed.
#pragma once

#include <cinttypes>
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace keldarro::testing {

constexpr int kFramesPerScenario = 16384;
constexpr float kSampleRates[] = {44100.0f, 48000.0f, 96000.0f, 22050.0f};
constexpr int kBlockSizes[] = {1, 64, 512, 4096};

enum class Automation { Steady, CutoffSweep, Everything };
constexpr Automation kAutomations[] = {Automation::Steady, Automation::CutoffSweep,
                                       Automation::Everything};
inline const char* nameOf(Automation a) {
  switch (a) {
    case Automation::Steady: return "steady";
    case Automation::CutoffSweep: return "cutoff-sweep";
    case Automation::Everything: return "everything";
  }
  return "?";
}

// Parameter values from integer ratios only, so every build sets exactly the
// same floats.
inline float ratio(int numerator, int denominator) {
  return static_cast<float>(numerator % (denominator + 1)) / static_cast<float>(denominator);
}

// Sets the parameters the pattern gives for the block that starts at `frame`,
// through `set(index, value)`, before that block is processed.
template <typename Set>
void automate(Set set, Automation a, int frame) {
  const int step = frame / 64;  // the same automation whatever the block size
  switch (a) {
    case Automation::Steady:
      if (frame == 0) {
        set(0, 0.9f);
        set(1, 0.25f);
        set(4, 0.2f);
      }
      break;
    case Automation::CutoffSweep:
      set(0, 0.05f + 0.9f * ratio(step, 255));
      break;
    case Automation::Everything:
      for (int p = 0; p < 6; ++p) set(p, ratio(step * (3 + 2 * p) + p, 40));
      set(4, 0.3f * ratio(step * 11, 40));  // drive up to 3^4
      break;
  }
}

class Fnv1a {
 public:
  void add(const void* data, size_t size) {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) hash_ = (hash_ ^ bytes[i]) * 1099511628211ull;
  }
  uint64_t value() const { return hash_; }

 private:
  uint64_t hash_ = 14695981039346656037ull;
};

// Every scenario of the set in its fixed order, each rendered by
// `render(Sample{}, rate, block, automation)` (the first argument picks the
// sample type) and printed as one line with its hash: the lines every
// renderer of every format must print alike.
template <typename Render>
void printScenarioHashes(Render render) {
  for (int precision : {64, 32})
    for (float rate : kSampleRates)
      for (int block : kBlockSizes)
        for (Automation a : kAutomations) {
          const uint64_t hash = precision == 64 ? render(double{}, rate, block, a) : render(float{}, rate, block, a);
          std::printf("%d-bit %6.0f Hz block %4d %-12s %016" PRIx64 "\n", precision, static_cast<double>(rate),
                      block, nameOf(a), hash);
        }
}

}  // namespace keldarro::testing
