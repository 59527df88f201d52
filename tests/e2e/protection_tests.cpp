// The program runs as an administrator: what a standard user could plant or redirect must
// not run, load or receive its writes. The clean-up batch file through the system's
// cmd.exe without AutoRun, DLLs planted beside the program or in the current folder,
// junctions (symbolic links here) under the data root, and a program folder others can change.
#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>

#include "Staging.h"
#include "creation_support.h"
#include "support/Files.h"

using e2e::Exists;
using e2e::HostShell;
using e2e::RunHost;
using e2e::UnixPath;
using e2e::LogWatch;
using e2e::ReadFile;
using e2e::StagedProgram;
using e2e::WriteFile;

using e2e::CloseFrame;

namespace {

const wchar_t kFrameTitle[] = L"Correction Value Creation";
const wchar_t kMode2[] = L"/SN=1234 /LANG=ENGLISH /M=2 /LV=0 /TYPE=ABC /PRT=0";
const wchar_t kCommandProcessor[] = L"Software\\Microsoft\\Command Processor";

std::string A(const std::wstring& s) { return std::string(s.begin(), s.end()); }

std::wstring DataRootD() { return L"D:\\Velmarintek\\Printer\\IJCommon"; }
std::wstring TodaysLogFolderD() {
    std::wstring path = e2e::TodaysLogPath('D');
    return path.substr(0, path.rfind(L'\\'));
}

// A symbolic link `link` to the folder `target`, made on the host: in Wine's view a
// directory with the reparse-point attribute, which is what a junction looks like. Removed
// again at the end of the scope.
struct HostLink {
    std::wstring link;
    bool made = false;
    // A `dangling` link names a folder that does not exist (and is not made here).
    HostLink(const std::wstring& linkPath, const std::wstring& target, bool dangling = false) : link(linkPath) {
        e2e::RemoveTree(link);
        std::wstring parent = link.substr(0, link.rfind(L'\\'));
        std::string unixLink = UnixPath(parent) + "/" + A(link.substr(link.rfind(L'\\') + 1));
        std::string unixTarget = UnixPath(target);
        if (dangling) {
            std::wstring targetParent = target.substr(0, target.rfind(L'\\'));
            unixTarget = UnixPath(targetParent) + "/" + A(target.substr(target.rfind(L'\\') + 1));
        } else {
            ::CreateDirectoryW(target.c_str(), nullptr);
            unixTarget = UnixPath(target);
        }
        made = RunHost("/bin/ln -sfn " + unixTarget + " " + unixLink, [&] {
            if (dangling) return true;
            DWORD a = ::GetFileAttributesW(link.c_str());
            return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT);
        });
        EXPECT_TRUE(made) << "no symbolic link " << A(link);
    }
    ~HostLink() {
        std::string unixLink = UnixPath(link);
        RunHost("/bin/rm -f " + unixLink, [&] { return !Exists(link); });
    }
};

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// The folder the staged programs lie in.
std::wstring StageFolder() {
    wchar_t cwd[MAX_PATH] = L"";
    ::GetCurrentDirectoryW(MAX_PATH, cwd);
    return std::wstring(cwd) + L"\\stage";
}

// Makes every folder of `path`.
void MakeFolders(const std::wstring& path) {
    for (size_t i = 3; (i = path.find(L'\\', i + 1)) != std::wstring::npos;)
        ::CreateDirectoryW(path.substr(0, i).c_str(), nullptr);
    ::CreateDirectoryW(path.c_str(), nullptr);
}

// A staging name "a\program" puts the program in a folder "a" of its own, which the test
// may change without touching the other tests' stage folder: makes "a".
void MakeOwnFolder(const std::string& stagingName) {
    size_t slash = stagingName.find('\\');
    if (slash != std::string::npos) MakeFolders(StageFolder() + L"\\" + Wide(stagingName.substr(0, slash)));
}

// A value of HKCU's command processor key for the scope, the earlier state restored after.
struct AutoRunValue {
    bool had = false;
    std::wstring before;
    explicit AutoRunValue(const std::wstring& command) {
        wchar_t buf[1024] = L"";
        DWORD size = sizeof buf;
        had = ::RegGetValueW(HKEY_CURRENT_USER, kCommandProcessor, L"AutoRun", RRF_RT_REG_SZ, nullptr, buf, &size) ==
              ERROR_SUCCESS;
        before = buf;
        Set(command);
    }
    ~AutoRunValue() {
        if (had)
            Set(before);
        else
            ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kCommandProcessor, L"AutoRun");
    }
    static void Set(const std::wstring& value) {
        ::RegSetKeyValueW(HKEY_CURRENT_USER, kCommandProcessor, L"AutoRun", REG_SZ, value.c_str(),
                          static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    }
};

}  // namespace

TEST(Elevated, CleanupBatchRunsThroughCmdWithoutAutoRunInTheProgramFolder) {
    StagedProgram s("elev-batch");
    const std::wstring elsewhere = s.Path(L"..\\elev-batch-cwd");
    ::CreateDirectoryW(elsewhere.c_str(), nullptr);
    WriteFile(s.Path(L"del_debug2.bat"),
              "@cd>\"" + A(s.Path(L"batch-cwd.txt")) + "\"\r\n@echo ran>\"" + A(s.Path(L"batch-ran.txt")) + "\"\r\n");
    const std::wstring autoRunMarker = s.Path(L"autorun-ran.txt");
    AutoRunValue autoRun(L"echo autorun>\"" + autoRunMarker + L"\"");

    // Started from another folder, as a shortcut or a service tool may do.
    ui::Program p = ui::Program::Start(s.Exe(), L"/SN=1234 /LANG=ENGLISH /M=0 /LV=0 /TYPE=ABC /PRT=0", elsewhere);
    HWND frame = e2e::WaitFrame(p.Pid(), kFrameTitle);
    ASSERT_TRUE(frame);
    EXPECT_EQ(CloseFrame(p, frame), 0u);
    ASSERT_TRUE(s.BatchRan());
    // AutoRun would have run before the batch file. Wine's cmd.exe ignores AutoRun
    // altogether: there the unit test of the command line (/d) is the proof.
    EXPECT_FALSE(Exists(autoRunMarker));
    std::string cwd = ReadFile(s.Path(L"batch-cwd.txt"));
    EXPECT_EQ(cwd.substr(0, cwd.find_last_not_of("\r\n") + 1), A(s.Folder()));
}

TEST(Elevated, DllsPlantedBesideTheProgramOrInTheCurrentFolderAreNotLoaded) {
    StagedProgram s("elev-dll");
    const std::wstring cwd = s.Path(L"..\\elev-dll-cwd");
    e2e::RemoveTree(cwd);
    ::CreateDirectoryW(cwd.c_str(), nullptr);
    const std::wstring planted = testfiles::FromUnixPath(VRN_PLANTED_DLL);
    // version.dll and dbghelp.dll are the system DLLs the program uses that Windows does
    // not protect as known DLLs.
    std::vector<std::wstring> plants;
    for (const wchar_t* name : {L"version.dll", L"dbghelp.dll"}) {
        plants.push_back(s.Path(name));
        plants.push_back(cwd + L"\\" + name);
    }
    for (const auto& plant : plants) ASSERT_TRUE(::CopyFileW(planted.c_str(), plant.c_str(), FALSE)) << A(plant);

    // A missing log folder of drive D: makes the program make folders (dbghelp's work);
    // the start banner needs the version text (version.dll's work).
    e2e::RemoveTree(TodaysLogFolderD());
    LogWatch log('D');
    // Wine prefers its own system DLLs to any found beside a program; told to prefer files
    // as Windows does, it loads a planted version.dll that the program imports by name.
    ui::Program p =
        ui::Program::Start(s.Exe(), kMode2, cwd, {L"WINEDLLOVERRIDES=mscoree,mshtml=;version,dbghelp=n,b"});
    HWND frame = e2e::WaitFrame(p.Pid(), kFrameTitle);
    ASSERT_TRUE(frame);
    EXPECT_EQ(CloseFrame(p, frame), 0u);
    EXPECT_NE(log.NewText().find("Start VRN Creator [Version : 10.001.00]"), std::string::npos) << log.NewText();
    for (const auto& plant : plants) EXPECT_FALSE(Exists(plant + L".loaded")) << A(plant);
}

TEST(Elevated, JunctionInPlaceOfTheDaysLogFolderGetsNoLine) {
    StagedProgram s("elev-loglink");
    const std::wstring target = s.Path(L"elsewhere");
    MakeFolders(DataRootD() + L"\\Log");
    HostLink link(TodaysLogFolderD(), target);
    ASSERT_TRUE(link.made);
    ui::Program p = s.Start(kMode2);
    HWND frame = e2e::WaitFrame(p.Pid(), kFrameTitle);
    ASSERT_TRUE(frame);
    EXPECT_EQ(CloseFrame(p, frame), 0u);
    EXPECT_TRUE(s.BatchRan());
    EXPECT_FALSE(Exists(target + L"\\VRNCreator.txt"));
}

namespace {

const wchar_t kMode2Level0[] = L"/SN=12345678 /LANG=ENGLISH /M=2 /LV=0 /TYPE=VRN-DEMO /PRT=0";
const wchar_t kMode2Level3[] = L"/SN=12345678 /LANG=ENGLISH /M=2 /LV=3 /TYPE=VRN-DEMO /PRT=0";

// Names in a folder (not "." and ".."); empty when it cannot be listed.
std::vector<std::wstring> Names(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW fd;
    HANDLE f = ::FindFirstFileW((folder + L"\\*").c_str(), &fd);
    if (f == INVALID_HANDLE_VALUE) return names;
    do {
        std::wstring n = fd.cFileName;
        if (n != L"." && n != L"..") names.push_back(n);
    } while (::FindNextFileW(f, &fd));
    ::FindClose(f);
    return names;
}

// Types `folder` on the creation page, presses Create and expects the destination refusal.
void ExpectDestinationRefused(e2e::CreationSession& r, const std::wstring& folder) {
    r.Create(folder);
    ui::Box box = ui::WaitBox(r.Pid());
    ASSERT_TRUE(box.hwnd) << A(folder);
    EXPECT_EQ(box.text, L"Input the Destination Folder.") << A(folder);
    EXPECT_TRUE(box.Press(L"OK"));
    EXPECT_TRUE(r.WaitIdle());
}

std::string RedirectedLine(const std::wstring& path) {
    return e2e::Tagged("CVRNCreatorDlg::OnButton2", "Destination is redirected by a junction or symbolic link ( Path=" +
                                                        A(path) + " ) => interupt correction value creation");
}

}  // namespace

// A link at the root's own levels, made before the program starts: nothing is made through
// it, the program runs without a log file, and Create refuses a destination below it. A
// dangling link's target is not made either.
TEST(DataRoot, ALinkAtTheRootsLevelsIsNeitherFollowedNorWrittenThrough) {
    struct Case { const char* name; std::wstring link; bool dangling; } cases[] = {
        {"velmarintek", L"D:\\Velmarintek", false},
        {"printer", L"D:\\Velmarintek\\Printer", false},
        {"dangling", L"D:\\Velmarintek", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        e2e::CreationSession r(std::string("root-link-") + c.name);
        const std::wstring target = r.s.Path(L"elsewhere");
        e2e::RemoveTree(target);
        e2e::RemoveTree(L"D:\\Velmarintek");
        MakeFolders(L"D:\\Velmarintek");
        {
            HostLink link(c.link, target, c.dangling);
            ASSERT_TRUE(link.made);
            ASSERT_TRUE(r.ToCreationPage(kMode2Level0));
            ExpectDestinationRefused(r, DataRootD() + L"\\Temp");
            EXPECT_EQ(r.Close(), 0u);
            EXPECT_EQ(r.Calls(), e2e::Calls{"PVLX_Close"});
            if (c.dangling)
                EXPECT_FALSE(Exists(target));
            else
                EXPECT_EQ(Names(target), std::vector<std::wstring>{});
            EXPECT_FALSE(Exists(e2e::TodaysLogPath('D')));
        }
        e2e::RemoveTree(L"D:\\Velmarintek");
    }
}

// The day folder stays held: Wine's own rename of it is refused. When the host renames it
// between two lines and puts a link in its place, whose target holds a log file someone
// prepared, no line reaches that file. (Under Wine the lines after the host's rename are
// lost; Windows refuses the rename while the folder is held.)
TEST(DataRoot, ADayFolderSwappedForALinkBetweenTwoLinesGetsNoLine) {
    StagedProgram s("root-dayswap");
    const std::wstring day = TodaysLogFolderD();
    const std::wstring moved = day + L"-moved";
    const std::wstring target = s.Path(L"elsewhere");
    e2e::RemoveTree(moved);
    e2e::RemoveTree(target);
    ::CreateDirectoryW(target.c_str(), nullptr);
    WriteFile(target + L"\\VRNCreator.txt", "prepared\r\n");
    ui::Program p = s.Start(kMode2);
    HWND frame = e2e::WaitFrame(p.Pid(), kFrameTitle);
    ASSERT_TRUE(frame);
    ASSERT_TRUE(ui::WaitUntil([&] { return ReadFile(day + L"\\VRNCreator.txt").find("Initial Values") != std::string::npos; }));
    EXPECT_FALSE(::MoveFileW(day.c_str(), moved.c_str()));
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    // What a standard user would do with the folder's name while the program runs.
    ASSERT_TRUE(RunHost("/bin/mv " + UnixPath(day) + " " + UnixPath(day.substr(0, day.rfind(L'\\'))) + "/" +
                            A(moved.substr(moved.rfind(L'\\') + 1)),
                        [&] { return Exists(moved); }));
    {
        HostLink link(day, target);
        ASSERT_TRUE(link.made);
        EXPECT_EQ(CloseFrame(p, frame), 0u);
        EXPECT_TRUE(s.BatchRan());
        EXPECT_EQ(ReadFile(target + L"\\VRNCreator.txt"), "prepared\r\n");
    }
    EXPECT_NE(ReadFile(moved + L"\\VRNCreator.txt").find("Initial Values"), std::string::npos);
    e2e::RemoveTree(day);
    ::MoveFileW(moved.c_str(), day.c_str());
}

// While the program runs, another program that shares reading only can read its log, and
// the log can be copied; the lines that follow still reach the same file.
TEST(DataRoot, TheLogCanBeReadAndCopiedWhileTheProgramRuns) {
    StagedProgram s("root-readers");
    const std::wstring path = e2e::TodaysLogPath('D');
    LogWatch log('D');
    ui::Program p = s.Start(kMode2);
    HWND frame = e2e::WaitFrame(p.Pid(), kFrameTitle);
    ASSERT_TRUE(frame);
    ASSERT_TRUE(ui::WaitUntil([&] { return log.NewText().find("Initial Values") != std::string::npos; }));
    const std::wstring copy = s.Path(L"copy.txt");
    EXPECT_TRUE(::CopyFileW(path.c_str(), copy.c_str(), FALSE)) << ::GetLastError();
    EXPECT_NE(ReadFile(copy).find("Initial Values"), std::string::npos);
    HANDLE reader = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(reader, INVALID_HANDLE_VALUE) << ::GetLastError();
    EXPECT_NE(testfiles::ReadHandle(reader).find("Initial Values"), std::string::npos);
    EXPECT_EQ(CloseFrame(p, frame), 0u);
    EXPECT_NE(log.NewText().find("**********  End  VRN Creator : Ret=0 **********"), std::string::npos)
        << log.NewText();
}

// During a run the fixed temporary folder is held: Wine's own rename of it is refused
// while the program holds it, and when the host renames it and puts a link in its place,
// nothing reaches the link's target: the table goes where it was checked, or is refused.
TEST(DataRoot, TheTemporaryFolderSwappedForALinkDuringARunGetsNoTable) {
    e2e::CreationSession r("root-tempswap", "", "[Scan]\r\nSteps=1:0-100:20000,3:100:0\r\n");
    const std::wstring temp = DataRootD() + L"\\Temp";
    const std::wstring moved = temp + L"-moved";
    const std::wstring target = r.s.Path(L"elsewhere");
    e2e::RemoveTree(moved);
    e2e::RemoveTree(target);
    e2e::RemoveTree(temp);
    ::CreateDirectoryW(target.c_str(), nullptr);
    ASSERT_TRUE(r.ToCreationPage(kMode2Level3));
    ASSERT_EQ(ui::Text(r[IDC_CRE_FOLDER]), temp);
    ui::Click(r[IDC_CRE_CREATE]);
    // The shipped program pauses 5 s after each of the two phases before the pattern scan.
    ASSERT_TRUE(ui::WaitUntil(
        [&] {
            std::vector<std::string> calls = r.Calls();
            return std::find(calls.begin(), calls.end(), "PVLX_Scan") != calls.end();
        },
        60000));
    EXPECT_FALSE(::MoveFileW(temp.c_str(), moved.c_str()));
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    ASSERT_TRUE(RunHost("/bin/mv " + UnixPath(temp) + " " + UnixPath(DataRootD()) + "/Temp-moved",
                        [&] { return Exists(moved); }));
    {
        HostLink link(temp, target);
        ASSERT_TRUE(link.made);
        ui::Box box = ui::WaitBox(r.Pid(), 60000);
        ASSERT_TRUE(box.hwnd);
        EXPECT_TRUE(box.Press(L"OK"));
        EXPECT_TRUE(r.WaitIdle());
        EXPECT_EQ(Names(target), std::vector<std::wstring>{});
        EXPECT_EQ(r.Close(), 0u);
    }
    // Either the table is in the folder that was checked, or it was refused (9003). Wine
    // renames and deletes by the name a file was opened with, which the host's rename made
    // stale: there the rename fails and the temporary file stays in the checked folder.
    std::vector<std::wstring> left = Names(moved);
    for (const std::wstring& name : left)
        EXPECT_TRUE(name == L"VRN-DEMO_12345678.VRN" || (name.rfind(L"vrn", 0) == 0 && name.find(L".tmp") == 7))
            << A(name);
    e2e::RemoveTree(temp);
    ::MoveFileW(moved.c_str(), temp.c_str());
}

// "Below the data root" is decided from the folder the system finds, not from the text:
// a short name or a "\\?\" path of a folder below the root gets the root's checks.
TEST(DataRoot, ShortAndDevicePathsOfAFolderBelowTheRootAreCheckedAsBelowIt) {
    e2e::CreationSession r("root-spelling");
    const std::wstring target = r.s.Path(L"elsewhere");
    e2e::RemoveTree(target);
    MakeFolders(DataRootD());
    HostLink link(DataRootD() + L"\\Temp", target);
    ASSERT_TRUE(link.made);
    wchar_t shortRoot[MAX_PATH] = {};
    ASSERT_GT(::GetShortPathNameW(L"D:\\Velmarintek", shortRoot, MAX_PATH), 0u);
    ASSERT_NE(std::wstring(shortRoot), L"D:\\Velmarintek");
    LogWatch log('D');
    ASSERT_TRUE(r.ToCreationPage(kMode2Level0));
    for (const std::wstring& folder :
         {std::wstring(shortRoot) + L"\\Printer\\IJCommon\\Temp", L"\\\\?\\" + DataRootD() + L"\\Temp",
          DataRootD() + L"\\Temp"}) {
        SCOPED_TRACE(A(folder));
        ExpectDestinationRefused(r, folder);
    }
    const std::string line = RedirectedLine(DataRootD() + L"\\Temp");
    // Each line follows its message once the box is closed.
    ui::WaitUntil([&] { return e2e::InOrder(log.NewText(), {line, line, line}); });
    EXPECT_TRUE(e2e::InOrder(log.NewText(), {line, line, line}));
    EXPECT_EQ(r.Close(), 0u);
    EXPECT_EQ(r.Calls(), e2e::Calls{"PVLX_Close"});
    EXPECT_EQ(Names(target), std::vector<std::wstring>{});
}

// Values from outside that reach the log cannot make lines of their own.
TEST(DataRoot, ALanguageOrChartIdWithALineBreakStaysOnItsLine) {
    e2e::CreationSession r("root-forge", "ChartIDFile=id.txt\r\n");
    WriteFile(r.s.Path(L"id.txt"), "99999991\r\n[Forged] ID");
    LogWatch log('D');
    ASSERT_TRUE(r.ToCreationPage(L"/SN=12345678 /LANG=EN\r\n[Forged]LANG /M=2 /LV=0 /TYPE=VRN-DEMO /PRT=0"));
    r.Create(r.s.Path(L"out"));
    ui::Box box = ui::WaitBox(r.Pid(), 60000);
    ASSERT_TRUE(box.hwnd);
    EXPECT_TRUE(box.Press(L"OK"));
    EXPECT_TRUE(r.WaitIdle());
    EXPECT_EQ(r.Close(), 0u);
    std::string text = log.NewText();
    EXPECT_NE(text.find("Lang=EN\\x0D\\x0A[Forged]LANG Mode=2"), std::string::npos) << text;
    EXPECT_NE(text.find("99999991\\x0D\\x0A[Forged] ID"), std::string::npos) << text;
    EXPECT_EQ(text.find("\n[Forged]"), std::string::npos) << text;
}

namespace {

const wchar_t kCompleteArgs[] = L"/SN=1234 /LANG=ENGLISH /M=0 /LV=0 /TYPE=ABC /PRT=0";

std::string Env(const char* name) {
    char value[MAX_PATH] = "";
    DWORD n = ::GetEnvironmentVariableA(name, value, MAX_PATH);
    return n < MAX_PATH ? value : "";
}

// The staged program started from the host's shell under Wine's process and DLL trace,
// written to "trace.txt" of the staged folder: what Wine itself saw the program start
// and load, whatever the program says of itself.
struct TracedRun {
    const StagedProgram& s;
    DWORD pid = 0;
    HANDLE process = nullptr;

    // `debug`: Wine's debug channels for the trace.
    TracedRun(const StagedProgram& staged, const std::wstring& args, const std::string& debug = "+process,+loaddll")
        : s(staged) {
        ::DeleteFileW(s.Path(L"trace.txt").c_str());
        // The loader and the prefix of this test's own Wine.
        std::string script = "cd '" + UnixPath(s.Folder()) + "' && WINEPREFIX='" + Env("WINEPREFIX") +
                             "' WINEDEBUG=" + debug + " exec '" + Env("WINELOADER") + "' VRNCreator.exe " +
                             A(args) + " 2>trace.txt";
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi = {};
        std::string line = "/bin/sh -c \"" + script + "\"";
        EXPECT_TRUE(::CreateProcessA("Z:/bin/sh", &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
        ::CloseHandle(pi.hThread);
        ::CloseHandle(pi.hProcess);
        // The program's own process, found by its image.
        ui::WaitUntil([&] {
            HANDLE snap = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
            PROCESSENTRY32W e = {};
            e.dwSize = sizeof e;
            for (BOOL ok = ::Process32FirstW(snap, &e); ok && !process; ok = ::Process32NextW(snap, &e)) {
                HANDLE h = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE | PROCESS_TERMINATE, FALSE,
                                         e.th32ProcessID);
                if (!h) continue;
                wchar_t image[MAX_PATH] = L"";
                DWORD size = MAX_PATH;
                if (::QueryFullProcessImageNameW(h, 0, image, &size) && lstrcmpiW(image, s.Exe().c_str()) == 0) {
                    process = h;
                    pid = e.th32ProcessID;
                } else {
                    ::CloseHandle(h);
                }
            }
            ::CloseHandle(snap);
            return process != nullptr;
        });
        EXPECT_TRUE(process) << "the traced program did not start";
    }
    ~TracedRun() {
        if (process) {
            if (::WaitForSingleObject(process, 0) == WAIT_TIMEOUT) ::TerminateProcess(process, 99);
            ::CloseHandle(process);
        }
    }
    // Waits for the end; 77 when the program does not end.
    DWORD Exit() {
        DWORD code = 77;
        if (process && ::WaitForSingleObject(process, ui::kWait) == WAIT_OBJECT_0) ::GetExitCodeProcess(process, &code);
        return code;
    }
    // The trace once the program has ended.
    std::string Trace() const { return ReadFile(s.Path(L"trace.txt")); }
    // The command lines of the processes the program started.
    std::vector<std::string> Started() const {
        std::vector<std::string> lines;
        std::string trace = Trace();
        const std::string mark = ":trace:process:CreateProcessInternalW app ";
        for (size_t at = trace.find(mark); at != std::string::npos; at = trace.find(mark, at + 1))
            lines.push_back(trace.substr(at + mark.size(), trace.find('\n', at) - at - mark.size()));
        return lines;
    }
};

}  // namespace

// A folder of the data root that a standard user holds open without sharing, or that
// belongs to another account, keeps the program from its log: what it reports to the event
// log (Wine's record of the call) names the folder and the reason, not a root that "cannot
// be made". Under Wine a folder of another host user has the owner S-1-5-7.
TEST(DataRoot, AFolderHeldOrOfAnotherAccountIsNamedInTheEventLog) {
    const std::wstring logFolder = DataRootD() + L"\\Log";
    const std::string reported = "err:eventlog:ReportEventW L\"VRNCreator runs without a log file : a folder on its "
                                 "path ";
    const std::string path = "( Path=D:\\\\Velmarintek\\\\Printer\\\\IJCommon\\\\Log";
    struct Case { const char* name; std::string reason; } cases[] = {
        {"held", "is held by another program " + path + " LastError=32 ) : close the program that holds it"},
        {"foreign", "belongs to another account " + path + " ) : an administrator removes the folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StagedProgram s(std::string("root-") + c.name);
        MakeFolders(logFolder);
        HANDLE holder = INVALID_HANDLE_VALUE;
        if (std::string(c.name) == "held") {
            holder = ::CreateFileW(logFolder.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr);
            ASSERT_NE(holder, INVALID_HANDLE_VALUE);
        } else {
            ASSERT_TRUE(HostShell("chown 65534 '" + UnixPath(logFolder) + "'", s.Path(L"chowned")));
        }
        std::string trace;
        {
            TracedRun run(s, kMode2, "err+eventlog");
            HWND frame = e2e::WaitFrame(run.pid, kFrameTitle);
            EXPECT_TRUE(frame);
            if (frame) ::PostMessageW(frame, WM_CLOSE, 0, 0);
            EXPECT_EQ(run.Exit(), 0u);
            trace = run.Trace();
        }
        if (holder != INVALID_HANDLE_VALUE) ::CloseHandle(holder);
        HostShell("chown 0 '" + UnixPath(logFolder) + "'", s.Path(L"chowned"));
        EXPECT_NE(trace.find(reported + c.reason), std::string::npos) << trace;
    }
}

TEST(ProgramFolder, AProtectedFolderRunsTheBatchThroughCmdWithoutAutoRunOrDelayedExpansion) {
    StagedProgram s("folder-protected");
    LogWatch log;
    TracedRun run(s, kCompleteArgs);
    HWND frame = e2e::WaitFrame(run.pid, kFrameTitle);
    ASSERT_TRUE(frame);
    ::PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(run.Exit(), 0u);
    ASSERT_TRUE(s.BatchRan());
    // Wine's record of the start: the system's cmd.exe, /d (no AutoRun) and /v:off (no
    // delayed expansion of "!" in the path), whatever the registry says.
    std::vector<std::string> started;
    for (const std::string& line : run.Started())
        if (line.find("cmd.exe") != std::string::npos) started.push_back(line);
    ASSERT_EQ(started.size(), 1u) << run.Trace();
    const std::string path = "\\\\stage\\\\folder-protected\\\\del_debug2.bat\\\"\\\"\"";
    EXPECT_EQ(started[0].substr(0, started[0].find(" cmdline ")), "L\"C:\\\\windows\\\\system32\\\\cmd.exe\"");
    EXPECT_NE(started[0].find("cmd.exe\\\" /d /v:off /c \\\"\\\""), std::string::npos) << started[0];
    EXPECT_NE(started[0].find(path), std::string::npos) << started[0];
    // Wine 8 has no private namespaces: the plain lock, and the log says so.
    EXPECT_NE(log.NewText().find("Instance lock without a private namespace ( LastError="), std::string::npos)
        << log.NewText();
    EXPECT_EQ(log.NewText().find("The program folder is open"), std::string::npos) << log.NewText();
}

TEST(ProgramFolder, AFileAnotherAccountCanChangeStopsTheBatchAndTheLibrary) {
    const std::string everyone = "Account=S-1-1-0 Rights=0x001301FF";
    struct Case {
        const char* name;   // a name with a backslash stages the program in a folder of its own
        std::wstring file;  // relative to the program folder; empty: the folder itself, "..": the one above
        std::string host;   // what is done to it on the host
        std::string rule;   // the rule the log names (uid 65534 is S-1-5-7 under Wine)
    } cases[] = {
        {"folder-open-dir", L"", "chmod o+w", everyone},
        {"folder-open-exe", L"VRNCreator.exe", "chmod o+w", everyone},
        {"folder-open-bat", L"del_debug2.bat", "chmod o+w", everyone},
        {"folder-open-dll", L"PVLX.dll", "chmod o+w", everyone},
        {"folder-owned-dll", L"PVLX.dll", "chown 65534", "Owner=S-1-5-7"},
        // The library host, which runs PVLX.dll as the program's child.
        {"folder-open-host", L"VRNHost32.exe", "chmod o+w", everyone},
        // A DLL the vendor library may load beside it.
        {"folder-open-helper", L"helper.dll", "chmod o+w", everyone},
        // Wine shows a folder of mode o+w as one everyone may rename and empty.
        {"folder-open-above\\program", L"..", "chmod o+w", everyone},
    };
    const std::wstring planted = testfiles::FromUnixPath(VRN_PLANTED_DLL);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        MakeOwnFolder(name);
        StagedProgram s(name);
        // Libraries that say when they are loaded.
        for (const wchar_t* dll : {L"PVLX.dll", L"helper.dll"})
            ASSERT_TRUE(::CopyFileW(planted.c_str(), s.Path(dll).c_str(), FALSE));
        const std::wstring target = c.file.empty()   ? s.Folder()
                                    : c.file == L".." ? s.Folder().substr(0, s.Folder().rfind(L'\\'))
                                                      : s.Path(c.file);
        ASSERT_TRUE(HostShell(c.host + " '" + UnixPath(target) + "'", s.Path(L"..\\host-done.txt")));
        LogWatch log;
        TracedRun run(s, kCompleteArgs);
        ui::Box box = ui::WaitBox(run.pid);
        ASSERT_TRUE(box.hwnd);
        EXPECT_EQ(box.text, L"The program folder can be changed by other users.\nThe software cannot start.\n"
                            L"Ask the administrator to protect the program folder.");
        EXPECT_TRUE(box.Press(L"OK"));
        EXPECT_EQ(run.Exit(), 0u);
        // Wine saw no process started and the library never loaded.
        for (const std::string& line : run.Started()) EXPECT_EQ(line.find("cmd.exe"), std::string::npos) << line;
        EXPECT_FALSE(Exists(s.Path(L"PVLX.dll.loaded")));
        EXPECT_EQ(run.Trace().find("PVLX.dll"), std::string::npos);
        const std::string line = "@@@ ERROR : The program folder is open to other accounts ( Path=" + A(target) +
                                 " " + c.rule;
        EXPECT_NE(log.NewText().find(line), std::string::npos) << log.NewText();
        // Back to what the next staging can delete.
        HostShell("chmod o-w '" + UnixPath(target) + "'; chown $(id -u) '" + UnixPath(target) + "'",
                  s.Path(L"..\\host-done.txt"));
    }
}

TEST(ProgramFolder, ALinkAtTheProgramFolderOrAboveIsRefused) {
    struct Case {
        const char* staged;  // where the program really lies, below the stage folder
        const wchar_t* link;     // a symbolic link below the stage folder
        const wchar_t* target;   // to this folder below the stage folder
        const wchar_t* started;  // the program started through the link, below the stage folder
    } cases[] = {
        {"folder-linked", L"folder-link", L"folder-linked", L"folder-link\\VRNCreator.exe"},
        {"folder-linked-above\\program", L"folder-link-above", L"folder-linked-above",
         L"folder-link-above\\program\\VRNCreator.exe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.staged);
        const std::string name = c.staged;
        MakeOwnFolder(name);
        // The link first: staging through a link left from an earlier run would empty it.
        const std::wstring link = StageFolder() + L"\\" + c.link;
        HostLink made(link, StageFolder() + L"\\" + c.target);
        ASSERT_TRUE(made.made);
        StagedProgram s(name);
        const std::wstring exe = StageFolder() + L"\\" + c.started;
        LogWatch log;
        ui::Program p = ui::Program::Start(exe, kCompleteArgs, StageFolder());
        ui::Box box = ui::WaitBox(p.Pid());
        ASSERT_TRUE(box.hwnd);
        EXPECT_EQ(box.text, L"The program folder can be changed by other users.\nThe software cannot start.\n"
                            L"Ask the administrator to protect the program folder.");
        EXPECT_TRUE(box.Press(L"OK"));
        DWORD code = 77;
        EXPECT_TRUE(p.WaitExit(&code));
        EXPECT_EQ(code, 0u);
        const std::string line =
            "@@@ ERROR : The program folder is open to other accounts ( Path=" + A(link) + " ReparsePoint ) => end @@@";
        EXPECT_NE(log.NewText().find(line), std::string::npos) << log.NewText();
    }
}

TEST(Elevated, ALinkedSettingsFolderIsNotFollowed) {
    e2e::CreationSession r("elev-settingslink");
    // The settings folder of the run is a symbolic link (a junction in Wine's view) to a
    // folder of someone else's choosing.
    const std::wstring folder = r.s.Path(L"Settings\\T1\\VS-600\\520mm");
    const std::wstring elsewhere = r.s.Path(L"elsewhere");
    ::CreateDirectoryW(elsewhere.c_str(), nullptr);
    WriteFile(elsewhere + L"\\planted.dat", "planted");
    ASSERT_TRUE(HostShell("rm -rf '" + UnixPath(folder) + "' && ln -s '" + UnixPath(elsewhere) + "' '" +
                              UnixPath(folder) + "'",
                          r.s.Path(L"..\\host-done.txt")));
    ASSERT_TRUE(::GetFileAttributesW(folder.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
    LogWatch log;
    ASSERT_TRUE(r.Start());
    ui::Click(ui::FindDescendant(r.frame, IDC_SEL_NEXT));
    ui::Box box = ui::WaitBox(r.Pid());
    ASSERT_TRUE(box.hwnd);
    EXPECT_EQ(box.text, L"Could not create a correction value with the selected scanner or chart width or Print Mode.");
    EXPECT_TRUE(box.Press(L"OK"));
    EXPECT_TRUE(ui::WaitUntil([&] {
        return log.NewText().find("Refused to copy setting files through a junction or symbolic link ( FilePath=" +
                                  A(folder) + " ) @@@") != std::string::npos;
    })) << log.NewText();
    EXPECT_FALSE(Exists(r.s.Path(L"planted.dat")));
    EXPECT_EQ(r.Close(), 0u);
}

TEST(Elevated, TheLibrarysOwnDllComesFromTheProgramFolderNeverTheCurrentFolderOrPath) {
    const std::wstring planted = testfiles::FromUnixPath(VRN_PLANTED_DLL);
    struct Case {
        const char* name;
        bool besideTheLibrary;  // a copy in the program folder too
    } cases[] = {{"elev-libdep", true}, {"elev-libdep-none", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StagedProgram s(c.name);
        ASSERT_TRUE(::CopyFileW(testfiles::FromUnixPath(VRN_PVLX_LOADER_DLL).c_str(), s.Path(L"PVLX.dll").c_str(), FALSE));
        const std::wstring cwd = s.Path(L"..\\" + std::wstring(c.name, c.name + strlen(c.name)) + L"-cwd");
        const std::wstring onPath = s.Path(L"..\\" + std::wstring(c.name, c.name + strlen(c.name)) + L"-path");
        std::vector<std::wstring> copies{cwd + L"\\pvlxdep.dll", onPath + L"\\pvlxdep.dll"};
        if (c.besideTheLibrary) copies.push_back(s.Path(L"pvlxdep.dll"));
        for (const std::wstring& folder : {cwd, onPath}) {
            e2e::RemoveTree(folder);
            ::CreateDirectoryW(folder.c_str(), nullptr);
        }
        for (const auto& copy : copies) ASSERT_TRUE(::CopyFileW(planted.c_str(), copy.c_str(), FALSE)) << A(copy);

        ui::Program p = ui::Program::Start(s.Exe(), L"/SN=1234 /LANG=ENGLISH /M=0 /LV=0 /TYPE=ABC /PRT=0", cwd,
                                           {L"PATH=" + onPath + L";C:\\windows\\system32;C:\\windows"});
        HWND frame = e2e::WaitFrame(p.Pid(), kFrameTitle);
        ASSERT_TRUE(frame);
        // The creation page loads the library.
        ui::Click(ui::FindDescendant(frame, IDC_SEL_NEXT));
        ASSERT_TRUE(ui::WaitUntil([&] {
            HWND create = ui::FindDescendant(frame, IDC_CRE_CREATE);
            return create && ui::Visible(::GetParent(create));
        }));
        EXPECT_EQ(CloseFrame(p, frame), 0u);
        EXPECT_EQ(Exists(s.Path(L"pvlxdep.dll.loaded")), c.besideTheLibrary);
        EXPECT_FALSE(Exists(cwd + L"\\pvlxdep.dll.loaded"));
        EXPECT_FALSE(Exists(onPath + L"\\pvlxdep.dll.loaded"));
    }
}
