// A scanner library with the nine operations and nothing else: it does not say what it
// is, as a vendor's library would not. Every phase finishes at once, unless the
// environment variable PLAIN_PVLX_FORWARD gives the full path of another library: then
// each operation is that library's. The screenshots take the simulator's run this way,
// as an engineer sees it with a vendor's library: without the simulator's mark.
#include <windows.h>

#include <cstdint>
#include <cstring>

namespace {

// The forwarded library's operation `name`, or null when nothing is forwarded.
FARPROC Forwarded(const char* name) {
    static HMODULE target = [] {
        char path[MAX_PATH];
        DWORD n = ::GetEnvironmentVariableA("PLAIN_PVLX_FORWARD", path, MAX_PATH);
        return n > 0 && n < MAX_PATH ? ::LoadLibraryA(path) : nullptr;
    }();
    return target ? ::GetProcAddress(target, name) : nullptr;
}

template <typename Fn>
Fn Target(const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(Forwarded(name)));
}

}  // namespace

extern "C" {
__declspec(dllexport) int WINAPI PVLX_Open(void* p) {
    auto f = Target<int(WINAPI*)(void*)>("PVLX_Open");
    return f ? f(p) : 0;
}
__declspec(dllexport) int WINAPI PVLX_ParamSet(void* p) {
    auto f = Target<int(WINAPI*)(void*)>("PVLX_ParamSet");
    return f ? f(p) : 0;
}
__declspec(dllexport) int WINAPI PVLX_ScanID(void* p) {
    auto f = Target<int(WINAPI*)(void*)>("PVLX_ScanID");
    return f ? f(p) : 0;
}
__declspec(dllexport) int WINAPI PVLX_ScanScale() {
    auto f = Target<int(WINAPI*)()>("PVLX_ScanScale");
    return f ? f() : 0;
}
__declspec(dllexport) int WINAPI PVLX_Scan(int32_t p) {
    auto f = Target<int(WINAPI*)(int32_t)>("PVLX_Scan");
    return f ? f(p) : 0;
}
__declspec(dllexport) int WINAPI PVLX_ScanSts(int32_t* status) {
    if (auto f = Target<int(WINAPI*)(int32_t*)>("PVLX_ScanSts")) return f(status);
    std::memset(status, 0, 6 * sizeof(int32_t));
    return 0;
}
__declspec(dllexport) int WINAPI PVLX_GetID(char* id) {
    if (auto f = Target<int(WINAPI*)(char*)>("PVLX_GetID")) return f(id);
    std::strcpy(id, "123456781");
    return 0;
}
__declspec(dllexport) int WINAPI PVLX_Get(void* p) {
    auto f = Target<int(WINAPI*)(void*)>("PVLX_Get");
    return f ? f(p) : 1;
}
__declspec(dllexport) int WINAPI PVLX_Close() {
    auto f = Target<int(WINAPI*)()>("PVLX_Close");
    return f ? f() : 0;
}
}
