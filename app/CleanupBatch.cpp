/*
 * Builds the path and command line of a batch file and runs it hidden through the system's command
 * interpreter. StartCleanupBatch checks that the batch exists, finds the interpreter, composes the
 * line and creates the process, handing back the system's error code from whichever step fails.
 * True means that the interpreter was started, not that the batch succeeded.
 */
#include "app/CleanupBatch.h"

#include <shlwapi.h>

#include <vector>

#include "framework/Raii.h"
#include "framework/SystemDll.h"
#include "framework/Text.h"
#include "log/LogLine.h"

std::string CleanupBatchPath(const std::string& folder) {
    char path[MAX_PATH] = {};
    fw::CopyTruncated(path, sizeof path, folder.c_str());
    ::PathAppendA(path, "del_debug2.bat");
    return path;
}

STARTUPINFOA HiddenStartupInfo() {
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    // Without this flag the system ignores wShowWindow.
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_HIDE;
    return si;
}

std::string SystemCommandInterpreter() { return fw::SystemFolderPath("cmd.exe"); }

std::string CleanupBatchCommandLine(const std::string& cmdExe, const std::string& batch) {
    // For C:\My App\del_debug2.bat the line ends in /c ""C:\My App\del_debug2.bat"": once the
    // outer pair is stripped the path is still quoted, so its space does not split it.
    return "\"" + cmdExe + "\" /d /v:off /c \"\"" + batch + "\"\"";
}

bool StartCleanupBatch(const std::string& path, const std::string& folder, DWORD* error) {
    // The interpreter starts even without the batch file; its absence is this call's failure.
    if (::GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        if (error) *error = ::GetLastError();
        return false;
    }
    std::string cmdExe = SystemCommandInterpreter();
    if (cmdExe.empty()) {
        if (error) *error = ::GetLastError();
        return false;
    }
    std::string line = CleanupBatchCommandLine(cmdExe, path);
    // CreateProcessA takes a writable buffer, hence the copy; the range leaves out the terminator,
    // which is added by hand.
    std::vector<char> commandLine(line.begin(), line.end());
    commandLine.push_back('\0');

    STARTUPINFOA si = HiddenStartupInfo();
    PROCESS_INFORMATION pi = {};
    // CREATE_NO_WINDOW: the interpreter is a console program and must not open a console.
    if (!::CreateProcessA(cmdExe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                          folder.empty() ? nullptr : folder.c_str(), &si, &pi)) {
        if (error) *error = ::GetLastError();
        return false;
    }
    // Nothing waits for the batch: both handles go at once.
    fw::Handle thread(pi.hThread), process(pi.hProcess);
    return true;
}

std::string CleanupBatchFailedLine(DWORD error, const std::string& path) {
    return TaggedLine("ExitInstance", "Could not launch \"del_debug2.bat\" : LastError=%d Path=%s",
                      static_cast<int>(error), path.c_str());
}
