#include "folders/ProgramFolder.h"

#include "framework/Text.h"
#include "framework/Win.h"

std::string GetModuleFolder() {
    char path[MAX_PATH] = {};
    DWORD n = ::GetModuleFileNameA(nullptr, path, MAX_PATH - 1);
    if (n == 0) return std::string();
    // "C:\x.exe" keeps its backslash: "C:\".
    return fw::SplitPath(std::string(path, n)).folder;
}
