/*
 * Decides from the text of a location, without looking at the disk, which plug-in format it names,
 * and opens it as an Effect. loaderFor asks a table of name tests in order; formatOfLocation
 * returns the label of the matching row and openEffect calls its factory.
 */
#include "open_effect.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "clap_effect.h"
#include "host_error.h"
#include "vst2_effect.h"
#include "vst3_effect.h"
#if KELDARRO_HOST_LV2
#include "lv2_effect.h"
#endif

namespace vst2host {
namespace {

// Trailing separators go first because a bundle is a folder: "Amp.VST3/" gives ".vst3". A dot
// before the last separator belongs to a parent folder, so "my.plugs/amp" has no extension.
std::string lowerExtension(const std::string& location) {
  std::string path = location;
  while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
  const auto dot = path.rfind('.');
  const auto slash = path.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string extension = path.substr(dot);
  // std::tolower is undefined for negative values, which a plain char can hold, hence the unsigned
  // char.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

// An LV2 plug-in is named by its URI ("http://...", "urn:..."), which is no path.
bool isUri(const std::string& location) {
  const auto colon = location.find(':');
  if (colon == std::string::npos || colon < 2) return false;  // "C:\..." is a Windows path
  const bool schemeOnly = std::all_of(location.begin(), location.begin() + static_cast<std::ptrdiff_t>(colon),
                                      [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '+' ||
                                                          c == '-' || c == '.'; });
  return schemeOnly;
}

bool isClap(const std::string& location) { return lowerExtension(location) == ".clap"; }
bool isVst3(const std::string& location) { return lowerExtension(location) == ".vst3"; }
bool isLv2(const std::string& location) { return lowerExtension(location) == ".lv2" || isUri(location); }
// Accepts everything, so its row must stay last in the table; a row after it would never be asked.
bool isAnyOther(const std::string&) { return true; }

std::unique_ptr<Effect> openVst2(const std::string& location) { return std::make_unique<Vst2Effect>(location); }
std::unique_ptr<Effect> openVst3(const std::string& location) { return std::make_unique<Vst3Effect>(location); }
std::unique_ptr<Effect> openClap(const std::string& location) { return std::make_unique<ClapEffect>(location); }

#if KELDARRO_HOST_LV2
constexpr auto openLv2 = openLv2Effect;
#else
// The LV2 row stays in the table with a null factory, so an LV2 location is still recognised and
// does not fall through to VST 2.
constexpr std::unique_ptr<Effect> (*openLv2)(const std::string&) = nullptr;
#endif

struct EffectLoader {
  const char* format;
  bool (*names)(const std::string& location);
  // nullptr when this host is built without the format.
  std::unique_ptr<Effect> (*open)(const std::string& location);
};

// Asked in order; the first loader whose format names the location opens it.
const EffectLoader kLoaders[] = {
    {"CLAP", isClap, openClap},
    {"VST 3", isVst3, openVst3},
    {"LV2", isLv2, openLv2},
    {"VST 2", isAnyOther, openVst2},
};

const EffectLoader& loaderFor(const std::string& location) {
  for (const EffectLoader& loader : kLoaders) {
    if (loader.names(location)) return loader;
  }
  return kLoaders[std::size(kLoaders) - 1];
}

}  // namespace

std::string formatOfLocation(const std::string& location) { return loaderFor(location).format; }

std::unique_ptr<Effect> openEffect(const std::string& location) {
  const EffectLoader& loader = loaderFor(location);
  // Calling a null factory would crash, so the missing format is named in an error instead.
  if (loader.open == nullptr) {
    throw HostError(location + " is a " + loader.format + " plug-in, but this host was built without " +
                    loader.format + " support");
  }
  return loader.open(location);
}

}  // namespace vst2host
