#include "parameter_arguments.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <set>

#include "host_error.h"
#include "plugin_instance.h"

namespace vst2host {
namespace {

constexpr int kNamesListed = 16;

std::string knownNames(PluginInstance& plugin) {
  std::string names;
  for (int i = 0; i < plugin.numParams() && i < kNamesListed; ++i) {
    names += (i == 0 ? "" : ", ") + plugin.parameterName(i);
  }
  if (plugin.numParams() > kNamesListed) names += ", ...";
  return names.empty() ? "no parameters" : names;
}

bool allDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

int resolveName(PluginInstance& plugin, const std::string& name, const std::string& argument) {
  if (allDigits(name)) {
    const long index = name.size() > 9 ? -1 : std::strtol(name.c_str(), nullptr, 10);
    if (index < 0 || index >= plugin.numParams()) {
      throw HostError(argument + ": there is no parameter " + name + " (indices run from 0 to " +
                      std::to_string(plugin.numParams() - 1) + ")");
    }
    return static_cast<int>(index);
  }
  const auto found = plugin.findParameter(name);
  if (!found) {
    throw HostError(argument + ": no parameter is called '" + name + "' (the plug-in has " + knownNames(plugin) +
                    ")");
  }
  return *found;
}

float parseValue(const std::string& text, const std::string& argument, bool allowOutOfRange) {
  errno = 0;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (text.empty() || end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(value)) {
    throw HostError(argument + ": '" + text + "' is not a number");
  }
  if (!allowOutOfRange && (value < 0.0 || value > 1.0)) {
    throw HostError(argument + ": " + text + " is outside 0 to 1 (--allow-out-of-range passes it on)");
  }
  return static_cast<float>(value);
}

// Splits at the last '=' so that the value part is always a plain number.
std::pair<std::string, std::string> splitAssignment(const std::string& text, const std::string& argument,
                                                    const char* shape) {
  const auto equals = text.rfind('=');
  if (equals == std::string::npos || equals == 0) throw HostError(argument + ": expected " + shape);
  return {text.substr(0, equals), text.substr(equals + 1)};
}

}  // namespace

ParameterArguments resolveParameterArguments(PluginInstance& plugin, const std::vector<std::string>& sets,
                                             const std::vector<std::string>& ramps, bool allowOutOfRange) {
  ParameterArguments resolved;
  std::set<int> named;
  auto claim = [&](int index, const std::string& argument) {
    if (!named.insert(index).second) {
      throw HostError(argument + ": parameter " + std::to_string(index) + " (" + plugin.parameterName(index) +
                      ") is given more than once");
    }
  };
  for (const std::string& text : sets) {
    const std::string argument = "--set " + text;
    const auto [name, value] = splitAssignment(text, argument, "NAME=VALUE");
    const int index = resolveName(plugin, name, argument);
    claim(index, argument);
    resolved.settings.push_back({index, parseValue(value, argument, allowOutOfRange)});
  }
  for (const std::string& text : ramps) {
    const std::string argument = "--ramp " + text;
    const auto [name, range] = splitAssignment(text, argument, "NAME=FROM:TO");
    const auto colon = range.find(':');
    if (colon == std::string::npos) throw HostError(argument + ": expected NAME=FROM:TO");
    const int index = resolveName(plugin, name, argument);
    claim(index, argument);
    resolved.ramps.push_back({index, parseValue(range.substr(0, colon), argument, allowOutOfRange),
                              parseValue(range.substr(colon + 1), argument, allowOutOfRange)});
  }
  return resolved;
}

void applySettings(PluginInstance& plugin, const std::vector<ParameterSetting>& settings) {
  for (const ParameterSetting& setting : settings) plugin.setParameter(setting.index, setting.value);
}

}  // namespace vst2host
