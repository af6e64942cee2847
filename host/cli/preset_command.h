// `plughost preset save PLUGIN OUT.fxp|OUT.fxb` and `plughost preset show FILE`:
// VST 2's program and bank files.
#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace vst2host {

struct PresetSaveArguments {
  std::string plugin;
  std::string output;
  std::vector<std::string> sets;
  std::string programName;
  bool force = false;
  bool allowOutOfRange = false;
};

struct PresetShowArguments {
  std::string file;
  std::string plugin;
};

struct PresetCommands {
  CLI::App* save;
  CLI::App* show;
};

PresetCommands addPresetCommands(CLI::App& app, PresetSaveArguments& save, PresetShowArguments& show);
int runPresetSave(const PresetSaveArguments& arguments);
int runPresetShow(const PresetShowArguments& arguments);

}  // namespace vst2host
