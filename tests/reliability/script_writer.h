// Composes fuzz scripts (see script_format.h) from readable calls: how the
// seed corpus is written, and how tests state a script of their own.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "script_format.h"

namespace keldarro::reliability {

class ScriptWriter {
 public:
  const std::vector<uint8_t>& bytes() const { return bytes_; }

  // --- Operations -----------------------------------------------------------
  ScriptWriter& setParameter(int32_t index, float value) {
    return op(Op::kSetParameter).int32(index).floatValue(value);
  }
  ScriptWriter& getParameter() { return op(Op::kGetParameter); }
  ScriptWriter& setSampleRate(float rate) { return op(Op::kSetSampleRate).floatValue(rate); }
  ScriptWriter& getChunk(int32_t index = 0, bool nullSlot = false) {
    return op(Op::kGetChunk).int32(index).u8(nullSlot ? 1 : 0);
  }
  // A chunk of `length` bytes starting with `values`, declared as `length`
  // bytes long.
  ScriptWriter& setChunk(std::initializer_list<float> values, uint16_t length = 24, int32_t index = 0) {
    op(Op::kSetChunk).int32(index).u8(0).u8(kChunkOfFloats).u16(length);
    std::size_t n = 0;
    for (float v : values) floatValue(v), ++n;
    for (; n < 6; ++n) floatValue(0.0f);
    return u8(kSizeExact);
  }
  ScriptWriter& setChunkBytes(const std::vector<uint8_t>& content, uint8_t sizeTag = kSizeExact) {
    op(Op::kSetChunk).int32(0).u8(0).u8(kChunkRaw).u16(static_cast<uint16_t>(content.size()));
    for (uint8_t b : content) u8(b);
    u8(sizeTag);
    if (sizeTag == kSizeShorter) u8(1);
    if (sizeTag == kSizeNegative) u16(0);
    return *this;
  }
  ScriptWriter& setChunkNull(int32_t declaredSize) {
    return op(Op::kSetChunk).int32(0).u8(1).u8(kChunkZeros).u16(0).u8(kSizeExact).intPtr(declaredSize);
  }
  // Hands the last block getChunk gave back to setChunk.
  ScriptWriter& setChunkHandedBack() {
    return op(Op::kSetChunk).int32(0).u8(0).u8(kChunkContentTagCount).u16(0).u8(kSizeExact);
  }
  ScriptWriter& reopen(bool tryRefusingHostFirst = false) { return op(Op::kReopen).u8(tryRefusingHostFirst ? 0 : 1); }
  ScriptWriter& floatEnvironment(uint8_t mode) { return op(Op::kFloatEnvironment).u8(mode); }

  // A processing call; each channel's signal follows as the writer calls
  // below (silence(), noise(), ...), left then right.
  ScriptWriter& process(bool doublePrecision, int32_t frames, LayoutTag layout = kSeparate) {
    op(doublePrecision ? Op::kProcessDouble : Op::kProcessFloat).frames(frames).u8(layout);
    if (layout == kNullChannel) u8(1);
    return *this;
  }
  ScriptWriter& accumulate(int32_t frames) { return op(Op::kAccumulate).frames(frames).u8(kSeparate); }

  // A dispatcher call whose pointer arguments are the buffers the opcode
  // needs, or null; a text-taking opcode then needs text() after it.
  ScriptWriter& dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, float opt = 0.0f,
                         bool nullPointers = false) {
    op(Op::kDispatch);
    if (opcode >= 0 && opcode < kDirectOpcodes)
      u8(static_cast<uint8_t>(opcode));
    else
      u8(kOpcodeEscape).int32(opcode);
    int32(index).intPtr(value).floatValue(opt);
    if (opcode == effClose) return u8(1);
    // Through the dispatcher a chunk is loaded from null, with `value` as
    // its declared size; setChunk() gives it content.
    if (opcode == effSetChunk) return u8(1).u8(kChunkZeros).u16(0).u8(kSizeExact).intPtr(value);
    return u8(nullPointers ? 1 : 0);
  }
  ScriptWriter& text(const std::string& t) {
    u8(kTextRaw).u8(static_cast<uint8_t>(t.size()));
    for (char c : t) u8(static_cast<uint8_t>(c));
    return *this;
  }
  ScriptWriter& longText(uint16_t length, char fill) {
    return u8(kTextLong).u16(length).u8(static_cast<uint8_t>(fill));
  }

  // --- Signals ----------------------------------------------------------------
  ScriptWriter& silence() { return u8(kSilence); }
  ScriptWriter& dc(float level) { return u8(kDc).floatValue(level); }
  ScriptWriter& noise(uint32_t seed, float level = 1.0f) { return u8(kNoise).u32(seed).floatValue(level); }
  ScriptWriter& impulses(uint16_t period, float level = 1.0f) { return u8(kImpulses).u16(period).floatValue(level); }
  ScriptWriter& noiseWithNonFinite(uint32_t seed, uint8_t period) {
    return u8(kNoiseWithNonFinite).u32(seed).u8(period);
  }
  // Samples given bit for bit, exactly as many as the call has frames; a
  // float call takes floats, a double call doubles.
  ScriptWriter& rawFloats(std::initializer_list<float> samples) {
    u8(kRawSamples);
    for (float s : samples) u32(bitsOf(s));
    return *this;
  }
  ScriptWriter& rawDoubles(std::initializer_list<double> samples) {
    u8(kRawSamples);
    for (double s : samples) {
      uint64_t bits;
      std::memcpy(&bits, &s, sizeof bits);
      u32(static_cast<uint32_t>(bits)).u32(static_cast<uint32_t>(bits >> 32));
    }
    return *this;
  }

  // --- Values -----------------------------------------------------------------
  ScriptWriter& int32(int32_t v) { return u8(kIntRaw).u32(static_cast<uint32_t>(v)); }
  ScriptWriter& intPtr(intptr_t v) { return u8(kIntRaw).u64(static_cast<uint64_t>(static_cast<int64_t>(v))); }
  ScriptWriter& floatValue(float v) { return u8(kFloatRaw).u32(bitsOf(v)); }
  ScriptWriter& frames(int32_t n) {
    if (n >= 0 && n <= 64) return u8(kFramesShort).u8(static_cast<uint8_t>(n));
    if (n >= 0 && n <= kMaxFrames) return u8(kFramesAny).u16(static_cast<uint16_t>(n));
    if (n < 0 && n >= -65536) return u8(kFramesNegative).u16(static_cast<uint16_t>(-1 - n));
    return u8(kFramesListed).u8(5);  // INT32_MIN
  }
  ScriptWriter& u8(uint8_t v) {
    bytes_.push_back(v);
    return *this;
  }
  ScriptWriter& u16(uint16_t v) { return u8(static_cast<uint8_t>(v)).u8(static_cast<uint8_t>(v >> 8)); }
  ScriptWriter& u32(uint32_t v) { return u16(static_cast<uint16_t>(v)).u16(static_cast<uint16_t>(v >> 16)); }
  ScriptWriter& u64(uint64_t v) { return u32(static_cast<uint32_t>(v)).u32(static_cast<uint32_t>(v >> 32)); }

 private:
  static uint32_t bitsOf(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
  }
  ScriptWriter& op(Op o) { return u8(static_cast<uint8_t>(o)); }

  std::vector<uint8_t> bytes_;
};

}  // namespace keldarro::reliability
