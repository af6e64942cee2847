// The front end's own pieces: JSON text and output format choice.
#include <gtest/gtest.h>

#include <sndfile.h>

#include "host_error.h"
#include "json_writer.h"
#include "sound_format.h"

namespace vst2host {
namespace {

TEST(JsonText, EscapesWhatJsonCannotCarryAndKeepsValidUtf8) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "\"plain\""},
      {"quote \" and \\", "\"quote \\\" and \\\\\""},
      {"tab\tnewline\n", "\"tab\\tnewline\\n\""},
      {std::string("nul\0here", 8), "\"nul\\u0000here\""},
      {"\x01\x1f\x7f", "\"\\u0001\\u001f\\u007f\""},
      {"\xc2\xb0" "C", "\"\xc2\xb0" "C\""},               // a valid two-byte sequence stays
      {"\xb0" "C", "\"\\u00b0C\""},                        // a lone continuation byte is Latin-1
      {"\xe2\x82", "\"\\u00e2\\u0082\""},                  // a cut sequence
      {"\xc0\xaf", "\"\\u00c0\\u00af\""},                  // an overlong slash
      {"\xed\xa0\x80", "\"\\u00ed\\u00a0\\u0080\""},       // a surrogate
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(jsonEscaped(text), expected);
}

TEST(JsonText, FloatsReadBackExactlyInTheFewestDigits) {
  const std::pair<float, const char*> cases[] = {
      {0.5f, "0.5"}, {0.1f, "0.1"}, {1.0f, "1"}, {0.0f, "0"}, {0.571582f, "0.571582"}, {1e-7f, "1e-07"}};
  for (const auto& [value, expected] : cases) EXPECT_EQ(shortestFloatText(value), expected);
  for (float value : {0.3f, 0.7f, 1.0f / 3.0f, 123456.789f}) {
    EXPECT_EQ(std::strtof(shortestFloatText(value).c_str(), nullptr), value);
  }
}

TEST(JsonText, NestsWithCommasInTheRightPlaces) {
  JsonWriter json;
  json.beginObject();
  json.key("a").value(1).key("list").beginArray().value("x").value(true).endArray();
  json.key("empty").beginArray().endArray();
  json.key("nan").value(std::numeric_limits<float>::quiet_NaN());
  json.endObject();
  EXPECT_EQ(json.text(),
            "{\n  \"a\": 1,\n  \"list\": [\n    \"x\",\n    true\n  ],\n  \"empty\": [],\n  \"nan\": null\n}\n");
}

TEST(OutputFormat, KeepsTheInputsUnlessToldAndFallsBackWhereItMust) {
  const int wav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  const struct {
    int input;
    const char* request;
    int expected;
  } cases[] = {
      {wav16, "", wav16},
      {wav16, "flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
      {wav16, "float", SF_FORMAT_WAV | SF_FORMAT_FLOAT},
      {wav16, "aiff:pcm24", SF_FORMAT_AIFF | SF_FORMAT_PCM_24},
      {SF_FORMAT_WAV | SF_FORMAT_DOUBLE, "flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24},  // FLAC has no doubles
      {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, "ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(outputFormat(c.input, c.request, 2, 44100), c.expected) << c.request;
  }
}

TEST(OutputFormat, RefusesNamesAndCombinationsItCannotWrite) {
  const int wav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  for (const char* request : {"mp9", "wav:", "wav:pcm7", ":float", "flac:double"}) {
    EXPECT_THROW(outputFormat(wav16, request, 2, 44100), HostError) << request;
  }
}

TEST(OutputFormat, ClippingIsReportedOnlyWhereValuesBeyondFullScaleAreLost) {
  EXPECT_TRUE(clipsBeyondFullScale(SF_FORMAT_WAV | SF_FORMAT_PCM_16));
  EXPECT_TRUE(clipsBeyondFullScale(SF_FORMAT_FLAC | SF_FORMAT_PCM_24));
  EXPECT_FALSE(clipsBeyondFullScale(SF_FORMAT_WAV | SF_FORMAT_FLOAT));
  EXPECT_FALSE(clipsBeyondFullScale(SF_FORMAT_CAF | SF_FORMAT_DOUBLE));
}

}  // namespace
}  // namespace vst2host
