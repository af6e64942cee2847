// The bundle through Debian's own LV2 tools, as third-party hosts: lv2info
// finds it through LV2_PATH and lists what the core's table says,
// sord_validate (through lv2_validate) accepts its Turtle, and lv2apply
// renders, sample for sample, what our host renders through the VST 2 build
// at one frame per call (lv2apply's block size), with both processes' first
// instances drawing the same seeds.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <lv2/core/lv2.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "port_layout.h"
#include "tool_folder.h"

namespace keldarro::lv2 {
namespace {

using testing::differingSamples;
using testing::kBundle;
using testing::kHost;
using testing::kToolRate;
using testing::kVst2Binary;
using vst2host::testing::ProgramRun;

using Lv2Tools = testing::ToolFolder;

// lv2info's port sections, by symbol: each "Key: value" line of the port,
// with the lines that continue a value (more types) appended to it.
std::map<std::string, std::map<std::string, std::string>> portsOf(const std::string& listing) {
  std::map<std::string, std::map<std::string, std::string>> ports;
  std::map<std::string, std::string> current;
  std::string key;
  std::istringstream lines(listing + "\n\tPort end:\n");
  for (std::string line; std::getline(lines, line);) {
    const auto start = line.find_first_not_of(" \t");
    if (start == std::string::npos) continue;
    const std::string text = line.substr(start);
    // Keys are capitalised words; continued values are URIs.
    const auto colon = text.find(':');
    const bool keyed = std::isupper(static_cast<unsigned char>(text[0])) && colon != std::string::npos;
    if (keyed) key = text.substr(0, colon);
    const std::string value = keyed ? text.substr(std::min(text.size(), text.find_first_not_of(' ', colon + 1))) : text;
    if (keyed && key.rfind("Port ", 0) == 0) {
      if (current.count("Symbol")) ports[current["Symbol"]] = current;
      current.clear();
    } else if (line.rfind("\t\t", 0) == 0) {
      current[key] += current[key].empty() ? value : " " + value;
    }
  }
  return ports;
}

std::string sixDecimals(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%f", value);
  return text;
}

TEST_F(Lv2Tools, Lv2InfoFindsTheBundleAndListsThePortsOfTheParameterTable) {
  const ProgramRun listing = run("/usr/bin/lv2info", {kPluginUri});
  ASSERT_EQ(listing.status, 0) << listing.err;
  EXPECT_EQ(listing.out.rfind(std::string(kPluginUri) + "\n", 0), 0u) << listing.out;
  EXPECT_NE(listing.out.find("Name:              Keldarro\n"), std::string::npos) << listing.out;
  EXPECT_NE(listing.out.find("Author:            Quillfen\n"), std::string::npos) << listing.out;
  EXPECT_NE(listing.out.find("Bundle:            file://" + kBundle + "/"), std::string::npos) << listing.out;
  EXPECT_NE(listing.out.find("Optional Features: http://lv2plug.in/ns/lv2core#hardRTCapable"), std::string::npos);
  EXPECT_EQ(listing.out.find("Required Features"), std::string::npos);

  const auto ports = portsOf(listing.out);
  ASSERT_EQ(ports.size(), kNumPorts) << listing.out;
  for (const AudioPortEntry& audio : kAudioPorts) {
    const auto& port = ports.at(audio.symbol);
    EXPECT_NE(port.at("Type").find("AudioPort"), std::string::npos) << audio.symbol;
    EXPECT_NE(port.at("Type").find(audio.output ? "OutputPort" : "InputPort"), std::string::npos) << audio.symbol;
  }
  for (const ParameterEntry& parameter : kParameterTable) {
    ASSERT_TRUE(ports.count(parameter.symbol)) << parameter.symbol;
    const auto& port = ports.at(parameter.symbol);
    EXPECT_NE(port.at("Type").find("ControlPort"), std::string::npos) << parameter.symbol;
    EXPECT_NE(port.at("Type").find("InputPort"), std::string::npos) << parameter.symbol;
    EXPECT_EQ(port.at("Name"), parameter.name);
    EXPECT_EQ(port.at("Minimum"), "0.000000") << parameter.symbol;
    EXPECT_EQ(port.at("Maximum"), "1.000000") << parameter.symbol;
    EXPECT_EQ(port.at("Default"), sixDecimals(parameter.defaultValue)) << parameter.symbol;
  }
}

TEST_F(Lv2Tools, TheTurtleValidatesAndTheValidatorCatchesAMisplacedProperty) {
  const std::string manifest = kBundle + "/" + kManifestFile;
  const std::string description = kBundle + "/" + kDescriptionFile;
  const ProgramRun clean = run("/usr/bin/lv2_validate", {manifest, description});
  EXPECT_EQ(clean.status, 0) << clean.out << clean.err;
  EXPECT_NE(clean.out.find("Found 0 errors"), std::string::npos) << clean.out << clean.err;

  // The maintainer belongs to the project; on the plug-in it is an error, so
  // a validator that reads our file at all reports it.
  std::ifstream in(description);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  const std::string anchor = "    lv2:optionalFeature";
  ASSERT_NE(text.find(anchor), std::string::npos);
  text.insert(text.find(anchor), "    doap:maintainer [ a foaf:Person ; foaf:name \"Q\" ] ;\n");
  std::ofstream(path("misplaced.ttl")) << text;
  const ProgramRun broken = run("/usr/bin/lv2_validate", {manifest, path("misplaced.ttl")});
  EXPECT_NE(broken.status, 0);
  EXPECT_NE(broken.out.find("Found 1 errors"), std::string::npos) << broken.out << broken.err;
}

// What a host's loader sees of the binary: the descriptor entry alone, which
// counts one plug-in.
TEST_F(Lv2Tools, TheBinaryExportsTheDescriptorEntryAlone) {
  const std::string binary = kBundle + "/" + kBinaryFile;
  const ProgramRun symbols = run("/usr/bin/nm", {"-D", "--defined-only", binary});
  ASSERT_EQ(symbols.status, 0) << symbols.err;
  std::istringstream lines(symbols.out);
  std::vector<std::string> names;
  for (std::string address, kind, name; lines >> address >> kind >> name;) names.push_back(name);
  EXPECT_EQ(names, std::vector<std::string>{"lv2_descriptor"}) << symbols.out;

  void* library = dlopen(binary.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  const auto entry = reinterpret_cast<LV2_Descriptor_Function>(dlsym(library, "lv2_descriptor"));
  ASSERT_NE(entry, nullptr);
  const LV2_Descriptor* first = entry(0);
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->URI, kPluginUri);
  EXPECT_EQ(entry(1), nullptr);
  EXPECT_EQ(entry(0xffffffffu), nullptr);
  dlclose(library);
}

// A host may load and unload the binary with each instance (lilv does);
// the C++ runtime linked into it must not lose its exception pool each time.
TEST_F(Lv2Tools, LoadAndUnloadCyclesLoseNoMemory) {
  const std::string binary = kBundle + "/" + kBinaryFile;
  const auto cycle = [&] {
    void* library = dlopen(binary.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    dlclose(library);
  };
  cycle();
  const std::size_t before = mallinfo2().uordblks;
  for (int n = 0; n < 500; ++n) cycle();
  EXPECT_LT(mallinfo2().uordblks - before, 64u * 1024u) << "bytes held after 500 cycles";
}

TEST_F(Lv2Tools, Lv2ApplyRendersWhatOurHostRendersThroughTheVst2BuildAtOneFramePerCall) {
  vst2host::testing::writeSound(path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, kToolRate,
                               testing::stereoTestSignal(kToolRate / 2));
  struct Setting {
    const char* symbol;
    const char* vst2Name;
    const char* value;
  };
  const std::vector<std::vector<Setting>> cases = {
      {},
      {{"cutoff", "Cutoff", "0.3"}, {"drive", "Drive", "0.5"}},
      {{"over", "Over", "0.8"}, {"under", "Under", "0.2"}, {"meltdown", "Meltdwn", "0.6"}, {"output", "Output", "0.4"}},
      // Beyond the range, as lv2apply passes it on: stored as it comes.
      {{"drive", "Drive", "3"}, {"cutoff", "Cutoff", "1"}},
  };
  for (std::size_t n = 0; n < cases.size(); ++n) {
    std::vector<std::string> lv2Arguments = {"-i", path("in.wav"), "-o", path("lv2.wav")};
    std::vector<std::string> hostArguments = {"render", kVst2Binary, path("in.wav"), path("vst2.wav"), "--block",
                                              "1", "--precision", "32", "--quiet", "--force",
                                              "--allow-out-of-range"};
    for (const Setting& s : cases[n]) {
      lv2Arguments.insert(lv2Arguments.end(), {"-c", s.symbol, s.value});
      hostArguments.insert(hostArguments.end(), {"--set", std::string(s.vst2Name) + "=" + s.value});
    }
    lv2Arguments.push_back(kPluginUri);
    std::filesystem::remove(path("lv2.wav"));
    const ProgramRun lv2 = run("/usr/bin/lv2apply", lv2Arguments);
    ASSERT_EQ(lv2.status, 0) << lv2.err;
    const ProgramRun host = run(kHost, hostArguments);
    ASSERT_EQ(host.status, 0) << host.err;

    EXPECT_EQ(vst2host::testing::readSound(path("lv2.wav")).info.channels, 2);
    EXPECT_EQ(differingSamples(path("lv2.wav"), path("vst2.wav")), 0u) << "case " << n << ": samples that differ";
  }
}

}  // namespace
}  // namespace keldarro::lv2
