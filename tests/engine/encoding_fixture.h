// The engine's two encodings as a test parameter: SSE2, which every CPU
// runs, and VEX (AVX2 and FMA), which the engine takes where the CPU has it.
// On a CPU without those, an engine asked for VEX runs SSE2, and a test of
// it would compare SSE2 with SSE2 and pass without testing anything: such a
// case is skipped, with the reason in the report.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>

#include "engine/engine.h"

namespace keldarro::testing {

enum class Encoding { kSse2, kVex };

inline const char* nameOf(Encoding e) { return e == Encoding::kSse2 ? "Sse2" : "Vex"; }
inline void PrintTo(Encoding e, std::ostream* os) { *os << nameOf(e); }

// What the engine asks of the CPU before it takes the VEX encoding.
inline bool cpuRunsVex() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

inline Encoding encodingOf(Encoding e) { return e; }
template <typename... Rest>
Encoding encodingOf(const std::tuple<Encoding, Rest...>& param) {
  return std::get<0>(param);
}

// A fixture over the encoding, or over a tuple that leads with it: the
// engines a test makes take the encoding of its parameter.
template <typename Param = Encoding>
class EncodingTest : public ::testing::TestWithParam<Param> {
 protected:
  void SetUp() override {
    if (encoding() == Encoding::kVex && !cpuRunsVex())
      GTEST_SKIP() << "this CPU has no AVX2 and FMA: its engines run SSE2, which the Sse2 case tests";
    selectBaselineEncoding(encoding() == Encoding::kSse2);
  }
  void TearDown() override { selectBaselineEncoding(false); }
  Encoding encoding() const { return encodingOf(this->GetParam()); }
};

inline std::string encodingName(const ::testing::TestParamInfo<Encoding>& info) { return nameOf(info.param); }

}  // namespace keldarro::testing
