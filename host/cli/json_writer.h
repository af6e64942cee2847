// Builds indented JSON text with the commas and escapes in the right
// places; text that is not valid UTF-8 (plug-ins' names sometimes are not)
// is carried over byte by byte as Latin-1.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vst2host {

class JsonWriter {
 public:
  JsonWriter& beginObject();
  JsonWriter& endObject();
  JsonWriter& beginArray();
  JsonWriter& endArray();
  JsonWriter& key(std::string_view name);
  JsonWriter& value(std::string_view text);
  JsonWriter& value(const char* text) { return value(std::string_view(text)); }
  JsonWriter& value(long long number);
  JsonWriter& value(int number) { return value(static_cast<long long>(number)); }
  // The shortest text that reads back as the same float; null for NaN or infinity.
  JsonWriter& value(float number);
  JsonWriter& value(double number);
  JsonWriter& value(bool flag);

  const std::string& text() const { return out_; }

 private:
  void beforeValue();
  void open(char bracket);
  void close(char bracket);
  void newline();

  std::string out_;
  std::vector<bool> hasItems_;
  bool afterKey_ = false;
};

std::string jsonEscaped(std::string_view text);

// The shortest decimal text that parses back to exactly this float.
std::string shortestFloatText(float value);
std::string shortestDoubleText(double value);

}  // namespace vst2host
