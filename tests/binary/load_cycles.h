// What the load-and-unload cycle tests of every format's Windows binary
// share: how many cycles to run and the two things each cycle must give back,
// thread-local-storage indices and heap memory (heap_bytes_in_use.h).
#pragma once

#include <windows.h>

#include <cstdlib>

#include "heap_bytes_in_use.h"

namespace keldarro::testing {

// KELDARRO_LOAD_CYCLES sets the number of cycles (default 200; make stress
// runs many more).
inline int loadCycles() {
  const char* text = std::getenv("KELDARRO_LOAD_CYCLES");
  const int n = text != nullptr ? std::atoi(text) : 0;
  return n > 0 ? n : 200;
}

// The index a fresh TlsAlloc gets: the lowest free one, so it rises by one
// for every index a cycle leaves taken. (A process has 1088; a DLL that
// keeps one per load makes a later load fail.)
inline DWORD nextFreeTlsIndex() {
  const DWORD index = TlsAlloc();
  if (index != TLS_OUT_OF_INDEXES) TlsFree(index);
  return index;
}

}  // namespace keldarro::testing
