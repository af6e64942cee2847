// Audio files for the command-line tests, written and read with libsndfile.
#pragma once

#include <sndfile.h>

#include <string>
#include <vector>

namespace vst2host::testing {

struct Sound {
  SF_INFO info{};
  std::vector<double> samples;  // interleaved
};

void writeSound(const std::string& path, int format, int channels, int rate, const std::vector<double>& samples);
Sound readSound(const std::string& path);

}  // namespace vst2host::testing
