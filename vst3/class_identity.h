// Who Keldarro is to a VST 3 host: its class ID and the texts of its
// factory and class infos.
#pragma once

#include "vst3_uid.h"

namespace keldarro {

// Four words chosen once for this class; each platform stores them in its
// own byte order, so hosts show the same 32 hex digits everywhere.
inline constexpr vst3::uint32 kClassIdWords[4] = {0x4B6C6472, 0x51666E33, 0x9E2D41C7, 0xB05A6F18};
inline constexpr vst3::Uid kClassId =
    vst3::makeUid(kClassIdWords[0], kClassIdWords[1], kClassIdWords[2], kClassIdWords[3]);

constexpr const char* kVst3SubCategories = "Fx|Filter";
constexpr const char* kVst3SdkVersion = "VST 3.7.14";
constexpr const char* kVst3VendorUrl = "";
constexpr const char* kVst3VendorEmail = "";

}  // namespace keldarro
