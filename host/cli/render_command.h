// `plughost render PLUGIN IN OUT`: an audio file through a plug-in of any format.
#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace vst2host {

struct RenderArguments {
  std::string plugin;
  std::string input;
  std::string output;
  int blockSize = 512;
  int precision = 32;
  std::vector<std::string> sets;
  std::vector<std::string> ramps;
  std::string preset;
  std::string state;
  double tailSeconds = 0.0;
  std::string format;
  bool quiet = false;
  bool force = false;
  bool allowOutOfRange = false;
  bool allowRefusedPreset = false;
};

CLI::App* addRenderCommand(CLI::App& app, RenderArguments& arguments);
int runRender(const RenderArguments& arguments);

}  // namespace vst2host
