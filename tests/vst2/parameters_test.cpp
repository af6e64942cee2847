// The six parameters through the record: stored as given (NaN refused),
// named, labelled and displayed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "plugin_fixture.h"

namespace keldarro::testing {
namespace {

// Checks the six parameters purely through the record's entries and text opcodes. Values are
// written and read back, often as raw bits, because an ordinary comparison treats 0 and -0 as
// equal. Refusals are tested by storing a recognisable value first or by reading the defaults
// again afterwards.
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Takes in the first two indices past the end, the one before the start and both extremes of the
// type, where careless index arithmetic would overflow.
constexpr VstInt32 kOutOfRange[] = {6, 7, -1, INT32_MIN, INT32_MAX};

TEST(Parameters, StartAtTheirDefaults) {
  auto k = makeInstance();
  const float defaults[] = {0.5f, 0.0f, 1.0f, 0.0f, 0.1f, 1.0f};
  for (VstInt32 i = 0; i < 6; ++i) EXPECT_EQ(bitsOf(getParameter(*k, i)), bitsOf(defaults[i])) << i;
}

TEST(Parameters, StoreTheHostsValueUnchanged) {
  auto k = makeInstance();
  // Nothing is clamped to 0..1. The last value is a subnormal float, which would come back as 0 if
  // it were flushed on the way.
  const float values[] = {0.25f, 1.5f, -3.0f, kInf, -kInf, 1e-40f};
  for (float v : values) {
    setParameter(*k, 1, v);
    EXPECT_EQ(bitsOf(getParameter(*k, 1)), bitsOf(v)) << v;
  }
}

// A NaN cutoff would leave the resampler's phase NaN for good.
TEST(Parameters, NaNIsRefused) {
  auto k = makeInstance();
  for (VstInt32 i = 0; i < 6; ++i) {
    // None of the defaults is 0.75, so its survival shows that the NaN was ignored and did not
    // reset the parameter.
    setParameter(*k, i, 0.75f);
    setParameter(*k, i, kNaN);
    setParameter(*k, i, -kNaN);
    EXPECT_EQ(getParameter(*k, i), 0.75f) << i;
  }
}

TEST(Parameters, OutOfRangeIndicesTouchNothing) {
  auto k = makeInstance();
  for (VstInt32 index : kOutOfRange) {
    setParameter(*k, index, 0.3f);
    EXPECT_EQ(getParameter(*k, index), 0.0f) << index;
    for (VstInt32 kind : {effGetParamName, effGetParamLabel, effGetParamDisplay}) {
      const TextAnswer a = askText(*k, kind, index);
      EXPECT_EQ(a.result, 0);
      // The result is 0 for valid indices as well, so the untouched buffer is what shows that the
      // index was refused.
      EXPECT_TRUE(a.untouched) << "opcode " << kind << " index " << index;
    }
  }
  const float defaults[] = {0.5f, 0.0f, 1.0f, 0.0f, 0.1f, 1.0f};
  // Reading all six again shows that no bad index landed on a real parameter; 0.3 is not among the
  // defaults.
  for (VstInt32 i = 0; i < 6; ++i) EXPECT_EQ(getParameter(*k, i), defaults[i]);
}

TEST(Parameters, NamesAndEmptyLabels) {
  auto k = makeInstance();
  const char* names[] = {"Cutoff", "Over", "Under", "Meltdwn", "Drive", "Output"};
  for (VstInt32 i = 0; i < 6; ++i) {
    const TextAnswer name = askText(*k, effGetParamName, i);
    EXPECT_EQ(name.result, 0);
    EXPECT_EQ(name.text, names[i]);
    const TextAnswer label = askText(*k, effGetParamLabel, i);
    EXPECT_EQ(label.result, 0);
    // An empty label still has to write its terminator, or the buffer's 'X' filling would come
    // back as the text.
    EXPECT_EQ(label.text, "");
  }
}

TEST(Parameters, DisplaysShowTheStoredValue) {
  auto k = makeInstance();
  const char* fresh[] = {"0.500000", "0.000000", "1.000000", "0.000000", "0.100000", "1.000000"};
  for (VstInt32 i = 0; i < 6; ++i) EXPECT_EQ(askText(*k, effGetParamDisplay, i).text, fresh[i]) << i;

  // Finite values fill eight characters and are cut there, not rounded: 0.7f is about 0.69999999,
  // so it shows as 0.699999. A minus sign or a second integer digit costs a decimal, and 2.5e7
  // changes to exponent form to fit.
  const struct {
    float value;
    const char* text;
  } shown[] = {{0.7f, "0.699999"},   {1.5f, "1.500000"}, {-0.5f, "-0.50000"}, {12.5f, "12.50000"},
               {2.5e7f, "2.50e+07"}, {kInf, "inf"},      {-kInf, "-inf"}};
  for (const auto& s : shown) {
    setParameter(*k, 2, s.value);
    EXPECT_EQ(askText(*k, effGetParamDisplay, 2).text, s.text) << s.value;
  }
}

}  // namespace
}  // namespace keldarro::testing
