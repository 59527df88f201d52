// A scanner library with the nine operations and nothing else: it does not say what it
// is, as a vendor's library would not. Every phase finishes at once.
#include <windows.h>

#include <cstdint>
#include <cstring>

extern "C" {
__declspec(dllexport) int WINAPI PVLX_Open(void*) { return 0; }
__declspec(dllexport) int WINAPI PVLX_ParamSet(void*) { return 0; }
__declspec(dllexport) int WINAPI PVLX_ScanID(void*) { return 0; }
__declspec(dllexport) int WINAPI PVLX_ScanScale() { return 0; }
__declspec(dllexport) int WINAPI PVLX_Scan(int32_t) { return 0; }
__declspec(dllexport) int WINAPI PVLX_ScanSts(int32_t* status) {
    std::memset(status, 0, 6 * sizeof(int32_t));
    return 0;
}
__declspec(dllexport) int WINAPI PVLX_GetID(char* id) {
    std::strcpy(id, "123456781");
    return 0;
}
__declspec(dllexport) int WINAPI PVLX_Get(void*) { return 1; }
__declspec(dllexport) int WINAPI PVLX_Close() { return 0; }
}
