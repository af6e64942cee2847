// What every plug-in DLL of ours, of any format, does when Windows loads and
// unloads it; keldarro_self_contained_binary adds this file to each of them,
// so a format's own sources define no DllMain. Instances are made only
// through a format's entry point, so a load has nothing to do.
//
// An unload has one thing to give back. The C++ runtime linked into the DLL
// mallocs an emergency pool for exception objects when the DLL loads (about
// 73 KB in a 64-bit DLL, 18.5 KB in a 32-bit one) and never frees it, so a
// host that loads and unloads the DLL many times (a scan, then each time a
// project opens it) would lose that much at every cycle. The runtime's own
// __freeres gives the pool back. It runs only when FreeLibrary unloads the
// DLL (reserved is null), not when the process ends: then the memory goes
// with the process anyway, and other threads may have been stopped at any
// point. Nothing of ours throws after this: what runs after DllMain at an
// unload is the static destructors, and the pool is only a fallback for
// when malloc fails.
#include <windows.h>

namespace __gnu_cxx {
// Declared by no public header of the runtime; defined in its support library.
void __freeres() noexcept;
}  // namespace __gnu_cxx

extern "C" BOOL WINAPI DllMain(HINSTANCE /*instance*/, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_DETACH && reserved == nullptr) __gnu_cxx::__freeres();
  return TRUE;
}
