/*
 * Cuts the running program's full path at its last slash; empty when the system gives no path or
 * the path has no slash.
 */
#include "folders/ProgramFolder.h"

#include "framework/Win.h"

std::string GetModuleFolder() {
    char path[MAX_PATH] = {};
    DWORD n = ::GetModuleFileNameA(nullptr, path, MAX_PATH - 1);
    if (n == 0) return std::string();
    std::string folder(path, n);
    size_t slash = folder.find_last_of("\\/");
    if (slash == std::string::npos) return std::string();
    // "C:\x.exe" keeps its backslash: "C:\".
    if (slash == 2 && folder[1] == ':') return folder.substr(0, 3);
    return folder.substr(0, slash);
}
