// The core's parameters: setting, reading and their texts both ways.
#include <charconv>
#include <cmath>
#include <cstring>

#include "float2string.h"
#include "keldarro_core.h"

namespace keldarro {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t'; }

// Display texts are cut, not rounded, so the float nearest to a text may show
// as the text one digit lower. The floats a few steps either side of it are
// tried for the one that shows the text itself.
constexpr int kNeighboursTried = 4;

float valueShowingText(float nearest, const char* text, std::size_t length) {
  char shown[kParameterTextLength + 1];
  float candidates[2 * kNeighboursTried + 1];
  candidates[0] = nearest;
  float up = nearest;
  float down = nearest;
  for (int i = 0; i < kNeighboursTried; ++i) {
    up = std::nextafter(up, INFINITY);
    down = std::nextafter(down, -INFINITY);
    candidates[1 + 2 * i] = up;
    candidates[2 + 2 * i] = down;
  }
  for (float candidate : candidates) {
    KeldarroCore::valueText(candidate, shown);
    if (std::strlen(shown) == length && std::memcmp(shown, text, length) == 0) return candidate;
  }
  return nearest;
}

}  // namespace

void KeldarroCore::setParameter(int32_t index, float value) {
  if (std::isnan(value)) return;
  engine_.parameters().set(index, value);
}

void KeldarroCore::parameterText(int32_t index, char* text) const {
  if (isParameterIndex(index)) valueText(parameter(index), text);
}

void KeldarroCore::valueText(float value, char* text) { float2string(value, text, kParameterTextLength); }

bool KeldarroCore::parseParameterText(const char* text, float& value) {
  if (text == nullptr) return false;
  const char* first = text;
  while (isSpace(*first)) ++first;
  const char* last = first + std::strlen(first);
  while (last > first && isSpace(last[-1])) --last;
  if (first == last) return false;
  // from_chars reads the C locale's form whatever the host's locale is.
  double parsed = 0.0;
  const std::from_chars_result r = std::from_chars(first, last, parsed);
  if (r.ec != std::errc() || r.ptr != last || std::isnan(parsed)) return false;
  value = valueShowingText(static_cast<float>(parsed), first, static_cast<std::size_t>(last - first));
  return true;
}

}  // namespace keldarro
