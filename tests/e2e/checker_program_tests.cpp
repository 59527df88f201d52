// VRNCheck.exe on staged program folders, as an administrator runs it: its lines, its
// summary and its exit code, and for the faults the program meets on its way, the
// program's own log line is the one the check announced.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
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
    return HostShell(script, s.Path(L"..\\check-host-done.txt"));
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

// A PVLX.dll planted where others may write it, checked by an administrator's VRNCheck.exe
// from a protected folder: the check names the library and what it lacks, and none of
// its code has run (its DllMain would leave "PVLX.dll.loaded" beside it).
TEST(Checker, APlantedLibraryIsJudgedWithoutRunningIt) {
    StagedProgram checker("check-runner");
    StagedProgram s("check-planted");
    UseVendorLibrary(s);
    ASSERT_TRUE(::CopyFileW(testfiles::FromUnixPath(PLANTED_DLL).c_str(), s.Path(L"PVLX.dll").c_str(), FALSE));
    const std::wstring marker = s.Path(L"PVLX.dll.loaded");
    ::DeleteFileW(marker.c_str());
    ASSERT_TRUE(Host(s, "chmod o+w '" + UnixPath(s.Path(L"PVLX.dll")) + "'"));

    CheckRun check = Check(checker, L"--quiet \"" + s.Folder() + L"\"");
    EXPECT_FALSE(Exists(marker)) << "the planted library ran in the check";
    EXPECT_EQ(check.code, 2u) << check.text;
    const std::string where = "ERROR   " + A(s.Path(L"PVLX.dll")) + ": ";
    std::vector<std::string> found = NotOk(check);
    ASSERT_EQ(found.size(), 2u) << check.text;
    EXPECT_EQ(found[0].rfind(where + "lacks PVLX_Open, PVLX_ParamSet, PVLX_ScanID, PVLX_ScanScale, PVLX_Scan, "
                                     "PVLX_ScanSts, PVLX_GetID, PVLX_Get, PVLX_Close: every Create ends at once",
                             0),
              0u)
        << found[0];
    EXPECT_EQ(found[1].rfind(where + "other accounts may change it (Account=S-1-1-0 ", 0), 0u) << found[1];
    Host(s, "chmod o-w '" + UnixPath(s.Path(L"PVLX.dll")) + "'");
}

// A library that lacks operations: the check names what the program's own log line names.
TEST(Checker, ALibraryLackingOperationsIsNamedAsTheProgramNamesIt) {
    CreationSession r("check-partial");
    ASSERT_TRUE(::CopyFileW(testfiles::FromUnixPath(PARTIAL_DLL).c_str(), r.s.Path(L"PVLX.dll").c_str(), FALSE));
    CheckRun check = Check(r.s, L"--quiet");
    std::vector<std::string> found = NotOk(check);
    ASSERT_EQ(found.size(), 1u) << check.text;
    EXPECT_EQ(found[0].rfind("ERROR   " + A(r.s.Path(L"PVLX.dll")) + ": lacks PVLX_ParamSet, PVLX_ScanID, ", 0), 0u)
        << found[0];
    // The creation page logs the same error under its own tag when it opens.
    const std::string line = Announced(found[0]);
    const size_t text = line.find("] ");
    ASSERT_NE(text, std::string::npos) << found[0];
    EXPECT_NE(line.find("@@@ ERROR : PVLX.dll has no PVLX_ParamSet ( Path="), std::string::npos) << line;
    LogWatch log;
    ASSERT_TRUE(r.ToCreationPage());
    EXPECT_TRUE(ui::WaitUntil([&] { return log.NewText().find(line.substr(text + 2)) != std::string::npos; }))
        << line << "\n" << log.NewText();
    EXPECT_EQ(r.Close(), 0u);
}

namespace {

const bool kX64 = sizeof(void*) == 8;
const char* const kOwnHost = kX64 ? "VRNHost64.exe" : "VRNHost32.exe";

// [LIBRARY_HOST] added to the session's configuration.
void SetHost(const StagedProgram& s, const std::string& keys) {
    WriteFile(s.Path(L"VRNCreator.ini"), s.Ini() + "\r\n[LIBRARY_HOST]\r\n" + keys);
}

void UseLibrary(const StagedProgram& s, const char* unixDll) {
    ASSERT_TRUE(::CopyFileW(testfiles::FromUnixPath(unixDll).c_str(), s.Path(L"PVLX.dll").c_str(), FALSE));
}

}  // namespace

// Where [LIBRARY_HOST] runs the library, as the check tells it and as the program then
// meets it: the check's findings, the status label the creation page shows, and every log
// line the check announced, at the page's set-up or at Create (error code 9006).
TEST(Checker, TheLibraryIsJudgedWhereTheProgramRunsIt) {
    struct Expect {
        std::string line;  // the beginning of the finding's line, its place named relative to the folder
        std::string part;  // a further part of it
        bool atCreate;     // the program logs the announced line at Create, not at the page's set-up
    };
    const std::string ownHost = kOwnHost;
    struct Case {
        const char* name;
        std::function<void(const StagedProgram&)> setUp;
        std::wstring status;  // the creation page's status label
        std::vector<Expect> findings;  // every finding that is not OK, and the library's
    } cases[] = {
#ifdef SIM32_DLL
        // The 32-bit simulator beside the 64-bit program: in VRNHost32.exe, and without it 9006.
        {"check-host-32",
         [](const StagedProgram& s) { UseLibrary(s, SIM32_DLL); },
         L"Status  [SIMULATOR]",
         {{"ERROR   PVLX.dll: is the scanner simulator (PVLXSim",
           "\". [LIBRARY_HOST] MODE=AUTO runs this 32-bit (x86) library in its own process, in the library host "
           "VRNHost32.exe. Log: [CVRNCreatorDlg::InitialDspSetup] Loaded scanner library ( Path=",
           false}}},
        {"check-host-32-missing",
         [](const StagedProgram& s) {
             UseLibrary(s, SIM32_DLL);
             ::DeleteFileW(s.Path(L"VRNHost32.exe").c_str());
         },
         L"Status  [NO SCANNER LIBRARY]",
         {{"ERROR   VRNHost32.exe: missing: [LIBRARY_HOST] MODE=AUTO runs this 32-bit (x86) library in its own "
           "process, in the library host VRNHost32.exe; every Create ends at once with message 5",
           "but the library host VRNHost32.exe is missing @@@", true}}},
#endif
        // ALWAYS: a vendor's library of the program's own kind in its host; a refused
        // TIMEOUT is the default; without the host, 9006.
        {"check-host-always",
         [](const StagedProgram& s) {
             UseVendorLibrary(s);
             SetHost(s, "MODE=ALWAYS\r\nTIMEOUT=3\r\n");
         },
         L"Status",
         {{"WARNING [LIBRARY_HOST] TIMEOUT: TIMEOUT=3 is not 5 to 600 whole seconds: the program takes 60",
           "TIMEOUT=3 is not 5 to 600 seconds, 60 is used @@@", false},
          {"OK      PVLX.dll: loads with the nine operations; not the simulator. [LIBRARY_HOST] MODE=ALWAYS runs this ",
           " library in its own process, in the library host " + ownHost + ". Log: ", false}}},
        {"check-host-always-missing",
         [ownHost](const StagedProgram& s) {
             UseVendorLibrary(s);
             SetHost(s, "MODE=ALWAYS\r\n");
             ::DeleteFileW(s.Path(W(ownHost)).c_str());
         },
         L"Status  [NO SCANNER LIBRARY]",
         {{"ERROR   " + ownHost + ": missing: [LIBRARY_HOST] MODE=ALWAYS runs this ",
           "[LIBRARY_HOST] MODE=ALWAYS runs PVLX.dll in the library host " + ownHost + ", which is missing @@@", true}}},
        // ALWAYS without a library: its host's load fails, in the program's words.
        {"check-host-always-nolib",
         [](const StagedProgram& s) {
             ::DeleteFileW(s.Path(L"PVLX.dll").c_str());
             SetHost(s, "MODE=ALWAYS\r\n");
         },
         L"Status  [NO SCANNER LIBRARY]",
         {{"ERROR   PVLX.dll: missing: the scanner vendor's library belongs here; every Create ends at once",
           "[LIBRARY_HOST] MODE=ALWAYS runs the library in its own process, in the library host " + ownHost, true}}},
        // NEVER: a library of the other kind cannot be used, as without a host.
        {"check-host-never",
         [](const StagedProgram& s) {
             UseLibrary(s, OTHER_BITS_DLL);
             SetHost(s, "MODE=NEVER\r\n");
         },
         L"Status  [NO SCANNER LIBRARY]",
         {{"ERROR   PVLX.dll: a ", " library beside a ", true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CreationSession r(c.name);
        c.setUp(r.s);
        CheckRun check = Check(r.s);
        const std::string folder = A(r.s.Folder()) + "\\";
        std::vector<std::string> found;
        for (const Expect& e : c.findings) {
            // The place is the folder's: "ERROR   PVLX.dll" reads "ERROR   <folder>\PVLX.dll".
            std::string start = e.line;
            if (start[8] != '[') start.insert(8, folder);
            std::string line;
            for (const std::string& l : check.lines)
                if (l.rfind(start, 0) == 0) line = l;
            EXPECT_NE(line.find(e.part), std::string::npos) << start << "\n" << check.text;
            found.push_back(line);
        }
        const size_t notOk = std::count_if(c.findings.begin(), c.findings.end(),
                                           [](const Expect& e) { return e.line.rfind("OK", 0) != 0; });
        EXPECT_EQ(NotOk(check).size(), notOk) << check.text;

        LogWatch log;
        ASSERT_TRUE(r.ToCreationPage());
        EXPECT_TRUE(ui::WaitUntil([&] { return ui::Text(r[IDC_CRE_LBL_STATUS]) == c.status; }))
            << A(ui::Text(r[IDC_CRE_LBL_STATUS]));
        bool create = false;
        for (size_t i = 0; i < found.size(); ++i) {
            create = create || c.findings[i].atCreate;
            if (c.findings[i].atCreate) continue;
            const std::string line = Announced(found[i]);
            ASSERT_FALSE(line.empty()) << found[i];
            EXPECT_TRUE(ui::WaitUntil([&] { return log.NewText().find(line) != std::string::npos; }))
                << line << "\n" << log.NewText();
        }
        if (create) {
            r.Create(r.s.Path(L"out"));
            ExpectEndMessage(r, L"<Error>", L"Failed to recognize ID.\nErrorcode: 9006");
            for (size_t i = 0; i < found.size(); ++i) {
                if (!c.findings[i].atCreate) continue;
                const std::string line = Announced(found[i]);
                ASSERT_FALSE(line.empty()) << found[i];
                EXPECT_NE(log.NewText().find(line), std::string::npos) << line << "\n" << log.NewText();
            }
        }
        EXPECT_EQ(r.Close(), 0u);
    }
}

// VRNCheck.exe in a folder others may change reads nothing else: not even the folder it
// was given, whose missing clean-up batch file would otherwise be found.
TEST(Checker, FromAFolderOthersMayChangeItChecksNothing) {
    StagedProgram checker("check-open-runner");
    StagedProgram s("check-open-target");
    UseVendorLibrary(s);
    ::DeleteFileW(s.Path(L"del_debug2.bat").c_str());
    CheckRun kept = Check(checker, L"--quiet \"" + s.Folder() + L"\"");
    ASSERT_EQ(kept.code, 1u) << kept.text;  // found while its folder is kept
    ASSERT_TRUE(Host(checker, "chmod o+w '" + UnixPath(checker.Folder()) + "'"));

    CheckRun check = Check(checker, L"--quiet \"" + s.Folder() + L"\"");
    EXPECT_EQ(check.code, 2u) << check.text;
    EXPECT_EQ(check.lines.size(), 2u) << check.text;
    std::vector<std::string> found = NotOk(check);
    ASSERT_EQ(found.size(), 1u) << check.text;
    EXPECT_EQ(found[0].rfind("ERROR   " + A(checker.Folder()) + ": other accounts may change it (Account=S-1-1-0 ", 0),
              0u)
        << found[0];
    EXPECT_NE(found[0].find("VRNCheck.exe runs from this folder and checks nothing further"), std::string::npos)
        << found[0];
    Host(checker, "chmod o-w '" + UnixPath(checker.Folder()) + "'");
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

// A settings folder with the site's own configuration: the check says Next replaces the
// program's, and once others may change the folder, that Next refuses, in the very log
// line the program then writes.
TEST(Checker, ASettingsFolderWithItsOwnConfigurationIsJudgedAsNextJudgesIt) {
    StagedProgram s("check-settings-ini");
    UseVendorLibrary(s);
    const std::wstring folder = s.Path(L"Settings\\T1\\VS-600\\520mm");
    std::string siteIni = s.Ini();
    siteIni.replace(siteIni.find("MAKETYPE=0"), 10, "MAKETYPE=4");
    WriteFile(folder + L"\\VRNCreator.ini", siteIni);

    CheckRun trusted = Check(s);
    EXPECT_EQ(trusted.code, 0u) << trusted.text;
    bool replaces = false;
    for (const std::string& line : trusted.lines)
        replaces = replaces || (line.rfind("OK      " + A(folder) + ": Next copies ", 0) == 0 &&
                                line.find("; it replaces the program folder's VRNCreator.ini.") != std::string::npos);
    EXPECT_TRUE(replaces) << trusted.text;

    ASSERT_TRUE(Host(s, "chmod o+w '" + UnixPath(folder) + "'"));
    CheckRun open = Check(s, L"--quiet");
    EXPECT_EQ(open.code, 2u) << open.text;
    std::vector<std::string> found = NotOk(open);
    ASSERT_EQ(found.size(), 1u) << open.text;
    EXPECT_EQ(found[0].rfind("ERROR   " + A(folder) + ": Next refuses with message 13", 0), 0u) << found[0];
    const std::string line = Announced(found[0]);
    EXPECT_NE(line.find("Refused to copy setting files that other accounts may change ( Path=" + A(folder) +
                        " Account=S-1-1-0 Rights=0x"),
              std::string::npos)
        << line;

    // The program refuses with that line, and its configuration stays.
    LogWatch log;
    ui::Program p = s.Start(L"/SN=1234 /LANG=ENGLISH /M=0 /LV=0 /TYPE=VRN-DEMO /PRT=0");
    HWND frame = WaitFrame(p.Pid(), kFrameTitle);
    ASSERT_TRUE(frame);
    HWND next = nullptr;
    ASSERT_TRUE(ui::WaitUntil([&] { return (next = ui::FindDescendant(frame, IDC_SEL_NEXT)) != nullptr; }));
    ui::Click(next);
    ui::Box box = ui::WaitBox(p.Pid());
    ASSERT_TRUE(box.hwnd);
    EXPECT_TRUE(box.Press(L"OK"));
    EXPECT_TRUE(ui::WaitUntil([&] { return log.NewText().find(line) != std::string::npos; }))
        << line << "\n" << log.NewText();
    EXPECT_NE(s.Ini(), siteIni);
    EXPECT_EQ(CloseFrame(p, frame), 0u);
    Host(s, "chmod o-w '" + UnixPath(folder) + "'");
}

namespace {

std::set<std::wstring> Names(const std::wstring& folder) {
    std::set<std::wstring> names;
    WIN32_FIND_DATAW fd;
    HANDLE h = ::FindFirstFileW((folder + L"\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return names;
    do names.insert(fd.cFileName);
    while (::FindNextFileW(h, &fd));
    ::FindClose(h);
    return names;
}

}  // namespace

// Links planted in the temporary folder under the names a scratch folder of the check
// would take (its process id among them) lead to a folder of someone else's: the check
// writes, changes and deletes nothing there, and leaves nothing in the temporary folder.
TEST(Checker, LinksPlantedInTheTemporaryFolderLeadNowhere) {
    StagedProgram s("check-temp-links");
    UseVendorLibrary(s);
    const std::wstring temp = s.Path(L"..\\check-temp");
    const std::wstring victim = s.Path(L"..\\check-victim");
    // Left from an earlier run, removed on the host, which follows no link.
    ASSERT_TRUE(Host(s, "rm -rf '" + UnixPath(temp) + "' '" + UnixPath(victim) + "'"));
    for (const std::wstring& f : {temp, victim}) ASSERT_TRUE(::CreateDirectoryW(f.c_str(), nullptr));
    // Named like the setting files the check tries for every combination.
    WriteFile(victim + L"\\PVLXScan.ini", "victim's scan");
    WriteFile(victim + L"\\PVLXStitch.ini", "victim's stitch");

    bool planted = false;
    std::set<std::wstring> links;
    ConsoleRun run = RunConsole(
        s.Path(L"VRNCheck.exe"), L"", Cwd(), {L"TEMP=" + temp, L"TMP=" + temp}, [&](DWORD pid) {
            const std::string from = std::to_string(pid > 512 ? pid - 512 : 4);
            planted = Host(s, "for i in $(seq " + from + " 4 " + std::to_string(pid + 512) + ") " +
                                  std::to_string(pid) + "; do ln -sfn '" + UnixPath(victim) + "' '" + UnixPath(temp) +
                                  "'/VRNCheck-$i; done");
            const DWORD own = ::GetFileAttributesW((temp + L"\\VRNCheck-" + std::to_wstring(pid)).c_str());
            planted = planted && own != INVALID_FILE_ATTRIBUTES && (own & FILE_ATTRIBUTE_REPARSE_POINT);
            links = Names(temp);
        });
    ASSERT_TRUE(planted);
    EXPECT_GT(links.size(), 100u);
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    // The settings tree was judged.
    EXPECT_NE(run.output.find(": Next copies PVLXScan.ini"), std::string::npos) << run.output;

    EXPECT_EQ(ReadFile(victim + L"\\PVLXScan.ini"), "victim's scan");
    EXPECT_EQ(ReadFile(victim + L"\\PVLXStitch.ini"), "victim's stitch");
    EXPECT_EQ(Names(victim), (std::set<std::wstring>{L".", L"..", L"PVLXScan.ini", L"PVLXStitch.ini"}));
    EXPECT_EQ(Names(temp), links);
    Host(s, "rm -rf '" + UnixPath(temp) + "'");
}
