// The saved state: 24 bytes of little-endian floats, written unclamped and
// read back clamped, with short, null and unobtainable blocks handled.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory_resource>
#include <vector>

#include "plugin_fixture.h"

namespace keldarro::testing {
namespace {

using Bytes = std::vector<unsigned char>;

constexpr float kInf = std::numeric_limits<float>::infinity();

// Copies the block out, because it stays the plug-in's and the next save releases it; comparing
// two saves needs copies. A refused or null answer gives an empty vector, which fails a comparison
// with 24 expected bytes instead of reading through null.
Bytes saved(Keldarro& k, VstInt32 index = 0) {
  void* block = nullptr;
  const VstIntPtr size = dispatch(k, effGetChunk, index, 0, &block);
  if (size <= 0 || block == nullptr) return {};
  const auto* bytes = static_cast<const unsigned char*>(block);
  return Bytes(bytes, bytes + size);
}

// Shifting the bits puts the low byte first whatever the byte order of the machine: 0.5f has the
// bits 0x3f000000 and becomes 00 00 00 3f.
Bytes chunkOf(std::initializer_list<float> values) {
  Bytes bytes;
  for (float v : values) {
    const uint32_t bits = bitsOf(v);
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(bits >> (8 * i)));
  }
  return bytes;
}

// Takes the bytes by value, so the caller's vector stays as it was for later comparisons. The
// stated size is separate from the vector's, which lets a test claim fewer bytes than are there.
VstIntPtr load(Keldarro& k, Bytes bytes, VstIntPtr byteSize, VstInt32 index = 0) {
  return dispatch(k, effSetChunk, index, byteSize, bytes.data());
}

std::vector<float> parameters(Keldarro& k) {
  std::vector<float> values;
  for (VstInt32 i = 0; i < 6; ++i) values.push_back(getParameter(k, i));
  return values;
}

TEST(StateChunk, FreshInstanceSavesTheDefaults) {
  auto k = makeInstance();
  // Written out byte by byte instead of through chunkOf, so a wrong byte order in that helper
  // could not hide the same mistake in the plug-in.
  const Bytes expected = {0x00, 0x00, 0x00, 0x3f, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3f,
                          0x00, 0x00, 0x00, 0x00, 0xcd, 0xcc, 0xcc, 0x3d, 0x00, 0x00, 0x80, 0x3f};
  EXPECT_EQ(saved(*k, 0), expected);
  EXPECT_EQ(saved(*k, 1), expected);
}

TEST(StateChunk, SavesStoredValuesUnclampedAndLoadsThemClamped) {
  auto k = makeInstance();
  setParameter(*k, 1, 1.5f);
  setParameter(*k, 3, -kInf);
  const Bytes block = saved(*k);
  ASSERT_EQ(block.size(), 24u);
  // Parameter n sits at byte 4 * n, so parameter 1 fills bytes 4 to 7; 1.5f is 0x3fc00000, low
  // byte first.
  EXPECT_EQ(Bytes(block.begin() + 4, block.begin() + 8), (Bytes{0x00, 0x00, 0xc0, 0x3f}));
  EXPECT_EQ(Bytes(block.begin() + 12, block.begin() + 16), (Bytes{0x00, 0x00, 0x80, 0xff}));
  EXPECT_EQ(load(*k, block, 24), 0);
  EXPECT_EQ(getParameter(*k, 1), 1.0f);
  EXPECT_EQ(getParameter(*k, 3), 0.0f);
}

TEST(StateChunk, LoadingClampsEveryValueToTheUnitRange) {
  auto k = makeInstance();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(load(*k, chunkOf({-0.5f, 2.0f, 0.25f, 1.0f, 0.0f, 0.75f}), 24), 0);
  EXPECT_EQ(parameters(*k), (std::vector<float>{0.0f, 1.0f, 0.25f, 1.0f, 0.0f, 0.75f}));
  // Saving again shows that the clamped values are what is stored, not just what getParameter
  // reports.
  EXPECT_EQ(saved(*k), chunkOf({0.0f, 1.0f, 0.25f, 1.0f, 0.0f, 0.75f}));
  // NaN, of either sign, loads as 0.
  EXPECT_EQ(load(*k, chunkOf({nan, -nan, kInf, -kInf, -0.0f, 1e-40f}), 24, 1), 0);
  const std::vector<float> loaded = parameters(*k);
  // Compared as bits because 0.0f == -0.0f: a NaN has to load as positive zero, whatever its sign.
  EXPECT_EQ(bitsOf(loaded[0]), 0u);
  EXPECT_EQ(bitsOf(loaded[1]), 0u);
  EXPECT_EQ(loaded[2], 1.0f);
  EXPECT_EQ(loaded[3], 0.0f);
  // Negative zero is already in range, so it passes through with its sign bit; the subnormal
  // 1e-40f below must likewise not be flushed to zero.
  EXPECT_EQ(bitsOf(loaded[4]), bitsOf(-0.0f));
  EXPECT_EQ(loaded[5], 1e-40f);
}

TEST(StateChunk, InRangeStateRoundTripsBitForBit) {
  auto k = makeInstance();
  const float values[] = {0.123456789f, 0.0f, 1.0f, 0.999999940f, 1e-30f, 0.333333343f};
  for (VstInt32 i = 0; i < 6; ++i) setParameter(*k, i, values[i]);
  const Bytes block = saved(*k);
  auto other = makeInstance();
  load(*other, block, 24);
  EXPECT_EQ(saved(*other), block);
  load(*k, block, 24);
  EXPECT_EQ(saved(*k), block);
}

TEST(StateChunk, OnlyTheFirst24BytesAreRead) {
  auto k = makeInstance();
  Bytes longBlock = chunkOf({0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f});
  const Bytes expected = longBlock;
  // The tail is not zero, so reading values from it would show in the next save.
  longBlock.resize(100, 0x7f);
  EXPECT_EQ(load(*k, longBlock, 100), 0);
  EXPECT_EQ(saved(*k), expected);
}

TEST(StateChunk, ShortOrMissingBlocksChangeNothing) {
  auto k = makeInstance();
  const Bytes before = saved(*k);
  const Bytes ones = chunkOf({1, 1, 1, 1, 1, 1});
  // One byte short, empty, and negative: -24 taken as unsigned would look like a huge, sufficient
  // size. The vector really holds 24 bytes of ones, so a wrongly accepted load shows up as changed
  // values.
  for (VstIntPtr size : {VstIntPtr{23}, VstIntPtr{0}, VstIntPtr{-24}}) {
    EXPECT_EQ(load(*k, ones, size), 0) << size;
    EXPECT_EQ(saved(*k), before) << size;
  }
  EXPECT_EQ(dispatch(*k, effSetChunk, 0, 24, nullptr), 0);
  EXPECT_EQ(saved(*k), before);
  EXPECT_EQ(dispatch(*k, effGetChunk, 0, 0, nullptr), 0);
}

// Each save releases the block handed out before; LeakSanitizer sees any
// that is not, and the last one is released with the instance.
TEST(StateChunk, RepeatedSavesKeepOnlyTheLatestBlock) {
  auto k = makeInstance();
  void* first = nullptr;
  dispatch(*k, effGetChunk, 0, 0, &first);
  for (int i = 0; i < 1000; ++i) {
    void* block = nullptr;
    ASSERT_EQ(dispatch(*k, effGetChunk, i % 2, 0, &block), 24);
    ASSERT_NE(block, nullptr);
  }
  setParameter(*k, 0, 0.25f);
  void* latest = nullptr;
  dispatch(*k, effGetChunk, 0, 0, &latest);
  float cutoff = 0;
  // The first four bytes are parameter 0. The pointer is good only until the next save, so it is
  // read before any other.
  std::memcpy(&cutoff, latest, sizeof cutoff);
  EXPECT_EQ(cutoff, 0.25f);
}

TEST(StateChunk, ABlockThatCannotBeObtainedIsAnsweredWithZeroAndNull) {
  // This resource throws std::bad_alloc on every allocation, so the failure has to become a plain
  // answer before it reaches the host.
  auto k = makeInstance(std::pmr::null_memory_resource());
  // Starts as its own address, which is not null, so the check below proves that the plug-in wrote
  // the null.
  void* block = &block;
  EXPECT_EQ(dispatch(*k, effGetChunk, 0, 0, &block), 0);
  EXPECT_EQ(block, nullptr);
}

}  // namespace
}  // namespace keldarro::testing
