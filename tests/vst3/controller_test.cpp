// The parameters as the controller lists, shows, converts and sets them.
#include <cmath>
#include <limits>

#include "keldarro_core.h"
#include "vst3_fixture.h"

namespace keldarro::testing {
namespace {

// Widens one char to one unit, which is right for ASCII only; a character beyond that has to be
// written as a u"" literal, as one test below does.
std::u16string u16(const char* s) {
  std::u16string out;
  for (; *s; ++s) out += static_cast<char16_t>(*s);
  return out;
}

// Reads up to the terminating zero and cuts each unit down to a char, so the text must be
// terminated and is expected to be ASCII.
std::string ascii(const char16* s) {
  std::string out;
  for (; *s; ++s) out += static_cast<char>(*s);
  return out;
}

TEST(Controller, ListsTheSixParametersAsEveryFormatDoes) {
  Instance i;
  ASSERT_TRUE(i.ok());
  ASSERT_EQ(i.controller->getParameterCount(), 6);
  for (int32 index = 0; index < 6; ++index) {
    ParameterInfo info;
    // With no zero byte left in the structure, the titles and units end properly only if the
    // plug-in writes the terminators itself.
    std::memset(&info, 0x55, sizeof info);
    ASSERT_EQ(i.controller->getParameterInfo(index, &info), kResultOk);
    EXPECT_EQ(info.id, static_cast<ParamID>(index));
    EXPECT_EQ(ascii(info.title), kParameterTable[index].name);
    EXPECT_EQ(ascii(info.shortTitle), kParameterTable[index].name);
    EXPECT_EQ(ascii(info.units), "");
    EXPECT_EQ(info.stepCount, 0);
    // The table holds floats, so the default is widened from float: 0.1f becomes about
    // 0.100000001, which is not equal to the double 0.1.
    EXPECT_EQ(info.defaultNormalizedValue, static_cast<double>(kParameterTable[index].defaultValue));
    EXPECT_EQ(info.unitId, kRootUnitId);
    EXPECT_EQ(info.flags, kCanAutomate);
    EXPECT_EQ(i.controller->getParamNormalized(info.id), info.defaultNormalizedValue) << "starts at its default";
  }
  ParameterInfo info{};
  EXPECT_EQ(i.controller->getParameterInfo(6, &info), kInvalidArgument);
  EXPECT_EQ(i.controller->getParameterInfo(-1, &info), kInvalidArgument);
  EXPECT_EQ(i.controller->getParameterInfo(0, nullptr), kInvalidArgument);
}

// The texts are the core's for the value given (through float), and read
// back to a value that shows as the same text.
TEST(Controller, TextsBothWaysAreTheCoresTexts) {
  Instance i;
  ASSERT_TRUE(i.ok());
  // 0.999999999 is nearer to 1 than to the float just below it, so it becomes 1.0f and has to show
  // the same text as 1.0.
  for (double value : {0.0, 0.5, 0.7, 0.1, 1.0, 1.0 / 3.0, 0.999999999}) {
    String128 text;
    std::memset(text, 0x55, sizeof text);
    ASSERT_EQ(i.controller->getParamStringByValue(2, value, text), kResultOk);
    char expected[kParameterTextLength + 1] = {};
    KeldarroCore::valueText(static_cast<float>(value), expected);
    EXPECT_EQ(ascii(text), expected) << value;
    ParamValue back = -1.0;
    ASSERT_EQ(i.controller->getParamValueByString(2, text, &back), kResultOk) << expected;
    String128 again{};
    // `back` may differ from `value`, because the text can hold fewer digits; what must hold is
    // that showing it again gives the same text.
    i.controller->getParamStringByValue(2, back, again);
    EXPECT_EQ(ascii(again), expected);
  }
  // Blanks around a number are accepted and numbers out of range are clamped, so "7" gives 1 and
  // "-3" gives 0. Anything else after the number refuses the whole text. The value in a refused
  // row is not compared.
  const struct {
    const char* text;
    tresult result;
    double value;
  } parsed[] = {{" 0.25 ", kResultOk, 0.25}, {"1", kResultOk, 1.0},       {"7", kResultOk, 1.0},
                {"-3", kResultOk, 0.0},      {"nan", kResultFalse, 0.0}, {"", kResultFalse, 0.0},
                {"0.5 dB", kResultFalse, 0.0}, {"loud", kResultFalse, 0.0}};
  for (const auto& p : parsed) {
    std::u16string text = u16(p.text);
    ParamValue value = -1.0;
    EXPECT_EQ(i.controller->getParamValueByString(0, text.data(), &value), p.result) << p.text;
    if (p.result == kResultOk) {
      EXPECT_EQ(value, static_cast<double>(static_cast<float>(p.value))) << p.text;
    }
  }
  // The number is followed by a character outside ASCII, which must make the text invalid and not
  // be dropped or cut down to something else.
  std::u16string wide = u"0.5\u00e9";
  ParamValue value = 0.0;
  EXPECT_EQ(i.controller->getParamValueByString(0, wide.data(), &value), kResultFalse);
  String128 text{};
  EXPECT_EQ(i.controller->getParamStringByValue(6, 0.5, text), kInvalidArgument);
  EXPECT_EQ(i.controller->getParamStringByValue(0, 0.5, nullptr), kInvalidArgument);
  EXPECT_EQ(i.controller->getParamValueByString(6, text, &value), kInvalidArgument);
  EXPECT_EQ(i.controller->getParamValueByString(0, nullptr, &value), kInvalidArgument);
  EXPECT_EQ(i.controller->getParamValueByString(0, text, nullptr), kInvalidArgument);
}

// Set values are held to 0..1 and kept as the core keeps them (as float);
// NaN and unknown ids change nothing.
TEST(Controller, SetValuesAreHeldToTheRangeAndNaNIsRefused) {
  Instance i;
  ASSERT_TRUE(i.ok());
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The rows run in order on the one parameter: the NaN row reads 1.0 because the infinity before
  // it left that value, so moving a row changes what it should read.
  const struct {
    double set;
    tresult result;
    double reads;
  } cases[] = {{0.3, kResultOk, static_cast<double>(0.3f)}, {1.5, kResultOk, 1.0}, {-inf, kResultOk, 0.0},
               {inf, kResultOk, 1.0},                        {nan, kInvalidArgument, 1.0}};
  for (const auto& c : cases) {
    EXPECT_EQ(i.controller->setParamNormalized(3, c.set), c.result) << c.set;
    EXPECT_EQ(i.controller->getParamNormalized(3), c.reads) << c.set;
  }
  EXPECT_EQ(i.controller->setParamNormalized(6, 0.5), kInvalidArgument);
  // The largest ID is -1 when taken as a signed number, so a check of the upper bound alone on a
  // signed copy would let it through.
  EXPECT_EQ(i.controller->setParamNormalized(0xFFFFFFFFu, 0.5), kInvalidArgument);
  EXPECT_EQ(i.controller->getParamNormalized(6), 0.0);
  // Plain values are the normalized ones, clamped on the way in.
  EXPECT_EQ(i.controller->normalizedParamToPlain(0, 0.25), 0.25);
  EXPECT_EQ(i.controller->normalizedParamToPlain(0, 1.0), 1.0);
  EXPECT_EQ(i.controller->plainParamToNormalized(0, 2.0), 1.0);
  EXPECT_EQ(i.controller->plainParamToNormalized(0, -1.0), 0.0);
  // Conversion has no earlier value to keep, so NaN becomes 0 here, whereas setParamNormalized
  // refuses it.
  EXPECT_EQ(i.controller->plainParamToNormalized(0, nan), 0.0);
  // An unknown ID gives 0, not the 0.5 passed in, even though the conversion is otherwise the
  // identity.
  EXPECT_EQ(i.controller->normalizedParamToPlain(9, 0.5), 0.0);
}

}  // namespace
}  // namespace keldarro::testing
