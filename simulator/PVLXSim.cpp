// Temporary scanner simulator: every operation succeeds at once.
#include <windows.h>

extern "C" {
__declspec(dllexport) int WINAPI PVLX_Open(void*) { return 0; }
__declspec(dllexport) int WINAPI PVLX_ParamSet(void*) { return 0; }
__declspec(dllexport) int WINAPI PVLX_ScanID(void*) { return 0; }
__declspec(dllexport) int WINAPI PVLX_ScanScale() { return 0; }
__declspec(dllexport) int WINAPI PVLX_Scan(int) { return 0; }
__declspec(dllexport) int WINAPI PVLX_ScanSts(void*) { return 0; }
__declspec(dllexport) int WINAPI PVLX_GetID(char*) { return 0; }
__declspec(dllexport) int WINAPI PVLX_Get(void*) { return 0; }
__declspec(dllexport) int WINAPI PVLX_Close() { return 0; }
}
