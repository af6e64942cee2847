// A chunk from a file may be shorter than the block a plug-in insists on
// reading; the host must hand it over padded, so the plug-in reads zeros
// rather than whatever lies beyond (the sanitizer build turns a missing pad
// into a failure here).
#include <gtest/gtest.h>

#include "plugin_instance.h"
#include "preset_transfer.h"

namespace vst2host {
namespace {

TEST(ChunkPadding, AShortChunkReachesAPluginThatReadsMoreAsZeros) {
  PluginInstance plugin(FIXTURE_FIXED_CHUNK);
  PresetFile program = capturePreset(plugin, PresetScope::Program);
  ASSERT_EQ(program.form, PresetForm::ProgramChunk);
  ASSERT_EQ(program.chunk.size(), 16u);
  program.chunk.resize(8);
  applyPreset(plugin, decodePreset(encodePreset(program)));
  EXPECT_EQ(plugin.parameter(0), 0.25f);
  EXPECT_EQ(plugin.parameter(1), 0.5f);
  EXPECT_EQ(plugin.parameter(2), 0.0f);
  EXPECT_EQ(plugin.parameter(3), 0.0f);
}

}  // namespace
}  // namespace vst2host
