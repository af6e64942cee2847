/*
 * Turns the text of --set and --ramp into parameter indices and checked numbers. Each argument is
 * split at its '=', its name is looked up in the effect's parameter list, the index is claimed so
 * that it cannot be used twice, and the numbers are parsed against that parameter's range. The
 * first bad argument throws, and nothing is sent to the effect until applySettings is called with
 * the finished list.
 */
#include "parameter_arguments.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "host_error.h"

namespace vst2host {
namespace {

constexpr std::size_t kNamesListed = 16;

// Lists at most kNamesListed names for an error message, so that a plug-in with hundreds of
// parameters does not flood the terminal.
std::string knownNames(const std::vector<EffectParameter>& parameters) {
  std::string names;
  for (std::size_t i = 0; i < parameters.size() && i < kNamesListed; ++i) {
    names += (i == 0 ? "" : ", ") + parameters[i].name;
  }
  if (parameters.size() > kNamesListed) names += ", ...";
  return names.empty() ? "no parameters" : names;
}

bool allDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// "04" becomes "4", and "000", where no other digit is found, becomes "0" rather than an empty
// string.
std::string withoutLeadingZeros(const std::string& digits) {
  const auto first = digits.find_first_not_of('0');
  return first == std::string::npos ? "0" : digits.substr(first);
}

std::string trimmedLower(const std::string& text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  std::string result = text.substr(begin, end - begin);
  for (char& c : result) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return result;
}

std::string numberText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// A key first (a VST 2 index is all digits, and so is a CLAP id), then an
// exact name, then a name that differs only in letter case or surrounding
// blanks.
int resolveName(Effect& effect, const std::string& name, const std::string& argument) {
  const std::vector<EffectParameter>& parameters = effect.parameters();
  const auto count = static_cast<int>(parameters.size());
  // "04" names key 4 as it names index 4.
  const std::string key = allDigits(name) ? withoutLeadingZeros(name) : name;
  for (int i = 0; i < count; ++i) {
    if (parameters[static_cast<std::size_t>(i)].key == key) return i;
  }
  // A name made of digits alone is never tried as a parameter's name: with no key 12, "12" fails
  // here even if some parameter is called "12".
  if (allDigits(name)) {
    const bool indexed = effect.formatName() == "VST 2";
    throw HostError(argument + ": there is no parameter " + name +
                    (indexed ? " (indices run from 0 to " + std::to_string(count - 1) + ")"
                             : " (no parameter has that key; info lists them)"));
  }
  // When several parameters share a name the first one wins; the others can be reached by their
  // keys.
  for (int i = 0; i < count; ++i) {
    if (parameters[static_cast<std::size_t>(i)].name == name) return i;
  }
  const std::string wanted = trimmedLower(name);
  // This comes after the exact pass so that, with both "Gain" and "gain" present, each spelling
  // finds its own parameter.
  for (int i = 0; i < count; ++i) {
    if (trimmedLower(parameters[static_cast<std::size_t>(i)].name) == wanted) return i;
  }
  throw HostError(argument + ": no parameter is called '" + name + "' (the plug-in has " + knownNames(parameters) +
                  ")");
}

double parseValue(const std::string& text, const std::string& argument, const EffectParameter& parameter,
                  bool allowOutOfRange) {
  // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
  // make a good number look bad.
  errno = 0;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // Empty text needs its own test, because strtod then stops at the start, which is also the end.
  // The end check refuses "0.5x", ERANGE refuses 1e999, and isfinite refuses "inf" and "nan",
  // which strtod accepts.
  if (text.empty() || end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(value)) {
    throw HostError(argument + ": '" + text + "' is not a number");
  }
  // Both bounds are allowed values. Lifting the range check does not lift the ones above: the text
  // must still be a finite number.
  if (!allowOutOfRange && (value < parameter.minimum || value > parameter.maximum)) {
    throw HostError(argument + ": " + text + " is outside " + numberText(parameter.minimum) + " to " +
                    numberText(parameter.maximum) + " (--allow-out-of-range passes it on)");
  }
  return value;
}

// Splits at the last '=' so that the value part is always a plain number.
std::pair<std::string, std::string> splitAssignment(const std::string& text, const std::string& argument,
                                                    const char* shape) {
  // "A=B=0.5" gives the name "A=B" and the value "0.5". An '=' in first place would leave the name
  // empty, so it is refused too.
  const auto equals = text.rfind('=');
  if (equals == std::string::npos || equals == 0) throw HostError(argument + ": expected " + shape);
  return {text.substr(0, equals), text.substr(equals + 1)};
}

}  // namespace

ParameterArguments resolveParameterArguments(Effect& effect, const std::vector<std::string>& sets,
                                             const std::vector<std::string>& ramps, bool allowOutOfRange) {
  ParameterArguments resolved;
  const std::vector<EffectParameter>& parameters = effect.parameters();
  // Shared by both loops, so a parameter cannot be set and ramped in the same command either.
  std::set<int> named;
  // Claims go by index, not by the text typed, so naming one parameter once by key and once by
  // name is caught as a repeat.
  auto claim = [&](int index, const std::string& argument) {
    if (!named.insert(index).second) {
      throw HostError(argument + ": parameter " + parameters[static_cast<std::size_t>(index)].key + " (" +
                      parameters[static_cast<std::size_t>(index)].name + ") is given more than once");
    }
  };
  for (const std::string& text : sets) {
    const std::string argument = "--set " + text;
    const auto [name, value] = splitAssignment(text, argument, "NAME=VALUE");
    const int index = resolveName(effect, name, argument);
    claim(index, argument);
    resolved.settings.push_back(
        {index, parseValue(value, argument, parameters[static_cast<std::size_t>(index)], allowOutOfRange)});
  }
  for (const std::string& text : ramps) {
    const std::string argument = "--ramp " + text;
    const auto [name, range] = splitAssignment(text, argument, "NAME=FROM:TO");
    // The '=' split has already taken the name away, so a colon in the name does no harm here.
    // "0:1:2" leaves "1:2" as the end value, which parseValue refuses.
    const auto colon = range.find(':');
    if (colon == std::string::npos) throw HostError(argument + ": expected NAME=FROM:TO");
    const int index = resolveName(effect, name, argument);
    claim(index, argument);
    const EffectParameter& parameter = parameters[static_cast<std::size_t>(index)];
    // Ramps step in float, as a VST 2 host's automation does, whatever the format.
    resolved.ramps.push_back(
        {index, static_cast<float>(parseValue(range.substr(0, colon), argument, parameter, allowOutOfRange)),
         static_cast<float>(parseValue(range.substr(colon + 1), argument, parameter, allowOutOfRange))});
  }
  return resolved;
}

// Settings reach the effect in the order they were given on the command line.
void applySettings(Effect& effect, const std::vector<ParameterSetting>& settings) {
  for (const ParameterSetting& setting : settings) effect.setParameter(setting.index, setting.value);
}

}  // namespace vst2host
