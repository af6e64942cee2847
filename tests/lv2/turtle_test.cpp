// The numbers the Turtle generator writes: every float comes back as itself,
// and as a decimal (with a point), which is the type LV2 reads ranges as.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "turtle_description.h"

namespace keldarro::lv2 {
namespace {

TEST(TurtleDecimal, ReadsBackAsTheSameFloatAndAlwaysHasAPoint) {
  const struct {
    float value;
    const char* text;
  } cases[] = {{0.0f, "0.0"}, {1.0f, "1.0"}, {0.5f, "0.5"}, {0.1f, "0.1"}, {-2.0f, "-2.0"}, {0.7f, "0.7"}};
  for (const auto& c : cases) EXPECT_EQ(turtleDecimal(c.value), c.text);
  for (const float value : {0.1f, 1.0f / 3.0f, 1e-7f, 123456.79f}) {
    const std::string text = turtleDecimal(value);
    const float back = std::strtof(text.c_str(), nullptr);
    EXPECT_EQ(std::memcmp(&back, &value, sizeof value), 0) << text;
    EXPECT_NE(text.find_first_of(".e"), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace keldarro::lv2
