// What the bytes of a fuzz script mean. A script is a sequence of operations
// on one plug-in instance; each starts with an operation byte and goes on
// with its arguments, each argument a tag byte that says how the bytes after
// it are read. Tags and operations are taken modulo their count, so every
// byte string decodes to some script. The writer (script_writer.h) and the
// interpreter (fuzz_session.cpp) both go through this file.
#pragma once

#include <cstdint>
#include <limits>

#include "aeffect.h"
#include "byte_reader.h"

namespace keldarro::reliability {

enum class Op : uint8_t {
  kDispatch,          // any opcode, index, value, opt, with fitting pointers
  kSetParameter,      // any index, any float
  kGetParameter,      // any index
  kProcessFloat,      // processReplacing
  kProcessDouble,     // processDoubleReplacing
  kSetChunk,          // any length, any content
  kGetChunk,          // bank or program
  kSetSampleRate,     // effSetSampleRate with any rate
  kReopen,            // effClose, then a new instance
  kAccumulate,        // the deprecated accumulating process
  kFloatEnvironment,  // the host's flush-to-zero, denormals-are-zero, rounding
  kCount
};

// The largest frame count a processing call gets buffers for.
constexpr int32_t kMaxFrames = 4096;
// The longest chunk a script hands in.
constexpr int32_t kMaxChunkBytes = 300;

enum IntTag : uint8_t { kIntSmall, kIntRaw, kIntExtreme, kIntWord, kIntTagCount };
enum FloatTag : uint8_t { kFloatRaw, kFloatListed, kFloatUnit, kFloatWide, kFloatTagCount };
enum FramesTag : uint8_t { kFramesShort, kFramesAny, kFramesNegative, kFramesListed, kFramesTagCount };
enum SignalTag : uint8_t { kSilence, kDc, kNoise, kImpulses, kRawSamples, kNoiseWithNonFinite, kSignalTagCount };
enum LayoutTag : uint8_t { kSeparate, kInPlace, kCrossed, kNullArrays, kNullChannel, kLayoutTagCount };
enum TextTag : uint8_t { kTextListed, kTextRaw, kTextLong, kTextEmpty, kTextTagCount };
enum ChunkContentTag : uint8_t { kChunkRaw, kChunkOfFloats, kChunkZeros, kChunkContentTagCount };
enum ChunkSizeTag : uint8_t { kSizeExact, kSizeShorter, kSizeNegative, kChunkSizeTagCount };

// Opcodes the dispatcher byte picks directly: every one the interface knows
// and a few beyond. Bytes from kOpcodeEscape on read a full integer instead.
constexpr VstInt32 kDirectOpcodes = 84;
constexpr uint8_t kOpcodeEscape = 0xF0;

constexpr int32_t kListedInts[] = {std::numeric_limits<int32_t>::min(),
                                   std::numeric_limits<int32_t>::min() + 1,
                                   -1,
                                   std::numeric_limits<int32_t>::max(),
                                   0x10000,
                                   24};

constexpr float kListedFloats[] = {0.0f,
                                   -0.0f,
                                   1.0f,
                                   0.5f,
                                   0.1f,
                                   -1.0f,
                                   2.0f,
                                   std::numeric_limits<float>::quiet_NaN(),
                                   -std::numeric_limits<float>::quiet_NaN(),
                                   std::numeric_limits<float>::signaling_NaN(),
                                   std::numeric_limits<float>::infinity(),
                                   -std::numeric_limits<float>::infinity(),
                                   std::numeric_limits<float>::min(),
                                   std::numeric_limits<float>::denorm_min(),
                                   -1e-40f,
                                   std::numeric_limits<float>::max(),
                                   -std::numeric_limits<float>::max(),
                                   1e30f,
                                   44100.0f,
                                   48000.0f,
                                   96000.0f,
                                   192000.0f,
                                   1000.0f,
                                   999.99994f,
                                   8000.0f,
                                   1e9f,
                                   // The top of the rates a host may set, the
                                   // next float beyond it, and a rate where the
                                   // curve rate law's powers underflow.
                                   1e6f,
                                   1e7f,
                                   1.0000001e7f,
                                   1.08e8f};

constexpr const char* kListedTexts[] = {"plugAsChannelInsert",
                                        "plugAsSend",
                                        "x2in2out",
                                        "receiveVstMidiEvent",
                                        "sendVstMidiEvent",
                                        "bypass",
                                        "1in1out",
                                        "x2in2ou",
                                        "X2in2out",
                                        "plugAsSend ",
                                        "0.5",
                                        "-1",
                                        "nan",
                                        "1e40",
                                        "Keldarro",
                                        "Default"};

template <typename T, std::size_t N>
constexpr std::size_t countOf(const T (&)[N]) {
  return N;
}

inline int32_t readInt32(ByteReader& in) {
  switch (in.u8() % kIntTagCount) {
    case kIntSmall: return static_cast<int32_t>(in.u8() % 12) - 2;
    case kIntRaw: return static_cast<int32_t>(in.u32());
    case kIntExtreme: return kListedInts[in.u8() % countOf(kListedInts)];
    default: return static_cast<int32_t>(in.u16());
  }
}

// As readInt32, but raw values take the full pointer width, so that 64-bit
// values reach the plug-in's narrowing conversions.
inline VstIntPtr readIntPtr(ByteReader& in) {
  const uint8_t tag = in.u8() % kIntTagCount;
  if (tag == kIntRaw) return static_cast<VstIntPtr>(in.u64());
  if (tag == kIntExtreme) {
    constexpr VstIntPtr listed[] = {std::numeric_limits<VstIntPtr>::min(), std::numeric_limits<VstIntPtr>::max(), -1,
                                    std::numeric_limits<int32_t>::min(),
                                    static_cast<VstIntPtr>(std::numeric_limits<uint32_t>::max())};
    return listed[in.u8() % countOf(listed)];
  }
  if (tag == kIntSmall) return static_cast<VstIntPtr>(in.u8() % 12) - 2;
  return static_cast<VstIntPtr>(in.u16());
}

inline float readFloat(ByteReader& in) {
  switch (in.u8() % kFloatTagCount) {
    case kFloatRaw: return in.f32();
    case kFloatListed: return kListedFloats[in.u8() % countOf(kListedFloats)];
    case kFloatUnit: return static_cast<float>(in.u16()) / 65535.0f;
    default: return static_cast<float>(in.u16()) / 65535.0f * 4.0f - 2.0f;
  }
}

inline int32_t readFrames(ByteReader& in) {
  switch (in.u8() % kFramesTagCount) {
    case kFramesShort: return in.u8() % 65;
    case kFramesAny: return in.u16() % (kMaxFrames + 1);
    case kFramesNegative: return -1 - static_cast<int32_t>(in.u16());
    default: {
      constexpr int32_t listed[] = {0, 1, 2, 3, kMaxFrames, std::numeric_limits<int32_t>::min(), -1};
      return listed[in.u8() % countOf(listed)];
    }
  }
}

inline VstInt32 readOpcode(ByteReader& in) {
  const uint8_t b = in.u8();
  return b < kOpcodeEscape ? static_cast<VstInt32>(b % kDirectOpcodes) : readInt32(in);
}

}  // namespace keldarro::reliability
