// How many frames a file's header declares, read from the header itself:
// libsndfile quietly shortens a WAV whose data chunk claims more than the
// file holds to what is there, so a cut-off file looks whole through it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vst2host {

// The frames the data chunk of a RIFF, RF64 or BW64 WAVE file declares;
// nothing for any other file, or for a data size that stands for "unknown"
// (0xFFFFFFFF in a plain RIFF file, as streaming writers leave it).
std::optional<std::int64_t> declaredWaveFrames(const std::string& path);

}  // namespace vst2host
