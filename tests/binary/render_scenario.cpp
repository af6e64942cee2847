// Renders one fixed scenario through a built binary, for comparing the
// builds with each other:
//   render_scenario <plug-in binary> <output file>   writes the samples
//   render_scenario --compare <file> <file>          counts the differences
// The scenario: the 64-bit path, non-silent input (so the dither seeds play
// no part), blocks of varied sizes, parameters changed between blocks and a
// sample-rate change halfway.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "plugin_library.h"
#include "recording_host.h"
#include "test_signal.h"

namespace keldarro::testing {
namespace {

constexpr int kBlockSizes[] = {512, 333, 1, 64, 2048, 7, 1000, 256};
constexpr int kBlocks = 48;

// A parameter value per block from integer ratios only, so every build sets
// exactly the same floats.
float valueFor(int block, int parameter) {
  const int step = (block * (7 + 2 * parameter) + 3 * parameter) % 41;
  return static_cast<float>(step) / 40.0f;
}

void setParametersFor(AEffect* e, int block) {
  e->setParameter(e, 0, 0.05f + 0.95f * valueFor(block, 0));  // Cutoff, never fully closed
  e->setParameter(e, 1, valueFor(block, 1));
  e->setParameter(e, 2, valueFor(block, 2));
  e->setParameter(e, 3, valueFor(block, 3));
  e->setParameter(e, 4, 0.3f * valueFor(block, 4));  // Drive up to (3)^4
  e->setParameter(e, 5, 0.5f + 0.5f * valueFor(block, 5));
}

std::vector<double> renderScenario(AEffect* e) {
  std::vector<double> rendered;
  uint32_t frame = 0;
  for (int block = 0; block < kBlocks; ++block) {
    if (block == kBlocks / 2) e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, 48000.0f);
    setParametersFor(e, block);
    const int frames = kBlockSizes[block % (sizeof kBlockSizes / sizeof kBlockSizes[0])];
    StereoBuffer<double> buffer = testSignal<double>(frames, frame);
    double* channels[2] = {buffer.channel(0), buffer.channel(1)};
    e->processDoubleReplacing(e, channels, channels, frames);
    for (int i = 0; i < frames; ++i) {
      rendered.push_back(buffer.left[i]);
      rendered.push_back(buffer.right[i]);
    }
    frame += static_cast<uint32_t>(frames);
  }
  return rendered;
}

int render(const std::string& binary, const std::string& outputPath) {
  PluginLibrary library(binary);
  VstPluginMainProc entry = library.entry("VSTPluginMain");
  AEffect* e = entry ? entry(RecordingHost::callback) : nullptr;
  if (e == nullptr) {
    std::fprintf(stderr, "render_scenario: cannot load %s\n", binary.c_str());
    return 1;
  }
  const std::vector<double> samples = renderScenario(e);
  e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
  std::ofstream out(pathSeenByThisProgram(outputPath), std::ios::binary);
  out.write(reinterpret_cast<const char*>(samples.data()),
            static_cast<std::streamsize>(samples.size() * sizeof(double)));
  std::printf("%zu samples from %s\n", samples.size(), fileNameOf(binary).c_str());
  return out ? 0 : 1;
}

std::vector<double> readSamples(const std::string& path) {
  std::ifstream in(pathSeenByThisProgram(path), std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<double> samples(bytes.size() / sizeof(double));
  if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(double));
  return samples;
}

int compare(const std::string& a, const std::string& b) {
  const std::vector<double> x = readSamples(a), y = readSamples(b);
  if (x.empty() || x.size() != y.size()) {
    std::printf("%s: %zu samples, %s: %zu samples\n", a.c_str(), x.size(), b.c_str(), y.size());
    return 1;
  }
  size_t differing = 0, first = x.size();
  double largest = 0.0;
  for (size_t i = 0; i < x.size(); ++i) {
    if (std::memcmp(&x[i], &y[i], sizeof(double)) == 0) continue;
    if (first == x.size()) first = i;
    ++differing;
    largest = std::fmax(largest, std::fabs(x[i] - y[i]));
  }
  std::printf("%zu samples, %zu differ", x.size(), differing);
  if (differing > 0) std::printf(" (first at sample %zu, largest difference %.3g)", first, largest);
  std::printf("\n");
  return 0;
}

}  // namespace
}  // namespace keldarro::testing

int main(int argc, char** argv) {
  using namespace keldarro::testing;
  if (argc == 4 && std::strcmp(argv[1], "--compare") == 0) return compare(argv[2], argv[3]);
  if (argc == 3) return render(argv[1], argv[2]);
  std::fprintf(stderr, "usage: render_scenario <binary> <output> | --compare <a> <b>\n");
  return 2;
}
