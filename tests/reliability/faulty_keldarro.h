// Keldarro with one deliberate fault of the kind the fuzz checks are there
// to catch, so that a test can show they do catch it.
#pragma once

#include "keldarro.h"
#include "plugin_under_test.h"

namespace keldarro::reliability {

enum class Fault {
  kNaNOutput,         // the first output sample of a call is NaN
  kWritesPastFrames,  // one sample after the call's frames is written
  kWritesInput,       // the input buffer is written
  kDropsHighValues,   // setParameter stores 0 for values above 0.9
  kShortChunk,        // getChunk answers 23 bytes
  kUnterminatedName,  // parameter names fill their buffer with no terminator
  kChangesRecord,     // processing changes the record's input count
  kReusesChunkBlock,  // the handed-out block is overwritten by setParameter
};

// The entry point of a plug-in with `fault`; the engine state is reachable.
PluginUnderTest faultyPlugin(Fault fault);

}  // namespace keldarro::reliability
