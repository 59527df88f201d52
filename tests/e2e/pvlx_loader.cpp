// Stands in for a vendor's PVLX.dll that loads a DLL of its own by name when it is loaded
// ("pvlxdep.dll", a copy of planted_dll, which leaves "<its path>.loaded"): where that DLL
// is taken from is decided by the program's DLL search.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) ::LoadLibraryA("pvlxdep.dll");
    return TRUE;
}
