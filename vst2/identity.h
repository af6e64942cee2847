// Who Keldarro is to a VST 2.4 host: the numbers and texts of that format,
// beside the names every format shares.
#pragma once

#include "aeffect.h"
#include "product.h"

namespace keldarro {

constexpr VstInt32 kUniqueId = fourCharCode('k', 'l', 'd', 'r');
constexpr VstInt32 kNumPrograms = 0;
constexpr VstInt32 kNumInputs = 2;
constexpr VstInt32 kNumOutputs = 2;

constexpr VstInt32 kVendorVersion = kVersionNumber;
constexpr VstPlugCategory kCategory = kPlugCategEffect;

// The ways of use Keldarro answers yes to: channel insert, send effect, and
// two inputs with two outputs.
constexpr const char* kCapabilities[] = {"plugAsChannelInsert", "plugAsSend", "x2in2out"};

constexpr const char* kDefaultProgramName = "Default";

}  // namespace keldarro
