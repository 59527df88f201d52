// VRNCheck.exe: checks a VRNCreator installation without changing it and without touching
// a scanner, and says what an engineer would meet.
//
//   VRNCheck.exe [--quiet] [program folder]
//
// Default folder: its own. Its own folder is judged first: when other accounts may change
// it, nothing else is read. One line per finding, then "<n> errors, <n> warnings".
// Exit code 0: nothing found; 1: warnings only; 2: errors; 3: the command line was wrong.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "checker/InstallCheck.h"
#include "folders/FileVersion.h"
#include "folders/ProgramFolder.h"
#include "framework/SystemDll.h"
#include "framework/Text.h"

namespace {

const int kUsageExit = 3;

// A console that takes no output leaves nothing to tell it with: the exit code still
// gives the result.
void Print(const std::string& line) {
    (void)std::fwrite(line.data(), 1, line.size(), stdout);
    (void)std::fputc('\n', stdout);
}

void Usage() {
    Print("Usage: VRNCheck.exe [--quiet] [program folder]");
    Print("Checks the VRNCreator installation in the program folder (default: the folder of VRNCheck.exe)");
    Print("without changing it. --quiet prints only the findings that are not OK.");
    Print("Exit code: 0 nothing found, 1 warnings only, 2 errors, 3 wrong command line.");
}

// The folder as the system names it in full, without a trailing backslash (but "C:\").
std::string FullFolder(const std::string& folder) {
    char full[MAX_PATH] = {};
    DWORD n = ::GetFullPathNameA(folder.c_str(), sizeof full, full, nullptr);
    std::string out = n > 0 && n < sizeof full ? std::string(full, n) : folder;
    while (out.size() > 3 && (out.back() == '\\' || out.back() == '/')) out.pop_back();
    return out;
}

// The program folder `folder`, when there is one.
void CheckFolder(const std::string& folder, const Checker& who, CheckReport& report) {
    DWORD attributes = ::GetFileAttributesA(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        report.Error(folder, "no such folder.");
        return;
    }
    if (!who.elevated)
        report.Ok(folder, "checked without administrator rights: what this account may not read is a warning.");
    CheckInstallation(folder, who, report);
}

}  // namespace

int main(int argc, char** argv) {
    // As the program starts: no DLL from the current folder or PATH, no "No disk" box.
    fw::RestrictDllSearch();
    ::SetErrorMode(::GetErrorMode() | SEM_FAILCRITICALERRORS);

    bool quiet = false;
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--quiet" || arg == "-q" || arg == "/quiet") {
            quiet = true;
        } else if (arg == "--help" || arg == "-h" || arg == "/?") {
            Usage();
            return 0;
        } else if ((arg.size() > 1 && arg[0] == '-') || !folder.empty()) {
            (void)std::fprintf(stderr, "VRNCheck: unknown argument: %s\n", arg.c_str());
            Usage();
            return kUsageExit;
        } else {
            // "C:\Folder\" reaches a program as C:\Folder" (the backslash escapes the
            // quote); no path holds a quote, so it is the folder meant.
            if (!arg.empty() && arg.back() == '"') arg.pop_back();
            folder = arg;
        }
    }
    const std::string own = FullFolder(GetModuleFolder());
    folder = FullFolder(folder.empty() ? own : folder);

    CheckReport report;
    std::vector<BYTE> sid;
    const Checker who = CurrentChecker(&sid);
    // Its own folder first: from a folder that others may change, nothing else is read.
    if (CheckOwnFolder(own, folder, who, FileTrustReader().security, report)) CheckFolder(folder, who, report);

    if (!quiet) Print("VRNCheck " + GetVersionText() + " : " + folder);
    for (const Finding& finding : report.Findings())
        if (!quiet || finding.severity != Severity::Ok) Print(FindingLine(finding));
    Print(SummaryLine(report));
    (void)std::fflush(stdout);
    return report.ExitCode();
}
