// Texts between the core's 8-bit ASCII and the interface's UTF-16.
#pragma once

#include <cstddef>

#include "vst3_types.h"

namespace vst3 {

// Copies `text` into `out`, which holds `capacity` units, cut to fit and
// always NUL-terminated. Bytes beyond ASCII are not expected here.
void copyToUtf16(const char* text, char16* out, std::size_t capacity);

// Copies an ASCII-only UTF-16 text of at most `capacity` - 1 units into
// `out`; false (with `out` empty) for anything else or a text without its
// NUL within `maxUnits` units.
bool copyAsciiFromUtf16(const char16* text, std::size_t maxUnits, char* out, std::size_t capacity);

}  // namespace vst3
