/*
 * Widens bytes to UTF-16 units and narrows ASCII units back, one unit per character.
 */
#include "utf16_text.h"

namespace vst3 {

void copyToUtf16(const char* text, char16* out, std::size_t capacity) {
  if (out == nullptr || capacity == 0) return;
  std::size_t i = 0;
  if (text != nullptr)
    for (; i + 1 < capacity && text[i] != '\0'; ++i) out[i] = static_cast<char16>(static_cast<unsigned char>(text[i]));
  out[i] = 0;
}

bool copyAsciiFromUtf16(const char16* text, std::size_t maxUnits, char* out, std::size_t capacity) {
  if (out == nullptr || capacity == 0) return false;
  out[0] = '\0';
  if (text == nullptr) return false;
  for (std::size_t i = 0; i < maxUnits; ++i) {
    const char16 unit = text[i];
    // Tested before the room check, so with a capacity of 4 "abc" fits, while "abcd" breaks off at
    // i = 3.
    if (unit == 0) {
      out[i] = '\0';
      return true;
    }
    if (unit >= 0x80 || i + 1 >= capacity) break;
    out[i] = static_cast<char>(unit);
  }
  // Drops the part already copied.
  out[0] = '\0';
  return false;
}

}  // namespace vst3
