// A scanner library that lacks most of its operations.
#include <windows.h>

extern "C" {
__declspec(dllexport) int WINAPI PVLX_Open(void*) { return 0; }
__declspec(dllexport) int WINAPI PVLX_Close() { return 0; }
}
