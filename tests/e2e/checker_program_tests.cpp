// VRNCheck.exe on staged program folders, as an administrator runs it: its lines, its
// summary and its exit code, and for the faults the program meets on its way, the
// program's own log line is the one the check announced.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "creation_support.h"
#include "support/Files.h"

using namespace e2e;

namespace {

struct CheckRun {
    DWORD code = 77;
    std::vector<std::string> lines;
    std::string text;
};

std::wstring Cwd() {
    wchar_t cwd[MAX_PATH];
    ::GetCurrentDirectoryW(MAX_PATH, cwd);
    return cwd;
}

// VRNCheck.exe of the staged folder, started from the test's folder.
CheckRun Check(const StagedProgram& s, const std::wstring& args = L"") {
    ConsoleRun run = RunConsole(s.Path(L"VRNCheck.exe"), args, Cwd());
    CheckRun out;
    out.code = run.exitCode;
    out.text = run.output;
    size_t start = 0;
    while (start < run.output.size()) {
        size_t end = run.output.find('\n', start);
        if (end == std::string::npos) end = run.output.size();
        std::string line = run.output.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.lines.push_back(line);
        start = end + 1;
    }
    return out;
}

std::vector<std::string> NotOk(const CheckRun& run) {
    std::vector<std::string> found;
    for (const std::string& line : run.lines)
        if (line.rfind("ERROR", 0) == 0 || line.rfind("WARNING", 0) == 0) found.push_back(line);
    return found;
}

// The log line a finding announces.
std::string Announced(const std::string& finding) {
    size_t at = finding.find(" Log: ");
    return at == std::string::npos ? std::string() : finding.substr(at + 6);
}

// A vendor's library in place of the simulator: nine operations, no identity.
void UseVendorLibrary(const StagedProgram& s) {
    ASSERT_TRUE(::CopyFileW(testfiles::FromUnixPath(PLAIN_DLL).c_str(), s.Path(L"PVLX.dll").c_str(), FALSE));
}

bool Host(const StagedProgram& s, const std::string& script) {
    const std::wstring done = s.Path(L"..\\check-host-done.txt");
    ::DeleteFileW(done.c_str());
    return RunHost("/bin/sh -c \"" + script + "; touch '" + UnixPath(done) + "'\"", [&] { return Exists(done); });
}

const wchar_t kFrameTitle[] = L"Correction Value Creation";

}  // namespace

TEST(Checker, TheStagedFolderHasOnlyTheSimulatorAgainstIt) {
    CreationSession r("check-staged");
    CheckRun check = Check(r.s);
    EXPECT_EQ(check.code, 2u) << check.text;
    ASSERT_GE(check.lines.size(), 3u) << check.text;
    EXPECT_EQ(check.lines.front(), "VRNCheck 10.001.00 : " + A(r.s.Folder()));
    std::vector<std::string> found = NotOk(check);
    ASSERT_EQ(found.size(), 1u) << check.text;
    EXPECT_EQ(found[0].rfind("ERROR   " + A(r.s.Path(L"PVLX.dll")) + ": is the scanner simulator (PVLXSim", 0), 0u)
        << found[0];
    EXPECT_NE(found[0].find("The creation page shows \"Status  [SIMULATOR]\"."), std::string::npos) << found[0];
    EXPECT_EQ(check.lines.back(), "1 errors, 0 warnings");

    // The program loads the library and logs the very line the check announced.
    LogWatch log;
    ASSERT_TRUE(r.ToCreationPage());
    const std::string line = Announced(found[0]);
    ASSERT_FALSE(line.empty());
    EXPECT_TRUE(ui::WaitUntil([&] { return log.NewText().find(line) != std::string::npos; })) << log.NewText();
    EXPECT_EQ(r.Close(), 0u);
}

TEST(Checker, AVendorLibraryLeavesNothingToReport) {
    StagedProgram s("check-clean");
    UseVendorLibrary(s);
    CheckRun check = Check(s);
    EXPECT_EQ(check.code, 0u) << check.text;
    EXPECT_TRUE(NotOk(check).empty()) << check.text;
    EXPECT_NE(check.text.find("OK      " + A(s.Path(L"PVLX.dll")) + ": loads with the nine operations; not the "
                                                                         "simulator."),
              std::string::npos)
        << check.text;
    EXPECT_EQ(check.lines.back(), "0 errors, 0 warnings");

    // Quiet, and the folder named: only the summary is left.
    StagedProgram other("check-other");
    CheckRun quiet = Check(other, L"--quiet \"" + s.Folder() + L"\\\"");
    EXPECT_EQ(quiet.code, 0u) << quiet.text;
    EXPECT_EQ(quiet.text, "0 errors, 0 warnings\r\n");
    // The other folder still has its simulator.
    EXPECT_EQ(Check(other, L"--quiet").code, 2u);
}

TEST(Checker, BrokenInstallationsGiveWhatTheProgramGives) {
    // A direct start to the settings page.
    const wchar_t kArgs[] = L"/SN=1234 /LANG=ENGLISH /M=0 /LV=0 /TYPE=VRN-DEMO /PRT=0";
    struct Case {
        const char* name;
        std::function<void(const StagedProgram&)> fault;
        DWORD code;
        std::wstring where;   // the one finding's place: a path of the folder, or a key
        std::string finding;  // the beginning of its text
        // How the program meets it after a direct start: at start, with its box (the
        // program then ends); at its exit, once the frame is closed; or only later.
        enum { AtStart, AtExit, Later } meets;
        std::wstring box;
    } cases[] = {
        {"check-scanners",
         [](const StagedProgram& s) {
             std::string ini = s.Ini();
             ini.replace(ini.find("NUM=2\r\n00=VS-600"), 7, "");
             s.WriteIni(ini);
         },
         2, L"[SCANNER] NUM", "missing: the settings page shows message 9999", Case::AtStart,
         L"Unexpected error occurred."},
        {"check-batch-open",
         [](const StagedProgram& s) { ASSERT_TRUE(Host(s, "chmod o+w '" + UnixPath(s.Path(L"del_debug2.bat")) + "'")); },
         2, L"del_debug2.bat", "other accounts may change it (Account=S-1-1-0 Rights=0x001301FF)", Case::AtStart,
         L"The program folder can be changed by other users.\nThe software cannot start.\n"
         L"Ask the administrator to protect the program folder."},
        // A DLL beside the library: the program's start-up judges it as the checker does.
        {"check-dll-open",
         [](const StagedProgram& s) {
             WriteFile(s.Path(L"helper.dll"), "MZ");
             ASSERT_TRUE(Host(s, "chmod o+w '" + UnixPath(s.Path(L"helper.dll")) + "'"));
         },
         2, L"helper.dll", "other accounts may change it (Account=S-1-1-0 Rights=0x001301FF)", Case::AtStart,
         L"The program folder can be changed by other users.\nThe software cannot start.\n"
         L"Ask the administrator to protect the program folder."},
        {"check-batch-missing", [](const StagedProgram& s) { ::DeleteFileW(s.Path(L"del_debug2.bat").c_str()); }, 1,
         L"del_debug2.bat", "missing: nothing runs at the program's exit", Case::AtExit, L""},
        // Found before Next is pressed; the settings page tests show the same refusal.
        {"check-settings-program",
         [](const StagedProgram& s) { WriteFile(s.Path(L"Settings\\T1\\VS-600\\520mm\\setup.exe"), "MZ"); }, 2,
         L"Settings\\T1\\VS-600\\520mm", "Next refuses with message 13", Case::Later, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StagedProgram s(c.name);
        UseVendorLibrary(s);
        c.fault(s);
        CheckRun check = Check(s, L"--quiet");
        EXPECT_EQ(check.code, c.code) << check.text;
        std::vector<std::string> found = NotOk(check);
        ASSERT_EQ(found.size(), 1u) << check.text;
        const std::string where = A(c.where[0] == L'[' ? c.where : s.Path(c.where));
        const std::string label = c.code == 2 ? "ERROR   " : "WARNING ";
        EXPECT_EQ(found[0].rfind(label + where + ": " + c.finding, 0), 0u) << found[0];
        EXPECT_EQ(check.lines.back(), c.code == 2 ? "1 errors, 0 warnings" : "0 errors, 1 warnings");
        if (c.meets == Case::Later) continue;

        const std::string line = Announced(found[0]);
        ASSERT_FALSE(line.empty()) << found[0];
        LogWatch log;
        ui::Program p = s.Start(kArgs);
        if (c.meets == Case::AtStart) {
            ui::Box box = ui::WaitBox(p.Pid());
            ASSERT_TRUE(box.hwnd);
            EXPECT_EQ(box.text, c.box);
            EXPECT_TRUE(box.Press(L"OK"));
            DWORD code = 77;
            EXPECT_TRUE(p.WaitExit(&code));
        } else {
            HWND frame = WaitFrame(p.Pid(), kFrameTitle);
            ASSERT_TRUE(frame);
            EXPECT_EQ(CloseFrame(p, frame), 0u);
        }
        EXPECT_TRUE(ui::WaitUntil([&] { return log.NewText().find(line) != std::string::npos; }))
            << line << "\n" << log.NewText();
        // Back to what the next staging can delete.
        Host(s, "chmod o-w '" + UnixPath(s.Path(L"del_debug2.bat")) + "' 2>/dev/null");
    }
}

TEST(Checker, AWrongCommandLineOrFolder) {
    StagedProgram s("check-usage");
    EXPECT_EQ(Check(s, L"--bogus").code, 3u);
    EXPECT_EQ(Check(s, L"one two").code, 3u);
    CheckRun help = Check(s, L"/?");
    EXPECT_EQ(help.code, 0u);
    EXPECT_EQ(help.lines.front(), "Usage: VRNCheck.exe [--quiet] [program folder]");
    CheckRun none = Check(s, L"--quiet \"" + s.Path(L"no such folder") + L"\"");
    EXPECT_EQ(none.code, 2u);
    EXPECT_EQ(none.text, "ERROR   " + A(s.Path(L"no such folder")) + ": no such folder.\r\n1 errors, 0 warnings\r\n");
}
