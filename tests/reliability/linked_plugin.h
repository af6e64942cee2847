// The plug-in linked into the test program, with its engine state in reach.
#pragma once

#include "plugin_under_test.h"

namespace keldarro::reliability {

PluginUnderTest linkedPlugin();

}  // namespace keldarro::reliability
