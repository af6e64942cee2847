// The writer and the decoders must agree byte for byte, with every compiler:
// the seed corpus is written by one build and read by all the others.
#include "script_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "script_writer.h"

namespace keldarro::reliability {
namespace {

TEST(ScriptFormat, WhatTheWriterWritesTheDecodersRead) {
  const int32_t ints[] = {0, 3, -1, 0x01020304, std::numeric_limits<int32_t>::min()};
  const float floats[] = {0.95f, -0.0f, std::numeric_limits<float>::denorm_min(), 1e30f};
  // The ends of each form: 64 is the last short count, 65 the first 16-bit one, and -1 and -65536
  // are stored as 0 and 65535. The minimum comes from the list.
  const int32_t frames[] = {0, 1, 64, 65, 4096, -1, -65536, std::numeric_limits<int32_t>::min()};

  ScriptWriter w;
  for (int32_t v : ints) w.int32(v);
  for (float v : floats) w.floatValue(v);
  for (int32_t v : frames) w.frames(v);
  w.intPtr(-2).u16(0xBEEF).u32(0xDEADBEEF);

  // Reads follow the order of the writes, so a value decoded at the wrong length shifts all after
  // it.
  ByteReader in(w.bytes().data(), w.bytes().size());
  for (int32_t v : ints) EXPECT_EQ(readInt32(in), v);
  for (float v : floats) {
    const float got = readFloat(in);
    // Bits are compared because == would let 0.0f pass for -0.0f.
    EXPECT_EQ(std::memcmp(&got, &v, sizeof v), 0) << v;
  }
  for (int32_t v : frames) EXPECT_EQ(readFrames(in), v);
  EXPECT_EQ(readIntPtr(in), -2);
  EXPECT_EQ(in.u16(), 0xBEEF);
  EXPECT_EQ(in.u32(), 0xDEADBEEFu);
  EXPECT_TRUE(in.empty());
  EXPECT_EQ(in.u32(), 0u) << "past the end everything reads as zero";
}

TEST(ScriptFormat, OpcodesBelowTheEscapeAreDirectAndAboveItAFullInteger) {
  ScriptWriter w;
  // -7 and 5000 lie outside 0..83, so each becomes 0xF0 and a tagged integer.
  w.dispatch(effCanDo, 0, 0, 0.0f, true).dispatch(-7, 0, 0, 0.0f, true).dispatch(5000, 0, 0, 0.0f, true);
  ByteReader in(w.bytes().data(), w.bytes().size());
  for (VstInt32 opcode : {static_cast<VstInt32>(effCanDo), -7, 5000}) {
    EXPECT_EQ(static_cast<Op>(in.u8()), Op::kDispatch);
    EXPECT_EQ(readOpcode(in), opcode);
    // Consumes index, value, opt and the null-pointer flag, so the next operation byte lines up.
    readInt32(in), readIntPtr(in), readFloat(in), in.u8();
  }
  EXPECT_TRUE(in.empty());
}

}  // namespace
}  // namespace keldarro::reliability
