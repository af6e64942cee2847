// The host library's LV2 loader (lilv): Keldarro found by bundle and by URI
// with its ports as parameters, clear refusals, blocks cut where a value
// changes, and effects nobody here wrote, from Debian's swh-lv2, whose level
// and spectrum follow from what they are.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host_error.h"
#include "lv2_effect.h"
#include "port_layout.h"

namespace vst2host {
namespace {

namespace fs = std::filesystem;

const std::string kBundle = KELDARRO_LV2_BUNDLE;
const std::string kAmp = "http://plugin.org.uk/swh-plugins/amp";
const std::string kButterworthLowpass = "http://plugin.org.uk/swh-plugins/buttlow_iir";
constexpr double kRate = 48000.0;

void searchOnly(const std::string& folders) { setenv("LV2_PATH", folders.c_str(), 1); }

std::string failureOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const HostError& failure) {
    return failure.what();
  }
  return "";
}

// Mono blocks of `block` frames through a started effect, every channel fed
// the same input; the first output channel comes back.
std::vector<float> render(Effect& effect, const std::vector<float>& input, int block,
                          const std::vector<ParameterChange>& firstBlockChanges = {}) {
  effect.start(kRate, block, SamplePrecision::Single);
  std::vector<std::vector<float>> in(static_cast<std::size_t>(effect.numInputs()), std::vector<float>(block));
  std::vector<std::vector<float>> out(static_cast<std::size_t>(effect.numOutputs()), std::vector<float>(block));
  std::vector<const float*> inPointers;
  std::vector<float*> outPointers;
  for (auto& c : in) inPointers.push_back(c.data());
  for (auto& c : out) outPointers.push_back(c.data());
  std::vector<float> result;
  for (std::size_t first = 0; first < input.size(); first += static_cast<std::size_t>(block)) {
    const int frames = static_cast<int>(std::min<std::size_t>(block, input.size() - first));
    for (auto& c : in) std::copy(input.begin() + first, input.begin() + first + frames, c.begin());
    const bool firstBlock = first == 0;
    effect.process(inPointers.data(), outPointers.data(), frames, firstBlock ? firstBlockChanges.data() : nullptr,
                   firstBlock ? firstBlockChanges.size() : 0);
    result.insert(result.end(), out[0].begin(), out[0].begin() + frames);
  }
  effect.stop();
  return result;
}

std::vector<float> tones(std::size_t frames, const std::vector<std::pair<double, double>>& hertzAndLevel) {
  std::vector<float> samples(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    double v = 0.0;
    for (const auto& [hertz, level] : hertzAndLevel) v += level * std::sin(2.0 * M_PI * hertz * i / kRate);
    samples[i] = static_cast<float>(v);
  }
  return samples;
}

// The amplitude of one frequency in a stretch of whole periods.
double amplitudeAt(const std::vector<float>& samples, std::size_t from, std::size_t to, double hertz) {
  double re = 0.0, im = 0.0;
  for (std::size_t i = from; i < to; ++i) {
    re += samples[i] * std::cos(2.0 * M_PI * hertz * i / kRate);
    im += samples[i] * std::sin(2.0 * M_PI * hertz * i / kRate);
  }
  return 2.0 * std::hypot(re, im) / static_cast<double>(to - from);
}

double decibels(double ratio) { return 20.0 * std::log10(ratio); }

TEST(Lv2Effect, FindsKeldarroByBundleAndByUriWithItsControlsAsParameters) {
  searchOnly(fs::path(kBundle).parent_path().string());
  for (const std::string& location : {kBundle, kBundle + "/", std::string(keldarro::lv2::kPluginUri)}) {
    const std::unique_ptr<Effect> effect = openLv2Effect(location);
    EXPECT_EQ(effect->formatName(), "LV2");
    EXPECT_EQ(effect->name(), "Keldarro") << location;
    EXPECT_EQ(effect->vendor(), "Quillfen");
    EXPECT_EQ(effect->numInputs(), 2);
    EXPECT_EQ(effect->numOutputs(), 2);
    EXPECT_TRUE(effect->canProcess(SamplePrecision::Single));
    EXPECT_FALSE(effect->canProcess(SamplePrecision::Double));
    const auto& parameters = effect->parameters();
    ASSERT_EQ(parameters.size(), static_cast<std::size_t>(keldarro::kNumParameters));
    for (std::size_t i = 0; i < parameters.size(); ++i) {
      const keldarro::ParameterEntry& row = keldarro::kParameterTable[i];
      EXPECT_EQ(parameters[i].key, row.symbol);
      EXPECT_EQ(parameters[i].name, row.name);
      EXPECT_EQ(parameters[i].minimum, 0.0);
      EXPECT_EQ(parameters[i].maximum, 1.0);
      EXPECT_EQ(parameters[i].defaultValue, row.defaultValue) << row.symbol;
      EXPECT_EQ(effect->parameter(static_cast<int>(i)), row.defaultValue);
    }
  }
}

TEST(Lv2Effect, RefusesWhatItCannotLoadOrRunWithOneClearSentence) {
  searchOnly(fs::path(kBundle).parent_path().string() + ":/usr/lib/lv2");
  const fs::path empty = fs::temp_directory_path() / ("keldarro-empty-" + std::to_string(getpid()) + ".lv2");
  fs::create_directories(empty);
  const struct {
    std::string location;
    std::string says;
  } cases[] = {
      {"/nowhere/at/all.lv2", "no such LV2 bundle folder"},
      {"urn:nobody:nothing", "no LV2 plug-in has this URI"},
      {empty.string(), "describes no LV2 plug-in"},
      {"/usr/lib/lv2/butterworth-swh.lv2", "holds 3 plug-ins; name one by its URI"},
  };
  for (const auto& c : cases) {
    const std::string failure = failureOf([&] { openLv2Effect(c.location); });
    EXPECT_NE(failure.find(c.says), std::string::npos) << c.location << ": " << failure;
  }
  fs::remove_all(empty);
  EXPECT_NE(failureOf([] { openLv2Effect("/usr/lib/lv2/butterworth-swh.lv2"); }).find(kButterworthLowpass),
            std::string::npos);

  const std::unique_ptr<Effect> keldarro = openLv2Effect(kBundle);
  EXPECT_NE(failureOf([&] { keldarro->start(500.0, 64, SamplePrecision::Single); }).find("refused to start at 500"),
            std::string::npos);
  EXPECT_NE(failureOf([&] { keldarro->start(kRate, 64, SamplePrecision::Double); }).find("32-bit samples only"),
            std::string::npos);
  EXPECT_NE(failureOf([&] { keldarro->setParameter(6, 0.5); }).find("no parameter 6"), std::string::npos);
}

// swh's amplifier: gain in decibels, so -6.0206 dB halves the level; a
// change in the middle of a block takes effect at its frame.
TEST(Lv2Effect, ThirdPartyAmplifierChangesItsLevelAtTheFrameOfTheChange) {
  searchOnly("/usr/lib/lv2");
  const std::unique_ptr<Effect> amp = openLv2Effect(kAmp);
  ASSERT_EQ(amp->numInputs(), 1);
  ASSERT_EQ(amp->parameters().at(0).key, "gain");
  amp->setParameter(0, -20.0 * std::log10(2.0));
  const std::vector<float> input = tones(4800, {{1000.0, 0.5}});
  const std::vector<ParameterChange> change = {{300, 0, 20.0 * std::log10(3.0)}};
  const std::vector<float> output = render(*amp, input, 512, change);
  ASSERT_EQ(output.size(), input.size());
  for (std::size_t i = 0; i < input.size(); ++i) {
    const double gain = i < 300 ? 0.5 : 3.0;
    ASSERT_NEAR(output[i], gain * input[i], 1e-5) << "frame " << i;
  }
}

// swh's Butterworth lowpass at 2400 Hz (its cutoff port takes hertz, listed
// as a fraction of the rate, which the parameter stays): a tone an octave and more below passes whole, a tone two octaves
// above falls by the 12 dB per octave of a second-order filter.
TEST(Lv2Effect, ThirdPartyLowpassKeepsTheLowToneAndCutsTheHighOne) {
  searchOnly("/usr/lib/lv2");
  const std::unique_ptr<Effect> lowpass = openLv2Effect(kButterworthLowpass);
  ASSERT_EQ(lowpass->parameters().at(0).key, "cutoff");
  EXPECT_EQ(lowpass->parameters().at(0).unit, "x sample rate");
  lowpass->setParameter(0, 2400.0 / kRate);
  lowpass->setParameter(1, std::sqrt(0.5));  // Butterworth's resonance
  const std::vector<float> input = tones(48000, {{300.0, 0.4}, {9600.0, 0.4}});
  const std::vector<float> output = render(*lowpass, input, 256);
  // From 0.1 s on, whole periods of both tones.
  const double low = decibels(amplitudeAt(output, 4800, 48000, 300.0) / 0.4);
  const double high = decibels(amplitudeAt(output, 4800, 48000, 9600.0) / 0.4);
  const auto expected = [](double hertz) {
    const double ratio = std::tan(M_PI * hertz / kRate) / std::tan(M_PI * 2400.0 / kRate);
    return decibels(1.0 / std::sqrt(1.0 + std::pow(ratio, 4.0)));
  };
  EXPECT_NEAR(low, expected(300.0), 0.25);
  EXPECT_NEAR(high, expected(9600.0), 0.5);
}

}  // namespace
}  // namespace vst2host
