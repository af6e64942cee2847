// Keldarro's LV2_Descriptor, for the exported entry and for programs that
// drive the descriptor's functions without loading the binary (tests, the
// fuzzer).
#pragma once

#include <lv2/core/lv2.h>

namespace keldarro::lv2 {

const LV2_Descriptor& descriptor();

}  // namespace keldarro::lv2
