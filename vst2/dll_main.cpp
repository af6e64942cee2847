// Windows calls this on load and unload. Instances are made only through the
// entry point, so there is nothing to do but report success.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE /*instance*/, DWORD /*reason*/, LPVOID /*reserved*/) { return TRUE; }
