/*
 * Builds full paths in the system folder, loads DLLs from there and forwards a few calls to
 * functions of dbghelp.dll and version.dll. A forwarding function asks SystemProc on its first
 * call, which goes through LoadSystemDll, SystemFolderPath and LoadLibraryFromFolder; the pointer
 * found then stays in a static. RestrictDllSearch and LoadLibraryFromFolder both take the presence
 * of SetDefaultDllDirectories as the sign that the system knows the LOAD_LIBRARY_SEARCH flags.
 */
#include "framework/SystemDll.h"

#include <string>

namespace fw {

namespace {

typedef BOOL(WINAPI* SetDefaultDllDirectoriesFn)(DWORD);

// The call for default DLL directories came with an update of Windows 7: looked up, not
// imported; null where the system lacks it.
SetDefaultDllDirectoriesFn DefaultDllDirectoriesCall() {
    HMODULE kernel = ::GetModuleHandleA("kernel32.dll");
    return kernel ? reinterpret_cast<SetDefaultDllDirectoriesFn>(
                        reinterpret_cast<void*>(::GetProcAddress(kernel, "SetDefaultDllDirectories")))
                  : nullptr;
}

template <typename Fn>
Fn SystemProc(const char* dll, const char* name) {
    // The module is not freed, because the returned pointer leads into its code.
    HMODULE module = LoadSystemDll(dll);
    if (!module) return nullptr;
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

}  // namespace

bool RestrictDllSearch() {
    // Without the default DLL directories, at least the current folder leaves the search.
    ::SetDllDirectoryA("");
    SetDefaultDllDirectoriesFn set = DefaultDllDirectoriesCall();
    return set && set(LOAD_LIBRARY_SEARCH_SYSTEM32 | LOAD_LIBRARY_SEARCH_APPLICATION_DIR);
}

HMODULE LoadLibraryFromFolder(const char* fullPath) {
    if (DefaultDllDirectoriesCall())
        return ::LoadLibraryExA(fullPath, nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    // Older systems: the DLL's folder takes the place of the program's folder in the search.
    return ::LoadLibraryExA(fullPath, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

std::string SystemFolderPath(const char* name) {
    char folder[MAX_PATH] = {};
    UINT n = ::GetSystemDirectoryA(folder, MAX_PATH);
    // GetSystemDirectoryA gives 0 on failure and the size it needs when the buffer is too small,
    // so both leave `folder` unusable.
    if (n == 0 || n >= MAX_PATH) return std::string();
    std::string path = std::string(folder) + "\\" + name;
    // The terminator needs a place too: 259 characters still fit a buffer of 260, 260 do not.
    if (path.size() >= MAX_PATH) return std::string();
    return path;
}

HMODULE LoadSystemDll(const char* name) {
    std::string path = SystemFolderPath(name);
    return path.empty() ? nullptr : LoadLibraryFromFolder(path.c_str());
}

BOOL MakeSureDirectoryPathExists(const char* path) {
    typedef BOOL(WINAPI * Fn)(PCSTR);
    // Looked up once: a null from a failed first lookup is kept as well, so later calls do not try
    // again.
    static Fn fn = SystemProc<Fn>("dbghelp.dll", "MakeSureDirectoryPathExists");
    if (!fn) {
        ::SetLastError(ERROR_MOD_NOT_FOUND);
        return FALSE;
    }
    return fn(path);
}

DWORD GetFileVersionInfoSizeA(const char* path, DWORD* handle) {
    typedef DWORD(WINAPI * Fn)(LPCSTR, LPDWORD);
    static Fn fn = SystemProc<Fn>("version.dll", "GetFileVersionInfoSizeA");
    return fn ? fn(path, handle) : 0;
}

BOOL GetFileVersionInfoA(const char* path, DWORD handle, DWORD size, void* data) {
    typedef BOOL(WINAPI * Fn)(LPCSTR, DWORD, DWORD, LPVOID);
    static Fn fn = SystemProc<Fn>("version.dll", "GetFileVersionInfoA");
    return fn ? fn(path, handle, size, data) : FALSE;
}

// On success `*buffer` points into `block`, so the block must outlive its use.
BOOL VerQueryValueA(const void* block, const char* subBlock, void** buffer, UINT* length) {
    typedef BOOL(WINAPI * Fn)(LPCVOID, LPCSTR, LPVOID*, PUINT);
    static Fn fn = SystemProc<Fn>("version.dll", "VerQueryValueA");
    return fn ? fn(block, subBlock, buffer, length) : FALSE;
}

}  // namespace fw
