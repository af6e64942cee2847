// Keldarro's LV2 identity and ports: the numbers the binary and the Turtle
// description share. Sessions and presets store port values by symbol, and
// the URI is the plug-in's name in every saved session, so both are forever;
// a port's index may change only with a new minor version.
#pragma once

#include <cstdint>

#include "parameter_table.h"
#include "product.h"

namespace keldarro::lv2 {

constexpr const char* kPluginUri = "urn:quillfen:keldarro";

// Inside the bundle folder.
constexpr const char* kBinaryFile = "keldarro.so";
constexpr const char* kManifestFile = "manifest.ttl";
constexpr const char* kDescriptionFile = "keldarro.ttl";

constexpr uint32_t kPortInputLeft = 0;
constexpr uint32_t kPortInputRight = 1;
constexpr uint32_t kPortOutputLeft = 2;
constexpr uint32_t kPortOutputRight = 3;
constexpr uint32_t kNumAudioPorts = 4;
// The parameters follow, one control input each, in the core's order.
constexpr uint32_t kFirstControlPort = kNumAudioPorts;
constexpr uint32_t kNumPorts = kFirstControlPort + kNumParameters;

struct AudioPortEntry {
  const char* symbol;
  const char* name;
  bool output;
};

constexpr AudioPortEntry kAudioPorts[kNumAudioPorts] = {
    {"in_l", "Left In", false},
    {"in_r", "Right In", false},
    {"out_l", "Left Out", true},
    {"out_r", "Right Out", true},
};

// LV2 versions have no major number (the URI stands for it), and hosts take
// an odd minor number, or minor 0, for a development build. A release's
// minor and micro numbers are therefore twice the product's, the minor one
// counted from 1: 1.0.0 is 2.0, 1.1.0 would be 4.0, 1.0.1 is 2.2.
constexpr int kMinorVersion = 2 * (kVersionNumber / 100 % 10 + 1);
constexpr int kMicroVersion = 2 * (kVersionNumber % 100);

}  // namespace keldarro::lv2
