// For tests that run programs on the bundle: a fresh folder per test, the
// search path set to the build tree's bundle and the system's LV2 folder (for
// the vocabulary's own bundles), the programs' paths, and what the renders
// are compared by.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host_process.h"
#include "sound_files.h"

namespace keldarro::lv2::testing {

const std::string kBundle = KELDARRO_LV2_BUNDLE;
const std::string kVst2Binary = KELDARRO_VST2_BINARY;
const std::string kHost = KELDARRO_HOST_BINARY;
constexpr int kToolRate = 44100;

class ToolFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("keldarro-lv2-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    // /usr/lib/lv2 for the class labels lv2info prints and the plug-ins of
    // Debian's packages.
    setenv("LV2_PATH", (std::filesystem::path(kBundle).parent_path().string() + ":/usr/lib/lv2").c_str(), 1);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string path(const std::string& name) const { return (folder_ / name).string(); }

  vst2host::testing::ProgramRun run(const std::string& program, const std::vector<std::string>& arguments) {
    EXPECT_TRUE(std::filesystem::exists(program)) << program << " is missing (scripts/install-deps test)";
    vst2host::testing::RunOptions options;
    options.extraSanitizerOptions = KELDARRO_LV2_TOOL_SANITIZER_OPTIONS;
    return vst2host::testing::runProgram(program, arguments, folder_.string(), options);
  }

  std::filesystem::path folder_;
};

// A signal that drives every stage: two tones and a burst, in both channels.
inline std::vector<double> stereoTestSignal(int frames) {
  std::vector<double> samples;
  for (int i = 0; i < frames; ++i) {
    const double t = i / static_cast<double>(kToolRate);
    const double burst = (i / 2000) % 3 == 1 ? 0.6 : 0.0;
    samples.push_back(0.5 * std::sin(2 * M_PI * 220 * t) + burst * std::sin(2 * M_PI * 3100 * t));
    samples.push_back(0.4 * std::sin(2 * M_PI * 330 * t + 1) - burst * std::sin(2 * M_PI * 5000 * t));
  }
  return samples;
}

// How many samples of two renders differ; a length that differs counts as
// every sample.
inline std::size_t differingSamples(const std::string& a, const std::string& b) {
  const auto first = vst2host::testing::readSound(a);
  const auto second = vst2host::testing::readSound(b);
  if (first.samples.size() != second.samples.size()) return std::max(first.samples.size(), second.samples.size());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < first.samples.size(); ++i) differing += first.samples[i] != second.samples[i];
  return differing;
}

}  // namespace keldarro::lv2::testing
