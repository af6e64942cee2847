// Interface and class identifiers. Each is four 32-bit words, the same on
// every platform, stored as 16 bytes in the platform's own order: on Windows
// the in-memory form of a COM GUID (the first word and the two halves of the
// second least significant byte first), elsewhere all four words most
// significant byte first. The text form hosts print is the four words in
// order everywhere.
#pragma once

#include <cstdint>
#include <cstring>

namespace vst3 {

struct Uid {
  unsigned char bytes[16];

  const char* data() const { return reinterpret_cast<const char*>(bytes); }
  // Compares with the 16 bytes at `other`, which may be null.
  bool matches(const void* other) const {
    return other != nullptr && std::memcmp(bytes, other, sizeof bytes) == 0;
  }
};

constexpr Uid makeUid(uint32_t l1, uint32_t l2, uint32_t l3, uint32_t l4) {
  Uid uid{};
  auto put = [&uid](int at, uint32_t word, int width, bool littleEndian) {
    for (int i = 0; i < width; ++i) {
      const int shift = littleEndian ? 8 * i : 8 * (width - 1 - i);
      uid.bytes[at + i] = static_cast<unsigned char>(word >> shift);
    }
  };
#if defined(_WIN32)
  constexpr bool kComOrder = true;
#else
  constexpr bool kComOrder = false;
#endif
  put(0, l1, 4, kComOrder);
  put(4, l2 >> 16, 2, kComOrder);
  put(6, l2 & 0xFFFFu, 2, kComOrder);
  put(8, l3, 4, false);
  put(12, l4, 4, false);
  return uid;
}

// The four words back from the platform's bytes, for printing.
struct UidWords {
  uint32_t words[4];
};
inline UidWords wordsOf(const unsigned char* b) {
  auto read = [b](int at, int width, bool littleEndian) {
    uint32_t v = 0;
    for (int i = 0; i < width; ++i) v = (v << 8) | b[at + (littleEndian ? width - 1 - i : i)];
    return v;
  };
#if defined(_WIN32)
  constexpr bool kComOrder = true;
#else
  constexpr bool kComOrder = false;
#endif
  const uint32_t high = read(4, 2, kComOrder), low = read(6, 2, kComOrder);
  return {{read(0, 4, kComOrder), (high << 16) | low, read(8, 4, false), read(12, 4, false)}};
}

inline constexpr Uid kIidFUnknown = makeUid(0x00000000, 0x00000000, 0xC0000000, 0x00000046);
inline constexpr Uid kIidIPluginBase = makeUid(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);
inline constexpr Uid kIidIPluginFactory = makeUid(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);
inline constexpr Uid kIidIPluginFactory2 = makeUid(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
inline constexpr Uid kIidIPluginFactory3 = makeUid(0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931);
inline constexpr Uid kIidIComponent = makeUid(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);
inline constexpr Uid kIidIAudioProcessor = makeUid(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);
inline constexpr Uid kIidIProcessContextRequirements =
    makeUid(0x2A654303, 0xEF764E3D, 0x95B5FE83, 0x730EF6D0);
inline constexpr Uid kIidIEditController = makeUid(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);
inline constexpr Uid kIidIComponentHandler = makeUid(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);
inline constexpr Uid kIidIBStream = makeUid(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);
inline constexpr Uid kIidIParameterChanges = makeUid(0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);
inline constexpr Uid kIidIParamValueQueue = makeUid(0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);
inline constexpr Uid kIidIHostApplication = makeUid(0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5);
inline constexpr Uid kIidIMessage = makeUid(0x936F033B, 0xC6C047DB, 0xBB0882F8, 0x13C1E613);
inline constexpr Uid kIidIConnectionPoint = makeUid(0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1);
// Asked for by hosts and refused by us.
inline constexpr Uid kIidIPlugView = makeUid(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);
inline constexpr Uid kIidIEditController2 = makeUid(0x7F4EFE59, 0xF3204967, 0xAC27A3AE, 0xAFB63038);
inline constexpr Uid kIidIMidiMapping = makeUid(0xDF0FF9F7, 0x49B74669, 0xB63AB732, 0x7ADBF5E5);
inline constexpr Uid kIidIUnitInfo = makeUid(0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1);

}  // namespace vst3
