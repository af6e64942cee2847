// The one function the LV2 binary exports. Hosts count the index up until
// they get null; Keldarro is the only plug-in here.
#include <lv2/core/lv2.h>

#include "descriptor.h"

const LV2_Descriptor* lv2_descriptor(uint32_t index) {
  return index == 0 ? &keldarro::lv2::descriptor() : nullptr;
}
