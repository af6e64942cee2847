// `plughost info PLUGIN [--json]`: what a host sees of a plug-in of any format.
#pragma once

#include <string>

namespace CLI {
class App;
}

namespace vst2host {

struct InfoArguments {
  std::string plugin;
  bool json = false;
};

CLI::App* addInfoCommand(CLI::App& app, InfoArguments& arguments);
int runInfo(const InfoArguments& arguments);

}  // namespace vst2host
