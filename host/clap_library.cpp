/*
 * Loads a plug-in library, checks its entry before calling anything in it, and shares one init
 * among the objects that use the same entry. A process-wide map counts users per entry address;
 * the first user runs init and the last one to leave runs deinit, both under one mutex. The
 * factory is then fetched from the initialised entry on request.
 */
#include "clap_library.h"

#include <map>
#include <mutex>

#include "host_error.h"
#include "plugin_file.h"

namespace vst2host {
namespace {

std::mutex& entryMutex() {
  static std::mutex mutex;
  return mutex;
}

// How many effects each library's entry serves now.
std::map<const clap_plugin_entry_t*, int>& entryUsers() {
  static std::map<const clap_plugin_entry_t*, int> users;
  return users;
}

bool initEntry(const clap_plugin_entry_t* entry, const std::string& path) {
  // Held through init itself, so a second opener waits until the library is ready and cannot count
  // itself in halfway.
  std::lock_guard<std::mutex> lock(entryMutex());
  // A new entry starts at 0. Two openers take it to 2 with one init; the first close leaves 1, the
  // second reaches 0 and runs deinit.
  int& users = entryUsers()[entry];
  if (users == 0 && !entry->init(path.c_str())) {
    // After a failed init the library may not be called again, not even deinit.
    entryUsers().erase(entry);
    return false;
  }
  ++users;
  return true;
}

void deinitEntry(const clap_plugin_entry_t* entry) {
  std::lock_guard<std::mutex> lock(entryMutex());
  auto found = entryUsers().find(entry);
  if (found == entryUsers().end()) return;
  if (--found->second == 0) {
    entryUsers().erase(found);
    entry->deinit();
  }
}

std::string versionText(const clap_version_t& version) {
  return std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
         std::to_string(version.revision);
}

}  // namespace

ClapLibrary::ClapLibrary(const std::string& path) : library_(checkedPluginFile(path)) {
  const auto* entry = static_cast<const clap_plugin_entry_t*>(library_.symbol(CLAP_ENTRY_SYMBOL));
  if (entry == nullptr) throw HostError(path + " is not a CLAP plug-in: it exports no clap_entry");
  if (!clap_version_is_compatible(entry->clap_version)) {
    throw HostError(path + " is built for CLAP " + versionText(entry->clap_version) +
                    ", which no 1.x host can load");
  }
  if (entry->init == nullptr || entry->deinit == nullptr || entry->get_factory == nullptr) {
    throw HostError(path + ": its clap_entry lacks init, deinit or get_factory");
  }
  // The path of the file itself, as the interface says (some hosts pass its folder).
  if (!initEntry(entry, path)) throw HostError(path + ": the plug-in library refused to start (entry init failed)");
  // Set last: a constructor that throws runs no destructor, so an entry that failed a check or its
  // init is never counted down.
  entry_ = entry;
}

ClapLibrary::~ClapLibrary() {
  // Runs before the member library_ is destroyed, so the entry's code is still loaded when deinit
  // is called.
  if (entry_ != nullptr) deinitEntry(entry_);
}

const clap_plugin_factory_t& ClapLibrary::pluginFactory() const {
  const auto* factory = static_cast<const clap_plugin_factory_t*>(entry_->get_factory(CLAP_PLUGIN_FACTORY_ID));
  if (factory == nullptr || factory->get_plugin_count == nullptr || factory->get_plugin_descriptor == nullptr ||
      factory->create_plugin == nullptr) {
    throw HostError(path() + ": the library has no plug-in factory");
  }
  return *factory;
}

}  // namespace vst2host
