// The display text of a parameter value, the same in every format (the VST 2.4
// base classes' formatter, whose texts every host of Keldarro has shown).
#pragma once

#include <cstdint>

// Writes `value` with a fixed total of `maxLen` characters: an optional minus
// sign, the integer part, a point and as many fraction digits as fit, cut and
// never rounded (0.7f shows as 0.699999 with maxLen 8). A value whose integer
// part does not fit is written in exponent form within `maxLen` characters;
// infinities read "inf" and "-inf", NaN "nan". `text` must hold maxLen + 1
// characters; a null `text` is left alone.
void float2string(float value, char* text, int32_t maxLen);
