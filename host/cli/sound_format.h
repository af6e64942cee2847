// Names for libsndfile's container and sample formats, as --format spells
// them ("wav", "flac:pcm24", "float"), and the format an output gets.
#pragma once

#include <string>

namespace vst2host {

// The libsndfile format for the output: the input's, changed by `request`
// (a container, a sample format, or both as CONTAINER:SAMPLES; empty keeps
// the input's). Throws HostError for an unknown name or a combination
// libsndfile cannot write with these channels and rate.
int outputFormat(int inputFormat, const std::string& request, int channels, int sampleRate);

// "wav, pcm16" and the like.
std::string describeFormat(int format);

// True for sample formats that cannot hold values beyond full scale.
bool clipsBeyondFullScale(int format);

// The names --format accepts, for the help text.
std::string formatNamesHelp();

}  // namespace vst2host
