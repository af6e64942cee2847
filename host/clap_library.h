// A CLAP plug-in library: the file loaded, its clap_entry checked, and the
// entry's init and deinit called once for the process however many effects
// the library serves at a time (init when the first opens it, deinit when
// the last is done), as the interface asks of a host.
#pragma once

#include <string>

#include "clap_abi.h"
#include "dynamic_library.h"

namespace vst2host {

class ClapLibrary {
 public:
  // Throws HostError when the file is missing, is no loadable library, has
  // no usable clap_entry, or its init fails.
  explicit ClapLibrary(const std::string& path);
  ~ClapLibrary();
  ClapLibrary(const ClapLibrary&) = delete;
  ClapLibrary& operator=(const ClapLibrary&) = delete;

  const std::string& path() const { return library_.path(); }

  // Throws HostError when the library has no plug-in factory.
  const clap_plugin_factory_t& pluginFactory() const;

 private:
  DynamicLibrary library_;
  const clap_plugin_entry_t* entry_ = nullptr;
};

}  // namespace vst2host
