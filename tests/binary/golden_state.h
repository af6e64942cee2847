// One saved state that every build must write and read identically: the
// parameters set below, and the bytes a chunk holds afterwards.
#pragma once

#include <array>

namespace keldarro::testing {

constexpr std::array<float, 6> kGoldenParameters = {0.3f, 0.75f, 0.6f, 0.125f, 0.35f, 0.8f};

constexpr std::array<unsigned char, 24> kGoldenChunk = {
    0x9a, 0x99, 0x99, 0x3e,  // Cutoff 0.3
    0x00, 0x00, 0x40, 0x3f,  // Over 0.75
    0x9a, 0x99, 0x19, 0x3f,  // Under 0.6
    0x00, 0x00, 0x00, 0x3e,  // Meltdwn 0.125
    0x33, 0x33, 0xb3, 0x3e,  // Drive 0.35
    0xcd, 0xcc, 0x4c, 0x3f,  // Output 0.8
};

// The binaries whose saved states each build reads back.
constexpr const char* kAllBinaries[] = {"Keldarro.so", "Keldarro64.dll", "Keldarro32.dll"};

}  // namespace keldarro::testing
