// `plughost state save PLUGIN OUT [--set NAME=VALUE ...]`: the plug-in's
// state, as bytes exactly as the plug-in saves them, for `render --state`.
#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace vst2host {

struct StateSaveArguments {
  std::string plugin;
  std::string output;
  std::vector<std::string> sets;
  bool force = false;
  bool allowOutOfRange = false;
};

// The `state` command with its `save` subcommand, which it returns.
CLI::App* addStateCommand(CLI::App& app, StateSaveArguments& save);
int runStateSave(const StateSaveArguments& arguments);

}  // namespace vst2host
