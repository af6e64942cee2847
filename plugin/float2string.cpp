#include "float2string.h"

#include <charconv>
#include <cmath>
#include <cstddef>

#include "bounded_copy.h"

namespace {

// Longest text this formatter composes. Formats ask for 8 characters;
// the head room only keeps odd callers within a small stack buffer.
constexpr int kLongestText = 24;

// Below 2^53 every step of the digit loops is exact in double arithmetic.
constexpr double kLargestExactInteger = 9007199254740992.0;

// Decimal digits of the integer-valued `integerPart`, at least one.
int integerDigitCount(double integerPart) {
  int digits = 1;
  for (double bound = 10.0; integerPart >= bound && digits < kLongestText; bound *= 10.0) ++digits;
  return digits;
}

// Writes the integer-valued `integerPart` in decimal; returns its length.
int writeInteger(double integerPart, char* out) {
  const int digits = integerDigitCount(integerPart);
  for (int i = digits - 1; i >= 0; --i) {
    const double digit = std::fmod(integerPart, 10.0);
    out[i] = static_cast<char>('0' + static_cast<int>(digit));
    integerPart = (integerPart - digit) / 10.0;
  }
  return digits;
}

// The first `count` digits of `fraction` (0 <= fraction < 1), cut, not
// rounded: they are read from fraction × 10^count lowest digit first.
void writeFraction(double fraction, int count, char* out) {
  double scale = 1.0;
  for (int i = 0; i < count; ++i) scale *= 10.0;
  double remaining = fraction * scale;
  for (int i = count - 1; i >= 0; --i) {
    const int digit = remaining > 0.0 ? static_cast<int>(std::fmod(std::trunc(remaining), 10.0)) : 0;
    out[i] = static_cast<char>('0' + digit);
    remaining /= 10.0;
  }
}

bool fitsFixedForm(double magnitude, bool negative, int limit) {
  if (magnitude >= kLargestExactInteger) return false;
  const int signLength = negative ? 1 : 0;
  return signLength + integerDigitCount(std::floor(magnitude)) + 1 <= limit;
}

// Fills `out` with exactly `limit` characters of fixed-point text and a
// terminator.
void writeFixedForm(double value, int limit, char* out) {
  int length = 0;
  if (value < 0.0) out[length++] = '-';
  const double magnitude = std::fabs(value);
  const double integerPart = std::floor(magnitude);
  length += writeInteger(integerPart, out + length);
  out[length++] = '.';
  writeFraction(magnitude - integerPart, limit - length, out + length);
  out[limit] = '\0';
}

// "d.dde+XX" with as many mantissa digits as `limit` leaves room for. The
// standard formatter is used because it ignores the host's locale.
void writeExponentForm(double value, int limit, char* out) {
  const int signLength = value < 0.0 ? 1 : 0;
  const int fixedPart = signLength + 6;  // "d." and "e+XX"
  const int precision = limit > fixedPart ? limit - fixedPart : 0;
  const std::to_chars_result r =
      std::to_chars(out, out + kLongestText, value, std::chars_format::scientific, precision);
  *(r.ec == std::errc() ? r.ptr : out) = '\0';
}

void writeNonFinite(double value, char* out) {
  const char* text = std::isnan(value) ? "nan" : (value < 0.0 ? "-inf" : "inf");
  boundedCopy(out, text, 4);
}

}  // namespace

void float2string(float value, char* text, int32_t maxLen) {
  if (text == nullptr) return;
  const int limit = maxLen < 0 ? 0 : (maxLen > kLongestText ? kLongestText : static_cast<int>(maxLen));
  const double wide = static_cast<double>(value);
  char composed[kLongestText + 8] = {};
  if (!std::isfinite(wide)) {
    writeNonFinite(wide, composed);
  } else if (fitsFixedForm(std::fabs(wide), wide < 0.0, limit)) {
    writeFixedForm(wide, limit, composed);
  } else {
    writeExponentForm(wide, limit, composed);
  }
  boundedCopy(text, composed, static_cast<std::size_t>(limit));
}
