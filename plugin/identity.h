// Who Keldarro is to a host: the fixed numbers and texts it reports.
#pragma once

#include "aeffect.h"

namespace keldarro {

constexpr VstInt32 kUniqueId = fourCharCode('k', 'l', 'd', 'r');
constexpr VstInt32 kNumPrograms = 0;
constexpr VstInt32 kNumInputs = 2;
constexpr VstInt32 kNumOutputs = 2;

constexpr const char* kEffectName = "Keldarro";
constexpr const char* kVendorName = "Quillfen";
constexpr const char* kProductName = "Quillfen Keldarro";
constexpr VstInt32 kVendorVersion = 1000;
constexpr VstPlugCategory kCategory = kPlugCategEffect;

// The ways of use Keldarro answers yes to: channel insert, send effect, and
// two inputs with two outputs.
constexpr const char* kCapabilities[] = {"plugAsChannelInsert", "plugAsSend", "x2in2out"};

constexpr const char* kDefaultProgramName = "Default";

}  // namespace keldarro
