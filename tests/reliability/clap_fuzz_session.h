// Runs fuzz scripts against Keldarro's CLAP face: each script is a sequence
// of calls of the whole interface (factory, instance, ports, parameters and
// their texts, state through odd streams, processing with any events and
// buffer layouts), in any order and with any arguments a careless host
// might pass. After every call it checks what a host relies on: outputs
// finite and only where they belong, input buffers left alone, the stored
// values sane, texts terminated within the capacity and read back, the state
// the values' 24 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "clap_abi.h"

namespace keldarro::reliability {

class ClapFuzzSession {
 public:
  // `factory` is the plug-in factory of the adapter linked in or of a loaded
  // .clap; it must outlive this object.
  explicit ClapFuzzSession(const clap_plugin_factory_t* factory) : factory_(factory) {}

  // Runs one script on fresh instances, destroyed afterwards. The first
  // broken expectation, or "".
  std::string run(const uint8_t* data, std::size_t size) const;

 private:
  const clap_plugin_factory_t* factory_;
};

}  // namespace keldarro::reliability
