// What every command says its PLUGIN argument may be.
#pragma once

namespace vst2host {

constexpr const char* kPluginArgumentHelp =
    "The plug-in: a VST 2 binary (.so, .dll), a .clap file, a .vst3 or .lv2 bundle, or an LV2 URI";

}  // namespace vst2host
