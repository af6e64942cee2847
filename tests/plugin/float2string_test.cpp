// Display texts: the fixed 8-character form, cut and never rounded, and the
// readable forms for what does not fit.
#include "float2string.h"
#include "parameter_table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kMax = std::numeric_limits<float>::max();

struct DisplayCase {
  float value;
  const char* text;
};

std::string display(float value, int32_t maxLen = keldarro::kParameterTextLength) {
  char buffer[32];
  std::memset(buffer, 'X', sizeof buffer);
  float2string(value, buffer, maxLen);
  // Exactly maxLen + 1 characters are written, the last a terminator.
  EXPECT_EQ(buffer[maxLen], '\0') << value;
  EXPECT_EQ(buffer[maxLen + 1], 'X') << value;
  return buffer;
}

TEST(Float2String, FixedFormCutsAfterTheLastDigitThatFits) {
  const DisplayCase cases[] = {
      {0.5f, "0.500000"},
      {1.0f, "1.000000"},
      {0.0f, "0.000000"},
      {-0.0f, "0.000000"},
      {0.1f, "0.100000"},
      {0.7f, "0.699999"},
      {1.5f, "1.500000"},
      {12.5f, "12.50000"},
      {-0.5f, "-0.50000"},
      {0.9999999f, "0.999999"},
      {1e-7f, "0.000000"},
      {-1e-7f, "-0.00000"},
      {123456.78f, "123456.7"},
      {-12345.678f, "-12345.6"},
      // The widest integer parts that still fit: nothing after the point.
      {9999999.0f, "9999999."},
      {-999999.0f, "-999999."},
  };
  for (const DisplayCase& c : cases) EXPECT_EQ(display(c.value), c.text) << c.value;
}

TEST(Float2String, IntegerPartsTooWideForEightCharactersUseExponentForm) {
  const DisplayCase cases[] = {
      {1e7f, "1.00e+07"},    {12345678.0f, "1.23e+07"}, {-1e6f, "-1.0e+06"},
      {-2.5e9f, "-2.5e+09"}, {kMax, "3.40e+38"},        {-kMax, "-3.4e+38"},
  };
  for (const DisplayCase& c : cases) {
    const std::string text = display(c.value);
    EXPECT_EQ(text, c.text) << c.value;
    EXPECT_LE(text.size(), 8u);
  }
}

TEST(Float2String, NonFiniteValuesHaveNames) {
  EXPECT_EQ(display(kInf), "inf");
  EXPECT_EQ(display(-kInf), "-inf");
  EXPECT_EQ(display(std::numeric_limits<float>::quiet_NaN()), "nan");
}

TEST(Float2String, OtherLimitsSetTheTotalLength) {
  EXPECT_EQ(display(0.5f, 4), "0.50");
  EXPECT_EQ(display(0.7f, 12), "0.6999999880");
  EXPECT_EQ(display(0.5f, 0), "");
}

// A null text is never written to, whatever the value and the limit: the
// calls return, in a process of their own so that a write shows as its end.
TEST(Float2String, NullTextIsLeftAlone) {
  EXPECT_EXIT(
      {
        for (float value : {0.5f, -12345.678f, 1e7f, kMax, kInf, std::numeric_limits<float>::quiet_NaN()})
          for (int32_t limit : {keldarro::kParameterTextLength, 0, -1, 4, 1000}) float2string(value, nullptr, limit);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
