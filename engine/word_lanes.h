// Four 32-bit words in one SSE2 register (and eight in an AVX2 one): the
// generators' states, stepped side by side, and bit patterns compared
// without a call. The integer counterpart of stereo_value.h, with its rules:
// each wrapper is one instruction forced inline; words are unsigned, and
// shifts bring in zeros.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "engine/inlining.h"
#include "engine/quad_value.h"
#include "engine/stereo_value.h"

#define KELDARRO_WIDE_WORDS_INLINE inline __attribute__((always_inline, target("avx2,fma")))

namespace keldarro {

struct WordLanes {
  __m128i w;
};

// Words 0 and 1 as given, 2 and 3 zero.
KELDARRO_ALWAYS_INLINE WordLanes lowWordsOf(uint32_t first, uint32_t second) {
  return {_mm_set_epi32(0, 0, static_cast<int32_t>(second), static_cast<int32_t>(first))};
}
KELDARRO_ALWAYS_INLINE WordLanes allWords(uint32_t x) { return {_mm_set1_epi32(static_cast<int32_t>(x))}; }
KELDARRO_ALWAYS_INLINE uint32_t firstWordOf(WordLanes x) { return static_cast<uint32_t>(_mm_cvtsi128_si32(x.w)); }
KELDARRO_ALWAYS_INLINE uint32_t secondWordOf(WordLanes x) {
  return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(x.w, 4)));
}

// Sixteen bytes from anywhere; eight bytes to or from the low half.
KELDARRO_ALWAYS_INLINE WordLanes loadWords(const void* from) {
  return {_mm_loadu_si128(static_cast<const __m128i*>(from))};
}
KELDARRO_ALWAYS_INLINE WordLanes loadLowHalf(const void* from) {
  return {_mm_loadl_epi64(static_cast<const __m128i*>(from))};
}
KELDARRO_ALWAYS_INLINE void storeLowHalf(void* to, WordLanes x) { _mm_storel_epi64(static_cast<__m128i*>(to), x.w); }

KELDARRO_ALWAYS_INLINE WordLanes operator^(WordLanes a, WordLanes b) { return {_mm_xor_si128(a.w, b.w)}; }
KELDARRO_ALWAYS_INLINE WordLanes operator&(WordLanes a, WordLanes b) { return {_mm_and_si128(a.w, b.w)}; }
template <int kBits>
KELDARRO_ALWAYS_INLINE WordLanes shiftedLeft(WordLanes x) {
  return {_mm_slli_epi32(x.w, kBits)};
}
template <int kBits>
KELDARRO_ALWAYS_INLINE WordLanes shiftedRight(WordLanes x) {
  return {_mm_srli_epi32(x.w, kBits)};
}

// All ones in the words where a and b are equal.
KELDARRO_ALWAYS_INLINE WordLanes equalWords(WordLanes a, WordLanes b) { return {_mm_cmpeq_epi32(a.w, b.w)}; }
// Whether every bit is set.
KELDARRO_ALWAYS_INLINE bool allBitsSet(WordLanes x) { return _mm_movemask_epi8(x.w) == 0xFFFF; }

// Words a0 b0 a1 b1 and a2 b2 a3 b3: each word of a beside one of b, as the
// low and the high half of a double.
KELDARRO_ALWAYS_INLINE WordLanes interleaveLow(WordLanes a, WordLanes b) { return {_mm_unpacklo_epi32(a.w, b.w)}; }
KELDARRO_ALWAYS_INLINE WordLanes interleaveHigh(WordLanes a, WordLanes b) { return {_mm_unpackhi_epi32(a.w, b.w)}; }
// The low halves of a and b, a's first; the high half of x in both halves.
KELDARRO_ALWAYS_INLINE WordLanes lowHalvesOf(WordLanes a, WordLanes b) { return {_mm_unpacklo_epi64(a.w, b.w)}; }
KELDARRO_ALWAYS_INLINE WordLanes highHalfOf(WordLanes x) { return {_mm_unpackhi_epi64(x.w, x.w)}; }

// The same bits as two doubles.
KELDARRO_ALWAYS_INLINE StereoValue asDoubleBits(WordLanes x) { return {_mm_castsi128_pd(x.w)}; }
// Words 0 and 1 as signed integers, converted exactly.
KELDARRO_ALWAYS_INLINE StereoValue lowWordsAsSigned(WordLanes x) { return {_mm_cvtepi32_pd(x.w)}; }

// Eight words, for the code compiled for CPUs with AVX2.
struct WideWordLanes {
  __m256i w;
};

// Words 0 to 3 from `low`, 4 to 7 from `high`.
KELDARRO_WIDE_WORDS_INLINE WideWordLanes wideWordsOf(WordLanes low, WordLanes high) {
  return {_mm256_set_m128i(high.w, low.w)};
}
KELDARRO_WIDE_WORDS_INLINE WideWordLanes allWideWords(uint32_t x) {
  return {_mm256_set1_epi32(static_cast<int32_t>(x))};
}
KELDARRO_WIDE_WORDS_INLINE WordLanes lowWordsOf(WideWordLanes x) { return {_mm256_castsi256_si128(x.w)}; }
KELDARRO_WIDE_WORDS_INLINE WordLanes highWordsOf(WideWordLanes x) { return {_mm256_extracti128_si256(x.w, 1)}; }

KELDARRO_WIDE_WORDS_INLINE WideWordLanes operator^(WideWordLanes a, WideWordLanes b) {
  return {_mm256_xor_si256(a.w, b.w)};
}
template <int kBits>
KELDARRO_WIDE_WORDS_INLINE WideWordLanes shiftedLeft(WideWordLanes x) {
  return {_mm256_slli_epi32(x.w, kBits)};
}
template <int kBits>
KELDARRO_WIDE_WORDS_INLINE WideWordLanes shiftedRight(WideWordLanes x) {
  return {_mm256_srli_epi32(x.w, kBits)};
}
// interleaveLow and interleaveHigh in each 128-bit half.
KELDARRO_WIDE_WORDS_INLINE WideWordLanes interleaveLow(WideWordLanes a, WideWordLanes b) {
  return {_mm256_unpacklo_epi32(a.w, b.w)};
}
KELDARRO_WIDE_WORDS_INLINE WideWordLanes interleaveHigh(WideWordLanes a, WideWordLanes b) {
  return {_mm256_unpackhi_epi32(a.w, b.w)};
}
KELDARRO_WIDE_WORDS_INLINE QuadValue asDoubleBits(WideWordLanes x) { return {_mm256_castsi256_pd(x.w)}; }

}  // namespace keldarro
