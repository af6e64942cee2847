// Who Keldarro is, in every format: the names and the version a host shows.
// Each format adds only what its own interface needs (a VST 2 unique number,
// a CLAP identifier) beside its adapter.
#pragma once

#include <cstdint>

namespace keldarro {

constexpr const char* kEffectName = "Keldarro";
constexpr const char* kVendorName = "Quillfen";
constexpr const char* kProductName = "Quillfen Keldarro";

// One version, as text and as the number 1000 × major + 100 × minor + revision
// that reads back as the same text.
constexpr const char* kVersionText = "1.0.0";
constexpr int32_t kVersionNumber = 1000;

}  // namespace keldarro
