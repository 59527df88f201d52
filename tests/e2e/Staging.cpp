/*
 * Builds a throwaway program folder for a test, starts programs in and around it, and gives tests
 * the means to see what happened. The StagedProgram constructor lays the folder out with
 * RemoveTree, CopyTree and WriteFile, and later calls work on that folder. Results come back
 * through files: batch markers, the daily log that LogWatch measures, and the captured output of
 * RunConsole. Most waits poll through ui::WaitUntil, so a condition that is never met ends as a
 * false or null result.
 */
#include "Staging.h"

#include <gtest/gtest.h>

#include <shellapi.h>

#include "support/Files.h"

#include <fstream>
#include <iterator>

namespace e2e {

std::string ReadFile(const std::wstring& path) { return testfiles::ReadAll(path); }

// The attributes are reset first because CREATE_ALWAYS is denied on an existing read-only or
// hidden file. A file that cannot be opened is skipped silently, so callers learn of it only by
// reading back.
void WriteFile(const std::wstring& path, const std::string& bytes) {
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    HANDLE f = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return;
    DWORD n = 0;
    ::WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
    ::CloseHandle(f);
}

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void RemoveTree(const std::wstring& folder) {
    // SHFileOperationW takes a list of names closed by an empty one, so the path needs two
    // terminators: this one and the one c_str() supplies.
    std::wstring from = folder + L'\0';
    SHFILEOPSTRUCTW op = {};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
    ::SHFileOperationW(&op);
}

// Merges into a target that already exists: the failed CreateDirectoryW is ignored and files of
// the same name are overwritten.
void CopyTree(const std::wstring& from, const std::wstring& to) {
    ::CreateDirectoryW(to.c_str(), nullptr);
    WIN32_FIND_DATAW fd;
    HANDLE h = ::FindFirstFileW((from + L"\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return;
    do {
        std::wstring name = fd.cFileName;
        // Following these two entries would recurse into the same folder or its parent without
        // end.
        if (name == L"." || name == L"..") continue;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            CopyTree(from + L"\\" + name, to + L"\\" + name);
        else
            ::CopyFileW((from + L"\\" + name).c_str(), (to + L"\\" + name).c_str(), FALSE);
    } while (::FindNextFileW(h, &fd));
    ::FindClose(h);
}

StagedProgram::StagedProgram(const std::string& name, Build build) {
    wchar_t cwd[MAX_PATH];
    ::GetCurrentDirectoryW(MAX_PATH, cwd);
    std::wstring stage = std::wstring(cwd) + L"\\stage";
    ::CreateDirectoryW(stage.c_str(), nullptr);
    m_folder = stage + L"\\" + std::wstring(name.begin(), name.end());
    // The old folder goes first, since CopyTree would leave stale files such as an earlier marker
    // in place. The test build and the batch file come after the copy because they overwrite what
    // it brought.
    RemoveTree(m_folder);
    CopyTree(testfiles::FromUnixPath(VRN_OUT_DIR), m_folder);
    if (build == Build::Default)
        build = ::GetEnvironmentVariableW(L"VRN_E2E_TEST_BUILD", nullptr, 0) ? Build::Test : Build::Shipped;
    if (build == Build::Test) {
        EXPECT_TRUE(::CopyFileW(testfiles::FromUnixPath(VRN_TEST_BUILD_EXE).c_str(), Exe().c_str(), FALSE));
    }
    std::wstring marker = Path(L"batch-ran.txt");
    std::string markerA(marker.begin(), marker.end());
    WriteFile(Path(L"del_debug2.bat"), "@echo ran>\"" + markerA + "\"\r\n");
}

bool StagedProgram::BatchRan(DWORD timeoutMs) const {
    return ui::WaitUntil([&] { return Exists(Path(L"batch-ran.txt")); }, timeoutMs);
}

std::wstring TodaysLogPath(char drive) {
    SYSTEMTIME t;
    ::GetLocalTime(&t);
    wchar_t buf[MAX_PATH];
    swprintf(buf, MAX_PATH, L"%c:\\Velmarintek\\Printer\\IJCommon\\Log\\%04d%02d%02d\\VRNCreator.txt", drive, t.wYear,
             t.wMonth, t.wDay);
    return buf;
}

// m_path must stay declared before m_start, whose initializer reads it. The path is fixed here, so
// a watch keeps to the log of the day it was made. A log that does not exist yet counts as size 0,
// and all its later text is new.
LogWatch::LogWatch(char drive) : m_path(TodaysLogPath(drive)), m_start(ReadFile(m_path).size()) {}

std::string LogWatch::NewText() const {
    std::string all = ReadFile(m_path);
    // With m_start 100 and a log of 130 bytes, the last 30 are returned; a log that has not grown
    // gives an empty string.
    return all.size() > m_start ? all.substr(m_start) : std::string();
}

HWND WaitFrame(DWORD pid, const std::wstring& titlePrefix, DWORD timeoutMs) {
    HWND found = nullptr;
    ui::WaitUntil([&] {
        for (HWND h : ui::TopWindows(pid)) {
            if (ui::ClassOf(h) == L"#32770" && ui::Text(h).rfind(titlePrefix, 0) == 0) {
                found = h;
                return true;
            }
        }
        return false;
    }, timeoutMs);
    return found;
}

DWORD CloseFrame(ui::Program& p, HWND frame) {
    ::PostMessageW(frame, WM_CLOSE, 0, 0);
    DWORD code = 77;
    EXPECT_TRUE(p.WaitExit(&code));
    return code;
}

bool RunHost(const std::string& commandLine, const std::function<bool()>& done) {
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    std::string line = commandLine;
    // "/bin/sh -c ..." gives "Z:/bin/sh", Z: being the drive Wine maps to the host's root by
    // default. The program path therefore cannot contain a space.
    std::string exe = "Z:" + commandLine.substr(0, commandLine.find(' '));
    if (!::CreateProcessA(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
    ::CloseHandle(pi.hThread);
    ::WaitForSingleObject(pi.hProcess, 60000);
    ::CloseHandle(pi.hProcess);
    return ui::WaitUntil(done);
}

// The old marker is deleted first so that it cannot pass for this run's. The ";" before touch
// makes the marker appear even after a failing command, so true means the script ended, not that
// it succeeded.
bool HostShell(const std::string& script, const std::wstring& doneMarker) {
    ::DeleteFileW(doneMarker.c_str());
    return RunHost("/bin/sh -c \"" + script + "; touch '" + UnixPath(doneMarker) + "'\"",
                   [&] { return Exists(doneMarker); });
}

ConsoleRun RunConsole(const std::wstring& exe, const std::wstring& args, const std::wstring& folder,
                      const std::vector<std::wstring>& env, const std::function<void(DWORD pid)>& beforeRun) {
    ConsoleRun run;
    wchar_t cwd[MAX_PATH];
    ::GetCurrentDirectoryW(MAX_PATH, cwd);
    const std::wstring outPath = std::wstring(cwd) + L"\\console-" + std::to_wstring(::GetCurrentProcessId()) + L".txt";
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE out = ::CreateFileW(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) {
        run.output = "RunConsole: the output file could not be made ( LastError=" + std::to_string(::GetLastError()) + " )";
        return run;
    }
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = nullptr;
    si.hStdOutput = out;
    si.hStdError = out;
    PROCESS_INFORMATION pi = {};
    std::wstring line = L"\"" + exe + L"\"" + (args.empty() ? L"" : L" " + args);
    std::wstring block = env.empty() ? std::wstring() : ui::EnvironmentBlock(env);
    // A wide environment block needs the Unicode flag; without `env` the child inherits this
    // process's environment. Suspending the child lets beforeRun use its process id before any of
    // its code runs.
    const DWORD flags = CREATE_NO_WINDOW | (env.empty() ? 0 : CREATE_UNICODE_ENVIRONMENT) |
                        (beforeRun ? CREATE_SUSPENDED : 0);
    if (::CreateProcessW(exe.c_str(), &line[0], nullptr, nullptr, TRUE, flags, env.empty() ? nullptr : &block[0],
                         folder.empty() ? nullptr : folder.c_str(), &si, &pi)) {
        if (beforeRun) {
            beforeRun(pi.dwProcessId);
            ::ResumeThread(pi.hThread);
        }
        ::CloseHandle(pi.hThread);
        const DWORD waited = ::WaitForSingleObject(pi.hProcess, 120000);
        // Read only after a real end: for a running process this would store STILL_ACTIVE (259)
        // over the 77 that marks failure.
        if (waited == WAIT_OBJECT_0) ::GetExitCodeProcess(pi.hProcess, &run.exitCode);
        ::CloseHandle(pi.hProcess);
        ::CloseHandle(out);
        run.output = ReadFile(outPath);
        if (waited != WAIT_OBJECT_0) run.output += "\nRunConsole: the program did not end ( Wait=" + std::to_string(waited) + " )";
    } else {
        run.output = "RunConsole: the program could not be started ( LastError=" + std::to_string(::GetLastError()) + " )";
        ::CloseHandle(out);
    }
    ::DeleteFileW(outPath.c_str());
    return run;
}

std::string UnixPath(const std::wstring& path) {
    typedef char*(CDECL * Fn)(LPCWSTR);
    // Looked up at run time because only Wine's kernel32 exports this function; linking to it
    // would stop the tests from loading on Windows.
    auto fn = reinterpret_cast<Fn>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (!fn) return std::string();
    char* unix = fn(path.c_str());
    if (!unix) return std::string();
    std::string out = unix;
    ::HeapFree(::GetProcessHeap(), 0, unix);
    return out;
}

}  // namespace e2e
