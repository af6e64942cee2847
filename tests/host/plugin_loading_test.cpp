// Loading: a host must refuse, with a message naming the file and the
// reason, everything that is not a VST 2.4 plug-in, and never call into a
// record it has not checked.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host_error.h"
#include "plugin_instance.h"

namespace vst2host {
namespace {

// Gives each test a folder named after it, so the files one test makes are not seen by another.
class PluginLoading : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("vst2host-loading-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path folder_;
};

// Turns a failed load into its message. An empty result means the plug-in loaded, and a search for
// any expected text in it then fails. Exceptions other than HostError pass through and fail the
// test.
std::string refusal(const std::string& path) {
  try {
    PluginInstance plugin(path);
  } catch (const HostError& error) {
    return error.what();
  }
  return "";
}

TEST_F(PluginLoading, RefusesWhatIsNotAPlugin) {
  const std::string text = (folder_ / "notes.so").string();
  std::ofstream(text) << "this is not a shared library\n";
  const std::string empty = (folder_ / "empty.so").string();
  // The temporary stream creates the file and closes it at once, leaving zero bytes on disk.
  std::ofstream{empty};
  // Each row pairs a path with a part of the reason expected for it. The rows go from paths that
  // cannot be loaded, through a library without an entry point, to libraries whose entry point
  // returns something unusable.
  const struct {
    const char* what;
    std::string path;
    const char* reason;
  } cases[] = {
      {"missing file", (folder_ / "absent.so").string(), "no such file"},
      {"folder", folder_.string(), "is a folder"},
      {"text file", text, "cannot load"},
      {"empty file", empty, "cannot load"},
      {"library without entry point", FIXTURE_NO_ENTRY, "exports neither VSTPluginMain nor main"},
      {"entry point returning no record", FIXTURE_NULL_EFFECT, "returned no effect"},
      {"record with the wrong magic", FIXTURE_WRONG_MAGIC, "magic 0x4E6F7065 instead of 'VstP'"},
  };
  // One row failing does not stop the rest, since the checks are EXPECT and the trace names the
  // row.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string message = refusal(c.path);
    EXPECT_NE(message.find(c.path), std::string::npos) << message;
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << "one line: " << message;
  }
}

TEST(PluginLoadingOrder, TheEntryPointFirstAsksForTheHostVersionWithoutARecord) {
  PluginInstance plugin(FIXTURE_GAIN_PLUGIN);
  const auto requests = plugin.host().requests();
  // Stops here when nothing was recorded, because front on an empty list is undefined.
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.front().opcode, audioMasterVersion);
  EXPECT_FALSE(requests.front().withEffect);
}

TEST(PluginLoadingOrder, AHostTooOldForThePluginGetsAClearRefusal) {
  try {
    PluginInstance plugin(FIXTURE_GAIN_PLUGIN, 0);
    // Reached only when the constructor did not throw; without it a successful start would pass
    // unnoticed.
    ADD_FAILURE() << "the plug-in started";
  } catch (const HostError& error) {
    EXPECT_NE(std::string(error.what()).find("refused"), std::string::npos) << error.what();
  }
}

// Both instances are alive together and both are set before either is read, so a value shared
// between them would show up as 0.75 in the first. Both numbers are exact in binary, which allows
// a comparison without tolerance.
TEST(PluginLoadingOrder, TwoInstancesOfOneBinaryKeepTheirOwnState) {
  PluginInstance first(FIXTURE_GAIN_PLUGIN);
  PluginInstance second(FIXTURE_GAIN_PLUGIN);
  first.setParameter(0, 0.125f);
  second.setParameter(0, 0.75f);
  EXPECT_EQ(first.parameter(0), 0.125f);
  EXPECT_EQ(second.parameter(0), 0.75f);
}

}  // namespace
}  // namespace vst2host
