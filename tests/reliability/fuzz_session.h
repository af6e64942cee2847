// Runs fuzz scripts (see script_format.h) against instances of a plug-in and
// checks, after every call, what a host relies on: outputs finite and only
// where they belong, buffers the plug-in may only read left alone, the
// parameters and every handed-out chunk as the interface promises, the
// record unchanged, no subnormal number stored in the engine state (when
// the plug-in is linked in), and the last chunk still readable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "plugin_under_test.h"

namespace keldarro::reliability {

class FuzzSession {
 public:
  explicit FuzzSession(const PluginUnderTest& plugin) : plugin_(plugin) {}

  // Runs one script on a fresh instance, which is closed afterwards, and
  // restores the floating-point mode. The first broken expectation, or "".
  std::string run(const uint8_t* data, std::size_t size) const;

 private:
  PluginUnderTest plugin_;
};

}  // namespace keldarro::reliability
