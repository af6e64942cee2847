// Stand-in for the core's identity while it is being written.
#pragma once

namespace keldarro {
constexpr const char* kProductName = "Keldarro";
constexpr const char* kProductVendor = "Quillfen";
constexpr const char* kProductVersion = "1.0.0";
}  // namespace keldarro
