#include "app/CleanupBatch.h"

#include <shlwapi.h>

#include "framework/Text.h"

std::string CleanupBatchPath(const std::string& folder) {
    char path[MAX_PATH] = {};
    fw::CopyTruncated(path, sizeof path, folder.c_str());
    ::PathAppendA(path, "del_debug2.bat");
    return path;
}

STARTUPINFOA HiddenStartupInfo() {
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_HIDE;
    return si;
}

bool StartCleanupBatch(const std::string& path, DWORD* error) {
    STARTUPINFOA si = HiddenStartupInfo();
    PROCESS_INFORMATION pi = {};
    char commandLine[1] = {};
    if (!::CreateProcessA(path.c_str(), commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        if (error) *error = ::GetLastError();
        return false;
    }
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    return true;
}
