// A program folder staged for one end-to-end test, and the log it writes.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "driver/UiDriver.h"

namespace e2e {

// Reads a whole file; empty when it cannot be read.
std::string ReadFile(const std::wstring& path);
void WriteFile(const std::wstring& path, const std::string& bytes);
bool Exists(const std::wstring& path);
// Deletes a folder with everything in it; silent when it does not exist.
void RemoveTree(const std::wstring& folder);
// Copies a folder with everything in it.
void CopyTree(const std::wstring& from, const std::wstring& to);

class StagedProgram {
public:
    // A fresh folder "stage\<name>" below the test's working folder with the program,
    // the simulator as PVLX.dll, the sample configuration and settings tree, and a
    // "del_debug2.bat" that leaves the marker "batch-ran.txt" when it runs. The program
    // is the shipped one, or its test build (which reads the test hooks) when `build` says
    // so; by default the test build when the test was registered with TEST_BUILD.
    enum class Build { Default, Shipped, Test };
    explicit StagedProgram(const std::string& name, Build build = Build::Default);

    std::wstring Folder() const { return m_folder; }
    std::wstring Exe() const { return m_folder + L"\\VRNCreator.exe"; }
    std::wstring Path(const std::wstring& relative) const { return m_folder + L"\\" + relative; }
    void WriteIni(const std::string& text) const { WriteFile(Path(L"VRNCreator.ini"), text); }
    std::string Ini() const { return ReadFile(Path(L"VRNCreator.ini")); }

    ui::Program Start(const std::wstring& args, const std::vector<std::wstring>& env = {}) const {
        return ui::Program::Start(Exe(), args, m_folder, env);
    }
    // Waits up to `timeoutMs` for the clean-up batch file's marker.
    bool BatchRan(DWORD timeoutMs = ui::kWait) const;

private:
    std::wstring m_folder;
};

// Runs a host program (Wine starts Unix programs too; `commandLine` begins with its Unix
// path), waits for its end, then until `done`.
bool RunHost(const std::string& commandLine, const std::function<bool()>& done);
// Runs `script` in the host's shell and waits for its end (the file `doneMarker`, which it
// makes last).
bool HostShell(const std::string& script, const std::wstring& doneMarker);
// The host's path of a Windows path; empty outside Wine.
std::string UnixPath(const std::wstring& path);

// A console program run to its end, its standard output and error caught in one text.
struct ConsoleRun {
    DWORD exitCode = 77;  // 77 also when it could not be started or did not end
    std::string output;
};
// `env` as for ui::Program::Start; `beforeRun`, when given, gets the process id while the
// process is made but not yet running.
ConsoleRun RunConsole(const std::wstring& exe, const std::wstring& args, const std::wstring& folder,
                      const std::vector<std::wstring>& env = {},
                      const std::function<void(DWORD pid)>& beforeRun = nullptr);

// Today's log file of the data root on drive C: or D:.
std::wstring TodaysLogPath(char drive = 'C');

// Remembers the log's size; NewText() gives what was appended since.
class LogWatch {
public:
    explicit LogWatch(char drive = 'C');
    std::string NewText() const;
private:
    std::wstring m_path;
    size_t m_start;
};

// Ends a running program as its main frame's close handling does; its exit code (77 when
// it does not end, which also fails the test).
DWORD CloseFrame(ui::Program& p, HWND frame);

// The main frame: a top-level dialog of `pid` whose title begins with `titlePrefix`.
HWND WaitFrame(DWORD pid, const std::wstring& titlePrefix, DWORD timeoutMs = ui::kWait);

}  // namespace e2e
