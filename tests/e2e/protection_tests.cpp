// The program runs as an administrator: what a standard user could plant or redirect must
// not run, load or receive its writes. The clean-up batch file through the system's
// cmd.exe without AutoRun, DLLs planted beside the program or in the current folder,
// junctions (symbolic links here) under the data root, and a drive without access rules.
#include <gtest/gtest.h>

#include "Staging.h"
#include "creation_support.h"
#include "support/Files.h"

using e2e::Exists;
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

// Runs a host program (Wine starts Unix programs too) and waits for `done`.
bool RunHost(const std::string& commandLine, const std::function<bool()>& done) {
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    std::string line = commandLine;
    std::string exe = "Z:" + commandLine.substr(0, commandLine.find(' '));
    if (!::CreateProcessA(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    return ui::WaitUntil(done);
}

std::string UnixPath(const std::wstring& path) {
    typedef char*(CDECL * Fn)(LPCWSTR);
    auto fn = reinterpret_cast<Fn>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (!fn) return std::string();
    char* unix = fn(path.c_str());
    if (!unix) return std::string();
    std::string out = unix;
    ::HeapFree(::GetProcessHeap(), 0, unix);
    return out;
}

// A symbolic link `link` to the folder `target`, made on the host: in Wine's view a
// directory with the reparse-point attribute, which is what a junction looks like. Removed
// again at the end of the scope.
struct HostLink {
    std::wstring link;
    bool made = false;
    HostLink(const std::wstring& linkPath, const std::wstring& target) : link(linkPath) {
        e2e::RemoveTree(link);
        std::wstring parent = link.substr(0, link.rfind(L'\\'));
        std::string unixLink = UnixPath(parent) + "/" + A(link.substr(link.rfind(L'\\') + 1));
        ::CreateDirectoryW(target.c_str(), nullptr);
        made = RunHost("/bin/ln -sfn " + UnixPath(target) + " " + unixLink, [&] {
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

// Makes every folder of `path`.
void MakeFolders(const std::wstring& path) {
    for (size_t i = 3; (i = path.find(L'\\', i + 1)) != std::wstring::npos;)
        ::CreateDirectoryW(path.substr(0, i).c_str(), nullptr);
    ::CreateDirectoryW(path.c_str(), nullptr);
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

TEST(Elevated, JunctionInPlaceOfTheFixedTemporaryFolderIsRefusedAtCreate) {
    e2e::CreationSession r("elev-templink");
    const std::wstring target = r.s.Path(L"elsewhere");
    MakeFolders(DataRootD());
    HostLink link(DataRootD() + L"\\Temp", target);
    ASSERT_TRUE(link.made);
    LogWatch log('D');
    ASSERT_TRUE(r.ToCreationPage(L"/SN=12345678 /LANG=ENGLISH /M=2 /LV=3 /TYPE=VRN-DEMO /PRT=0"));
    ui::Click(r[IDC_CRE_CREATE]);
    ui::Box box = ui::WaitBox(r.Pid());
    ASSERT_TRUE(box.hwnd);
    EXPECT_EQ(box.text, L"Input the Destination Folder.");
    EXPECT_TRUE(box.Press(L"OK"));
    const std::string line = "Destination is redirected by a junction or symbolic link ( Path=" + A(DataRootD()) +
                             "\\Temp ) => interupt correction value creation";
    EXPECT_TRUE(ui::WaitUntil([&] { return log.NewText().find(line) != std::string::npos; })) << log.NewText();
    EXPECT_TRUE(r.WaitIdle());
    EXPECT_EQ(r.Close(), 0u);
    // Nothing scanned: the library, loaded with the page, is only closed with it.
    EXPECT_EQ(r.Calls(), e2e::Calls{"PVLX_Close"});
    EXPECT_FALSE(Exists(target + L"\\VRN-DEMO_12345678.VRN"));
}

TEST(Elevated, AFolderWhoseAccessRuleCannotBeSetIsStillUsedForTheLog) {
    StagedProgram s("elev-norules", StagedProgram::Build::Test);
    e2e::RemoveTree(TodaysLogFolderD());
    ui::Program p = s.Start(kMode2, {L"VRN_NO_ACCESS_RULES=1"});
    HWND frame = e2e::WaitFrame(p.Pid(), kFrameTitle);
    ASSERT_TRUE(frame);
    EXPECT_EQ(CloseFrame(p, frame), 0u);
    std::string text = ReadFile(e2e::TodaysLogPath('D'));
    EXPECT_NE(text.find("[StartLogging                  ] @@@ ERROR : Can't set access rule of folder ( FolderPath=" +
                        A(TodaysLogFolderD()) + " LastError=50 ) @@@"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("**********  End  VRN Creator : Ret=0 **********"), std::string::npos) << text;
}
