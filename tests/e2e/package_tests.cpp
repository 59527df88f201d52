// The setup program under Wine: a silent installation into a given folder and into the
// default one, what the installed folder holds (never a PVLX.dll; the guides), the Start
// menu shortcuts, its installation check and the program running from there, the refusal
// while it runs (and what a silent uninstallation's caller learns of it), an upgrade over a
// site's changed files that places every program file anew, the simulator's demo
// component, the program folder's own access list (in the call that makes it, or from
// icacls), what the setup refuses (a folder of another account, a folder that holds
// anything, a link at or above the folder, a folder above it that others may rename or
// re-rule) and its judgement of those folders alone, on SDDL texts; an uninstallation that
// leaves nothing of the program but the site's changed configuration; the event log source
// registered and removed again.
#include <gtest/gtest.h>

#include <aclapi.h>
#include <sddl.h>
#include <shlobj.h>
#include <shellapi.h>
#include <shobjidl.h>

#include <algorithm>
#include <functional>
#include <string>

#include "Staging.h"
#include "support/Files.h"

using e2e::Exists;
using e2e::RunHost;
using e2e::UnixPath;
using e2e::ReadFile;
using e2e::WriteFile;

namespace {

const wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\VRNCreator";
const wchar_t kFrameTitle[] = L"Correction Value Creation";
const wchar_t kDirect[] = L"/SN=1234 /LANG=ENGLISH /M=0 /LV=0 /TYPE=VRN-DEMO /PRT=0";
const wchar_t* const kBits = sizeof(void*) == 8 ? L"64-bit" : L"32-bit";
// Exit code of an NSIS program that its script aborted.
const DWORD kRefused = 2;

std::wstring Cwd() {
    wchar_t buf[MAX_PATH];
    ::GetCurrentDirectoryW(MAX_PATH, buf);
    return buf;
}

std::wstring KnownFolder(int csidl) {
    wchar_t buf[MAX_PATH] = L"";
    ::SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buf);
    return buf;
}

// The setup places its entry and shortcut where a program of the test's own bitness looks.
std::wstring DefaultFolder() { return KnownFolder(CSIDL_PROGRAM_FILES) + L"\\Velmarintek\\VRNCreator"; }
std::wstring MenuFolder() { return KnownFolder(CSIDL_COMMON_PROGRAMS) + L"\\Velmarintek"; }
std::wstring Shortcut() { return MenuFolder() + L"\\VRNCreator (" + kBits + L").lnk"; }
std::wstring GuideShortcut() { return MenuFolder() + L"\\VRNCreator user guide (" + kBits + L").lnk"; }
std::wstring GuidesShortcut() { return MenuFolder() + L"\\VRNCreator guides (" + kBits + L").lnk"; }

// Where a shortcut leads, as the shell reads it; empty when it cannot be read.
std::wstring ShortcutTarget(const std::wstring& lnk) {
    std::wstring out;
    HRESULT init = ::CoInitialize(nullptr);
    IShellLinkW* link = nullptr;
    if (SUCCEEDED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                     reinterpret_cast<void**>(&link)))) {
        IPersistFile* file = nullptr;
        if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
            wchar_t path[MAX_PATH] = L"";
            if (SUCCEEDED(file->Load(lnk.c_str(), STGM_READ)) && SUCCEEDED(link->GetPath(path, MAX_PATH, nullptr, 0)))
                out = path;
            file->Release();
        }
        link->Release();
    }
    if (SUCCEEDED(init)) ::CoUninitialize();
    return out;
}

std::wstring Built(const char* unixPath) { return testfiles::FromUnixPath(unixPath); }
std::wstring Config(const std::wstring& relative) { return Built(VRN_CONFIG_DIR) + L"\\" + relative; }

using e2e::RemoveTree;

// Everything below `root` as relative paths, folders ending in '\', sorted.
std::vector<std::wstring> Tree(const std::wstring& root, const std::wstring& prefix = L"") {
    std::vector<std::wstring> out;
    WIN32_FIND_DATAW fd;
    HANDLE h = ::FindFirstFileW((root + L"\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return out;
    do {
        std::wstring name = fd.cFileName;
        if (name == L"." || name == L"..") continue;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            out.push_back(prefix + name + L"\\");
            for (auto& sub : Tree(root + L"\\" + name, prefix + name + L"\\")) out.push_back(sub);
        } else {
            out.push_back(prefix + name);
        }
    } while (::FindNextFileW(h, &fd));
    ::FindClose(h);
    std::sort(out.begin(), out.end());
    return out;
}

// Binaries: a plain yes or no, not a dump of both.
bool SameBytes(const std::wstring& a, const std::wstring& b) {
    std::string bytes = ReadFile(a);
    return !bytes.empty() && bytes == ReadFile(b);
}

std::string Narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }

std::string Listing(const std::vector<std::wstring>& files) {
    std::string out;
    for (auto& f : files) out += Narrow(f) + "\n";
    return out;
}

std::wstring SidText(PSID sid) {
    LPWSTR text = nullptr;
    if (!::ConvertSidToStringSidW(sid, &text)) return L"";
    std::wstring out = text;
    ::LocalFree(text);
    return out;
}

// The owner of a file or folder as Windows reports it.
std::wstring OwnerOf(const std::wstring& path) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (::GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                                nullptr, &sd) != ERROR_SUCCESS)
        return L"";
    std::wstring out = SidText(owner);
    ::LocalFree(sd);
    return out;
}

// A folder tree handed to another host account for the scope: Wine then reports another
// account as its owner. Given back at the end.
struct ForeignOwner {
    std::wstring folder;
    explicit ForeignOwner(const std::wstring& path) : folder(path) {
        std::wstring before = OwnerOf(folder);
        EXPECT_TRUE(RunHost("/bin/chown -R 12345 " + UnixPath(folder), [&] { return OwnerOf(folder) != before; }))
            << "still owned by " << Narrow(before);
    }
    ~ForeignOwner() { RunHost("/bin/chown -R 0 " + UnixPath(folder), [&] { return true; }); }
};

// What Everyone may do with a file or folder as Windows reports it (Wine: from the host's
// mode bits); 0 without an entry for Everyone.
DWORD EveryoneRights(const std::wstring& path) {
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (::GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                                nullptr, &sd) != ERROR_SUCCESS)
        return 0;
    DWORD rights = 0;
    for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
        ACCESS_ALLOWED_ACE* ace = nullptr;
        if (::GetAce(dacl, i, reinterpret_cast<void**>(&ace)) && ace->Header.AceType == ACCESS_ALLOWED_ACE_TYPE &&
            SidText(&ace->SidStart) == L"S-1-1-0")
            rights |= ace->Mask;
    }
    ::LocalFree(sd);
    return rights;
}

// A file as a standard user could have put it there: of another host account (Wine: owner
// S-1-5-7) and writable by everyone.
void PlantForeign(const std::wstring& path, const std::string& bytes) {
    WriteFile(path, bytes);
    std::string unix = UnixPath(path);
    EXPECT_TRUE(RunHost("/bin/chmod 0666 " + unix, [&] { return (EveryoneRights(path) & FILE_WRITE_DATA) != 0; }));
    EXPECT_TRUE(RunHost("/bin/chown 12345 " + unix, [&] { return OwnerOf(path) == L"S-1-5-7"; })) << Narrow(path);
}

// The account this test runs as, which the setup under test runs as too.
std::wstring RunningAccount() {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return L"";
    BYTE buf[256];
    DWORD size = 0;
    std::wstring out;
    if (::GetTokenInformation(token, TokenUser, buf, sizeof buf, &size))
        out = SidText(reinterpret_cast<TOKEN_USER*>(buf)->User.Sid);
    ::CloseHandle(token);
    return out;
}

// A symbolic link `link` to the folder `target`, made on the host: in Wine's view a folder
// with the reparse-point attribute, as a junction looks. Removed at the end of the scope.
struct HostLink {
    std::wstring link;
    HostLink(const std::wstring& linkPath, const std::wstring& target) : link(linkPath) {
        std::wstring parent = link.substr(0, link.rfind(L'\\'));
        std::string unixLink = UnixPath(parent) + "/" + Narrow(link.substr(link.rfind(L'\\') + 1));
        EXPECT_TRUE(RunHost("/bin/ln -sfn " + UnixPath(target) + " " + unixLink, [&] {
            DWORD a = ::GetFileAttributesW(link.c_str());
            return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT);
        })) << "no symbolic link " << Narrow(link);
    }
    ~HostLink() {
        std::string unixLink = UnixPath(link);
        RunHost("/bin/rm -f " + unixLink, [&] { return !Exists(link); });
    }
};

std::wstring SystemFolder() {
    wchar_t buf[MAX_PATH] = L"";
    ::GetSystemDirectoryW(buf, MAX_PATH);
    return buf;
}

// Wine's load order for one program of the prefix, as HKCU's DllOverrides sets it; an
// empty order takes the value away.
void SetWineOverride(const wchar_t* name, const wchar_t* order) {
    HKEY key;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\DllOverrides", 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                          &key, nullptr) != ERROR_SUCCESS)
        return;
    if (*order)
        ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(order),
                         static_cast<DWORD>((wcslen(order) + 1) * sizeof(wchar_t)));
    else
        ::RegDeleteValueW(key, name);
    ::RegCloseKey(key);
}

// The recording stand-in in place of the prefix's icacls.exe for the scope, ending with
// `exitCode`; Wine's own is put back at the end. Wine prefers its built-in programs in the
// system folder, hence the override for the scope. Record() gives one "command:" and one
// "contents:" line per call.
struct IcaclsStandIn {
    std::wstring real = SystemFolder() + L"\\icacls.exe";
    std::wstring saved = real + L".vrn-real";
    std::wstring record = Cwd() + L"\\icacls-record.txt";
    explicit IcaclsStandIn(DWORD exitCode) {
        Restore();
        ::DeleteFileW(record.c_str());
        EXPECT_TRUE(::MoveFileW(real.c_str(), saved.c_str()));
        EXPECT_TRUE(::CopyFileW(Built(VRN_ICACLS_STANDIN).c_str(), real.c_str(), FALSE));
        SetWineOverride(L"icacls.exe", L"native");
        ::SetEnvironmentVariableW(L"VRN_ICACLS_RECORD", record.c_str());
        ::SetEnvironmentVariableW(L"VRN_ICACLS_EXIT", std::to_wstring(exitCode).c_str());
    }
    ~IcaclsStandIn() {
        Restore();
        ::SetEnvironmentVariableW(L"VRN_ICACLS_RECORD", nullptr);
        ::SetEnvironmentVariableW(L"VRN_ICACLS_EXIT", nullptr);
        ::DeleteFileW(record.c_str());
    }
    // Also after a run that ended before its destructor.
    static void Restore() {
        std::wstring real = SystemFolder() + L"\\icacls.exe", saved = real + L".vrn-real";
        if (Exists(saved)) ::MoveFileExW(saved.c_str(), real.c_str(), MOVEFILE_REPLACE_EXISTING);
        SetWineOverride(L"icacls.exe", L"");
    }
    std::string Record() const { return Exists(record) ? ReadFile(record) : std::string(); }
};

// The command the setup must give icacls for `dir`.
std::string ProtectCommand(const std::wstring& dir) {
    return "\"" + Narrow(SystemFolder()) + "\\icacls.exe\" \"" + Narrow(dir) +
           "\" /inheritance:r /grant:r *S-1-5-32-544:(OI)(CI)F *S-1-5-18:(OI)(CI)F *S-1-5-32-545:(OI)(CI)RX";
}

// Makes every folder of `path`.
void MakeFolders(const std::wstring& path) {
    for (size_t i = 3; (i = path.find(L'\\', i + 1)) != std::wstring::npos;)
        ::CreateDirectoryW(path.substr(0, i).c_str(), nullptr);
    ::CreateDirectoryW(path.c_str(), nullptr);
}

// Opens `path` so that no other process can read it, but may still delete it.
HANDLE HoldUnreadable(const std::wstring& path) {
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE) << Narrow(path);
    HANDLE probe = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(probe, INVALID_HANDLE_VALUE) << "still readable: " << Narrow(path);
    if (probe != INVALID_HANDLE_VALUE) ::CloseHandle(probe);
    return h;
}

std::vector<std::wstring> WindowTexts(DWORD pid) {
    std::vector<std::wstring> out;
    for (HWND h : ui::TopWindows(pid)) out.push_back(ui::ClassOf(h) + L" \"" + ui::Text(h) + L"\"");
    return out;
}

// Runs a program to its end; 77 when it does not end within a minute.
DWORD RunToEnd(const std::wstring& exe, const std::wstring& args) {
    ui::Program p = ui::Program::Start(exe, args, Cwd());
    DWORD code = 77;
    EXPECT_TRUE(p.WaitExit(&code, 60000)) << Narrow(exe) << " " << Narrow(args);
    return code;
}

DWORD RunSetup(const std::wstring& args) { return RunToEnd(Built(VRN_PACKAGE_SETUP), args); }

// What a script learns from a program: its exit code, once it and every program it
// started (held together in a job) have ended; and how many programs that were.
struct TreeRun {
    DWORD code = 77;
    DWORD programs = 0;
};
TreeRun RunTreeToEnd(const std::wstring& exe, const std::wstring& args) {
    TreeRun run;
    HANDLE job = ::CreateJobObjectW(nullptr, nullptr);
    std::wstring cmd = L"\"" + exe + L"\" " + args;
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!job || !::CreateProcessW(exe.c_str(), &cmd[0], nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                                  Cwd().c_str(), &si, &pi)) {
        ADD_FAILURE() << "cannot start " << Narrow(cmd) << ": " << ::GetLastError();
        if (job) ::CloseHandle(job);
        return run;
    }
    EXPECT_TRUE(::AssignProcessToJobObject(job, pi.hProcess));
    ::ResumeThread(pi.hThread);
    if (::WaitForSingleObject(pi.hProcess, 60000) == WAIT_OBJECT_0) ::GetExitCodeProcess(pi.hProcess, &run.code);
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION info = {};
    EXPECT_TRUE(ui::WaitUntil(
        [&] {
            return ::QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &info, sizeof info,
                                               nullptr) &&
                   info.ActiveProcesses == 0;
        },
        60000))
        << Narrow(cmd) << ": " << info.ActiveProcesses << " programs still running";
    run.programs = info.TotalProcesses;
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    ::CloseHandle(job);
    return run;
}

bool UninstallEntryExists() {
    HKEY key;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    ::RegCloseKey(key);
    return true;
}

std::wstring UninstallValue(const wchar_t* name) {
    wchar_t buf[1024] = L"";
    DWORD size = sizeof buf;
    if (::RegGetValueW(HKEY_LOCAL_MACHINE, kUninstallKey, name, RRF_RT_REG_SZ, nullptr, buf, &size) != ERROR_SUCCESS)
        return L"";
    return buf;
}

// The program's event log source: the same key for 32-bit and 64-bit programs.
const wchar_t kEventSourceKey[] = L"SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\K519 EventLog";

// A program folder at the root of a data drive.
const wchar_t kRootFolder[] = L"D:\\VRNCreator";

// Whatever an earlier, failed run may have left.
void RemoveInstallations() {
    ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, kUninstallKey);
    ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, kEventSourceKey);
    RemoveTree(DefaultFolder());
    RemoveTree(kRootFolder);
    RemoveTree(MenuFolder());
    RemoveTree(Cwd() + L"\\pkg");
}

// Wine's menu builder would copy the Start menu shortcut into the host's desktop menus;
// switched off in the test prefix (an empty override disables the program).
void DisableMenuBuilder() {
    HKEY key;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\DllOverrides", 0, nullptr, 0, KEY_SET_VALUE,
                                nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ::RegSetValueExW(key, L"winemenubuilder.exe", 0, REG_SZ, reinterpret_cast<const BYTE*>(L""), sizeof(wchar_t));
    ::RegCloseKey(key);
}

class Setup : public ::testing::Test {
protected:
    void SetUp() override {
        DisableMenuBuilder();
        IcaclsStandIn::Restore();
        RemoveInstallations();
        ::CreateDirectoryW((Cwd() + L"\\pkg").c_str(), nullptr);
    }
    void TearDown() override { RemoveInstallations(); }
};

TEST_F(Setup, SilentInstallRunsTheProgramAndItsUninstallLeavesNothingBehind) {
    // Blanks in the folder: /D= takes the rest of the command line, unquoted.
    std::wstring dir = Cwd() + L"\\pkg\\Service Tools\\VRN Creator";
    ASSERT_EQ(RunSetup(L"/S /D=" + dir), 0u);

    // The program, its installation check, its library hosts, the sample configuration and
    // the guides as the build rendered them; no scanner library, no simulator.
    std::vector<std::wstring> expected = {L"CHANGES.md",    L"Guides\\",       L"README.txt",     L"Settings\\",
                                          L"Setup.log",     L"Uninstall.dat",  L"Uninstall.exe",  L"VRNCheck.exe",
                                          L"VRNCreator.exe", L"VRNCreator.ini", L"del_debug2.bat", L"VRNHost32.exe"};
    if (sizeof(void*) == 8) expected.push_back(L"VRNHost64.exe");
    std::vector<std::wstring> settings = Tree(Config(L"Settings"));
    ASSERT_FALSE(settings.empty());
    for (auto& f : settings) expected.push_back(L"Settings\\" + f);
    std::vector<std::wstring> guides = Tree(Built(VRN_GUIDES_DIR));
    ASSERT_FALSE(guides.empty());
    for (auto& f : guides) expected.push_back(L"Guides\\" + f);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Listing(Tree(dir)), Listing(expected));
    EXPECT_FALSE(Exists(dir + L"\\PVLX.dll"));
    EXPECT_TRUE(SameBytes(dir + L"\\VRNCreator.exe", Built(VRN_PROGRAM_EXE)));
    EXPECT_TRUE(SameBytes(dir + L"\\VRNCheck.exe", Built(VRN_CHECK_EXE)));
    EXPECT_TRUE(SameBytes(dir + L"\\VRNHost32.exe", Built(VRN_HOST32_EXE)));
    for (auto& f : std::vector<std::wstring>{L"VRNCreator.ini", L"del_debug2.bat"})
        EXPECT_EQ(ReadFile(dir + L"\\" + f), ReadFile(Config(f))) << Narrow(f);
    for (auto& f : settings) {
        if (f.back() == L'\\') continue;
        EXPECT_EQ(ReadFile(dir + L"\\Settings\\" + f), ReadFile(Config(L"Settings\\" + f))) << Narrow(f);
    }
    for (auto& f : guides) {
        if (f.back() == L'\\') continue;
        EXPECT_TRUE(SameBytes(dir + L"\\Guides\\" + f, Built(VRN_GUIDES_DIR) + L"\\" + f)) << Narrow(f);
    }

    // The folder was made with its own access list.
    EXPECT_NE(ReadFile(dir + L"\\Setup.log")
                  .find(Narrow(dir) +
                        " made with its access list (administrators and SYSTEM full control, users read and execute, "
                        "not inherited), owned by Administrators\r\n"),
              std::string::npos)
        << ReadFile(dir + L"\\Setup.log");

    // Registered for Add/Remove Programs, with a Start menu shortcut.
    EXPECT_EQ(UninstallValue(L"InstallLocation"), dir);
    EXPECT_EQ(UninstallValue(L"UninstallString"), L"\"" + dir + L"\\Uninstall.exe\"");
    EXPECT_EQ(UninstallValue(L"DisplayVersion"), L"10.1.0.0");
    EXPECT_EQ(UninstallValue(L"DisplayName"), std::wstring(L"VRNCreator (") + kBits + L")");
    EXPECT_TRUE(Exists(Shortcut()));
    // The user guide and the guides' folder, one click away.
    EXPECT_EQ(ShortcutTarget(GuideShortcut()), dir + L"\\Guides\\user-guide.html");
    EXPECT_EQ(ShortcutTarget(GuidesShortcut()), dir + L"\\Guides");

    // The installation check finds only the scanner library missing; with a vendor's
    // library in place, the shipped configuration checks clean.
    {
        e2e::ConsoleRun check = e2e::RunConsole(dir + L"\\VRNCheck.exe", L"--quiet", Cwd());
        EXPECT_EQ(check.exitCode, 2u) << check.output;
        EXPECT_EQ(check.output.rfind("ERROR   " + Narrow(dir) + "\\PVLX.dll: missing: ", 0), 0u) << check.output;
        EXPECT_NE(check.output.find("\r\n1 errors, 0 warnings\r\n"), std::string::npos) << check.output;
        ASSERT_TRUE(::CopyFileW(Built(VRN_PLAIN_DLL).c_str(), (dir + L"\\PVLX.dll").c_str(), FALSE));
        check = e2e::RunConsole(dir + L"\\VRNCheck.exe", L"--quiet", Cwd());
        EXPECT_EQ(check.exitCode, 0u) << check.output;
        EXPECT_EQ(check.output, "0 errors, 0 warnings\r\n");
        ::DeleteFileW((dir + L"\\PVLX.dll").c_str());
    }

    // The program starts from there: a serial number alone ends at once and runs the
    // clean-up batch file.
    std::wstring marker = Cwd() + L"\\pkg\\batch-ran.txt";
    WriteFile(dir + L"\\del_debug2.bat", "@echo ran>\"" + Narrow(marker) + "\"\r\n");
    {
        ui::Program p = ui::Program::Start(dir + L"\\VRNCreator.exe", L"/SN=1234", dir);
        DWORD code = 77;
        ASSERT_TRUE(p.WaitExit(&code));
        EXPECT_EQ(code, 0u);
        EXPECT_TRUE(ui::WaitUntil([&] { return Exists(marker); }));
    }

    // While the program runs, setup and uninstaller refuse to touch its files.
    {
        ui::Program p = ui::Program::Start(dir + L"\\VRNCreator.exe", kDirect, dir);
        HWND frame = e2e::WaitFrame(p.Pid(), kFrameTitle);
        ASSERT_TRUE(frame) << "windows instead: " << Listing(WindowTexts(p.Pid()));
        EXPECT_EQ(RunSetup(L"/S /D=" + dir), kRefused);
        // A script learns of the uninstaller's refusal only when it runs it in place.
        // Without _?= it starts a copy of itself and answers 0 at once; the copy refuses
        // afterwards. start /wait waits for the first program only: 0 as well.
        TreeRun plain = RunTreeToEnd(dir + L"\\Uninstall.exe", L"/S");
        EXPECT_EQ(plain.code, 0u);
        EXPECT_GE(plain.programs, 2u);
        TreeRun waited = RunTreeToEnd(SystemFolder() + L"\\cmd.exe",
                                      L"/c start \"\" /wait \"" + dir + L"\\Uninstall.exe\" /S");
        EXPECT_EQ(waited.code, 0u);
        EXPECT_TRUE(Exists(dir + L"\\VRNCreator.exe"));
        EXPECT_EQ(RunToEnd(dir + L"\\Uninstall.exe", L"/S _?=" + dir), kRefused);
        EXPECT_TRUE(Exists(dir + L"\\VRNCreator.exe"));
        EXPECT_TRUE(Exists(dir + L"\\Guides\\user-guide.html"));
        EXPECT_TRUE(UninstallEntryExists());
        EXPECT_TRUE(Exists(GuideShortcut()));

        // Next copies the chosen setting files into the program folder; they go with
        // the uninstallation too.
        ui::Click(ui::FindDescendant(frame, 1007));
        EXPECT_TRUE(ui::WaitUntil([&] { return Exists(dir + L"\\PVLXScan.ini"); })) << Listing(Tree(dir));
        PostMessageW(frame, WM_CLOSE, 0, 0);
        DWORD code = 77;
        ASSERT_TRUE(p.WaitExit(&code));
        EXPECT_EQ(code, 0u);
    }

    // The clean-up batch file as installed again: unchanged files leave with the program.
    WriteFile(dir + L"\\del_debug2.bat", ReadFile(Config(L"del_debug2.bat")));

    // Uninstall as Add/Remove Programs does: the uninstaller hands over to a copy of
    // itself in the temporary folder, which removes the original too.
    std::wstring quiet = UninstallValue(L"QuietUninstallString");
    int argc = 0;
    LPWSTR* argv = ::CommandLineToArgvW(quiet.c_str(), &argc);
    ASSERT_EQ(argc, 2) << Narrow(quiet);
    EXPECT_EQ(std::wstring(argv[0]), dir + L"\\Uninstall.exe");
    EXPECT_EQ(RunToEnd(argv[0], argv[1]), 0u);
    ::LocalFree(argv);
    EXPECT_TRUE(ui::WaitUntil([&] { return !Exists(dir) && !UninstallEntryExists(); }, 60000))
        << Listing(Tree(dir));
    EXPECT_FALSE(Exists(Shortcut()));
    EXPECT_FALSE(Exists(MenuFolder()));
}

TEST_F(Setup, UpgradeInTheDefaultFolderKeepsTheSiteFilesAndUninstallKeepsForeignOnes) {
    ASSERT_EQ(RunSetup(L"/S"), 0u);
    std::wstring dir = DefaultFolder();
    ASSERT_TRUE(Exists(dir + L"\\VRNCreator.exe"));
    EXPECT_EQ(UninstallValue(L"InstallLocation"), dir);
    EXPECT_FALSE(Exists(dir + L"\\demo"));

    // The site adapts its configuration, clean-up batch and setting files, and puts the
    // vendor's library and a correction table into the folder.
    std::wstring ini = dir + L"\\VRNCreator.ini";
    std::string siteIni = ReadFile(ini) + "\r\n[SITE]\r\nCHANGED=1\r\n";
    WriteFile(ini, siteIni);
    WriteFile(dir + L"\\del_debug2.bat", "@rem site clean-up\r\n");
    WriteFile(dir + L"\\Settings\\T1\\site.txt", "site");
    std::wstring sample = L"Settings\\T1\\VS-600\\520mm\\PVLXScan.ini";
    ASSERT_TRUE(::DeleteFileW((dir + L"\\" + sample).c_str()));
    WriteFile(dir + L"\\PVLX.dll", "vendor's library");
    WriteFile(dir + L"\\VRN-DEMO_00001234.VRN", "table");
    ASSERT_TRUE(::DeleteFileW((dir + L"\\VRNCreator.exe").c_str()));
    // A page of an older version's guides.
    WriteFile(dir + L"\\Guides\\old-page.html", "<p>old</p>");

    // Without /D the upgrade finds the installed folder; /DEMO adds the simulator.
    ASSERT_EQ(RunSetup(L"/S /DEMO"), 0u);
    EXPECT_TRUE(SameBytes(dir + L"\\VRNCreator.exe", Built(VRN_PROGRAM_EXE)));
    EXPECT_EQ(ReadFile(ini), siteIni);
    EXPECT_EQ(ReadFile(dir + L"\\del_debug2.bat"), "@rem site clean-up\r\n");
    EXPECT_TRUE(Exists(dir + L"\\Settings\\T1\\site.txt"));
    EXPECT_FALSE(Exists(dir + L"\\" + sample));
    EXPECT_TRUE(ReadFile(dir + L"\\PVLX.dll") == "vendor's library");
    EXPECT_TRUE(SameBytes(dir + L"\\demo\\PVLXSim.dll", Built(VRN_SIMULATOR_DLL)));
    EXPECT_NE(ReadFile(dir + L"\\demo\\README.txt").find("PVLX.dll"), std::string::npos);
    EXPECT_EQ(Listing(Tree(dir + L"\\Guides")), Listing(Tree(Built(VRN_GUIDES_DIR))));

    // _?= runs the uninstaller in place, to its end; it cannot remove itself then. The
    // site's changed and added configuration stays; unchanged setting files go.
    EXPECT_EQ(RunToEnd(dir + L"\\Uninstall.exe", L"/S _?=" + dir), 0u);
    EXPECT_EQ(Listing(Tree(dir)), Listing({L"PVLX.dll", L"Settings\\", L"Settings\\T1\\", L"Settings\\T1\\site.txt",
                                           L"Uninstall.exe", L"VRN-DEMO_00001234.VRN", L"VRNCreator.ini",
                                           L"del_debug2.bat"}));
    EXPECT_EQ(ReadFile(ini), siteIni);
    EXPECT_EQ(ReadFile(dir + L"\\del_debug2.bat"), "@rem site clean-up\r\n");
    EXPECT_FALSE(UninstallEntryExists());
    EXPECT_FALSE(Exists(Shortcut()));
}

TEST_F(Setup, GivesAFolderItMakesItsRuleInTheMakingCallAndAnExistingOneBeforeAnyFile) {
    // Wine turns a rule given in the making call into the host's mode bits: a folder made
    // without one lets Everyone read it.
    std::wstring plain = Cwd() + L"\\pkg\\plain";
    ASSERT_TRUE(::CreateDirectoryW(plain.c_str(), nullptr));
    ASSERT_NE(EveryoneRights(plain), 0u);

    // The program folder and the missing one above it; a new folder at a drive's root.
    std::wstring tools = Cwd() + L"\\pkg\\Tools";
    std::wstring dir = tools + L"\\VRNCreator";
    for (const std::vector<std::wstring>& made : {std::vector<std::wstring>{tools, dir}, {kRootFolder}}) {
        SCOPED_TRACE(Narrow(made.back()));
        IcaclsStandIn icacls(0);
        ASSERT_EQ(RunSetup(L"/S /D=" + made.back()), 0u);
        EXPECT_EQ(icacls.Record(), "");
        for (auto& folder : made) {
            EXPECT_EQ(EveryoneRights(folder), 0u) << Narrow(folder);
            EXPECT_NE(ReadFile(made.back() + L"\\Setup.log")
                          .find(Narrow(folder) +
                                " made with its access list (administrators and SYSTEM full control, users read and "
                                "execute, not inherited), owned by Administrators\r\n"),
                      std::string::npos)
                << ReadFile(made.back() + L"\\Setup.log");
        }
        EXPECT_TRUE(Exists(made.back() + L"\\VRNCreator.exe"));
    }

    // An existing empty folder gets the same rule from icacls, while it is still empty; when
    // that fails, nothing is installed.
    for (DWORD exitCode : {0u, 5u}) {
        RemoveInstallations();
        MakeFolders(dir);
        IcaclsStandIn icacls(exitCode);
        EXPECT_EQ(RunSetup(L"/S /D=" + dir), exitCode ? kRefused : 0u);
        EXPECT_EQ(icacls.Record(), "command: " + ProtectCommand(dir) + "\r\ncontents: \r\n");
        EXPECT_EQ(Exists(dir + L"\\VRNCreator.exe"), !exitCode);
    }
    EXPECT_EQ(Listing(Tree(dir)), "");
    EXPECT_FALSE(UninstallEntryExists());
    EXPECT_FALSE(Exists(Shortcut()));
}

TEST_F(Setup, RefusesAnExistingFolderOfAnotherAccount) {
    // A standard user made the folder first, empty: whatever the setup set, its owner could
    // change the rules and put files in afterwards.
    std::wstring dir = Cwd() + L"\\pkg\\Tools\\VRNCreator";
    MakeFolders(dir);
    ForeignOwner owner(dir);
    // Wine shows another host account as the anonymous logon.
    ASSERT_EQ(OwnerOf(dir), L"S-1-5-7");

    IcaclsStandIn icacls(0);
    EXPECT_EQ(RunSetup(L"/S /D=" + dir), kRefused);
    EXPECT_EQ(Listing(Tree(dir)), "");
    EXPECT_EQ(icacls.Record(), "");
    EXPECT_FALSE(UninstallEntryExists());
}

TEST_F(Setup, ANewInstallationGoesOnlyIntoAnEmptyFolder) {
    // The administrators' folder, under a rule that let a standard user put the program's
    // files in first: theirs, and open to everyone. An Uninstall.dat of theirs makes no
    // upgrade of it.
    std::wstring dir = Cwd() + L"\\pkg\\Tools\\VRNCreator";
    for (bool record : {false, true}) {
        SCOPED_TRACE(record ? "with their Uninstall.dat" : "without Uninstall.dat");
        RemoveInstallations();
        MakeFolders(dir);
        std::vector<std::wstring> planted = {L"Uninstall.exe", L"VRNCheck.exe", L"VRNCreator.exe"};
        if (record) planted.insert(planted.begin(), L"Uninstall.dat");
        for (auto& name : planted) PlantForeign(dir + L"\\" + name, "planted " + Narrow(name));

        IcaclsStandIn icacls(0);
        EXPECT_EQ(RunSetup(L"/S /D=" + dir), kRefused);
        EXPECT_EQ(Listing(Tree(dir)), Listing(planted));
        for (auto& name : planted) {
            // Binaries: a plain yes or no, not a dump.
            EXPECT_TRUE(ReadFile(dir + L"\\" + name) == "planted " + Narrow(name)) << Narrow(name);
            EXPECT_EQ(OwnerOf(dir + L"\\" + name), L"S-1-5-7") << Narrow(name);
        }
        EXPECT_EQ(icacls.Record(), "");
        EXPECT_FALSE(UninstallEntryExists());
    }
}

TEST_F(Setup, SaysWhyItRefusesAFolderAndNamesIt) {
    std::wstring dir = Cwd() + L"\\pkg\\Tools\\VRNCreator";
    MakeFolders(dir);
    WriteFile(dir + L"\\notes.txt", "someone's");
    ui::Program p = ui::Program::Start(Built(VRN_PACKAGE_SETUP), L"/D=" + dir, Cwd());
    // The components page's Next, then the folder page's Install: one button.
    HWND button = nullptr;
    ASSERT_TRUE(ui::WaitUntil([&] {
        for (HWND w : ui::TopWindows(p.Pid()))
            if ((button = ui::Item(w, IDOK))) return true;
        return false;
    })) << ui::DescribeWindows(p.Pid());
    std::wstring next = ui::Text(button);
    ui::Click(button);
    ASSERT_TRUE(ui::WaitUntil([&] { return ui::Text(button) != next; })) << ui::DescribeWindows(p.Pid());
    ui::Click(button);

    ui::Box box = ui::WaitBox(p.Pid());
    EXPECT_EQ(box.text.rfind(L"The program folder " + dir + L" is not empty, and it holds no installation", 0), 0u)
        << ui::DescribeWindows(p.Pid());
    ASSERT_FALSE(box.buttons.empty());
    box.Press(box.buttons.front());
    // The cancelled installation's page: whichever of its buttons ends it.
    HWND frame = ::GetParent(button);
    EXPECT_TRUE(ui::WaitUntil([&] {
        for (int id : {IDOK, IDCANCEL}) {
            HWND b = ui::Item(frame, id);
            if (b && ui::Enabled(b) && ui::Visible(b)) {
                ui::Click(b);
                return true;
            }
        }
        return false;
    })) << ui::DescribeWindows(p.Pid());
    DWORD code = 77;
    EXPECT_TRUE(p.WaitExit(&code)) << ui::DescribeWindows(p.Pid());
    EXPECT_EQ(code, kRefused);
    EXPECT_EQ(Listing(Tree(dir)), Listing({L"notes.txt"}));
}

TEST_F(Setup, RefusesALinkAtTheProgramFolderOrAboveIt) {
    std::wstring elsewhere = Cwd() + L"\\pkg\\elsewhere";
    std::wstring link = Cwd() + L"\\pkg\\link";
    MakeFolders(elsewhere);
    for (const std::wstring& dir : {link, link + L"\\VRNCreator"}) {
        SCOPED_TRACE(Narrow(dir));
        HostLink hostLink(link, elsewhere);
        EXPECT_EQ(RunSetup(L"/S /D=" + dir), kRefused);
        EXPECT_EQ(Listing(Tree(elsewhere)), "");
        EXPECT_FALSE(UninstallEntryExists());
    }
}

TEST_F(Setup, RefusesAFolderAboveTheProgramFolderThatOthersMayRenameOrReRule) {
    // Wine gives a host folder that others may write (o+w) an Everyone entry with delete,
    // delete-child and write, and a folder of another host account the anonymous logon as
    // owner (with the owner's full rights).
    std::wstring parent = Cwd() + L"\\pkg\\Shared";
    std::wstring dir = parent + L"\\VRNCreator";
    struct Case {
        const char* command;
        std::function<bool()> shown;
    } cases[] = {
        {"/bin/chmod 0777 ", [&] { return (EveryoneRights(parent) & FILE_DELETE_CHILD) != 0; }},
        {"/bin/chown 12345 ", [&] { return OwnerOf(parent) == L"S-1-5-7"; }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.command);
        RemoveTree(parent);
        MakeFolders(parent);
        ASSERT_TRUE(RunHost(c.command + UnixPath(parent), c.shown));
        EXPECT_EQ(RunSetup(L"/S /D=" + dir), kRefused);
        EXPECT_FALSE(Exists(dir));
        EXPECT_FALSE(UninstallEntryExists());
    }
}

TEST_F(Setup, AnUpgradePlacesEveryFileAnewAndEntersNoLink) {
    std::wstring dir = Cwd() + L"\\pkg\\VRNCreator";
    ASSERT_EQ(RunSetup(L"/S /D=" + dir), 0u);

    // The old program, known by a second name outside too: an upgrade that wrote into the
    // file would change what that name shows.
    std::wstring exe = dir + L"\\VRNCreator.exe";
    std::wstring outside = Cwd() + L"\\pkg\\old-program.exe";
    WriteFile(exe, "old build");
    ASSERT_TRUE(::CreateHardLinkW(outside.c_str(), exe.c_str(), nullptr));
    // Files someone else got hold of: theirs, and open to everyone.
    for (const wchar_t* name : {L"VRNCheck.exe", L"Uninstall.exe"}) PlantForeign(dir + L"\\" + name, "planted");

    ASSERT_EQ(RunSetup(L"/S /D=" + dir), 0u);
    EXPECT_TRUE(SameBytes(exe, Built(VRN_PROGRAM_EXE)));
    EXPECT_TRUE(ReadFile(outside) == "old build");
    EXPECT_TRUE(SameBytes(dir + L"\\VRNCheck.exe", Built(VRN_CHECK_EXE)));
    for (const wchar_t* name : {L"VRNCreator.exe", L"VRNCheck.exe", L"Uninstall.exe"}) {
        EXPECT_EQ(OwnerOf(dir + L"\\" + name), OwnerOf(dir)) << Narrow(name);
        EXPECT_EQ(EveryoneRights(dir + L"\\" + name) & FILE_WRITE_DATA, 0u) << Narrow(name);
    }

    // A link in place of a folder the upgrade writes into: refused, and what it leads to
    // stays as it is.
    std::wstring pages = Cwd() + L"\\pkg\\site-pages";
    ASSERT_TRUE(::MoveFileW((dir + L"\\Guides").c_str(), pages.c_str()));
    std::vector<std::wstring> before = Tree(pages);
    {
        HostLink link(dir + L"\\Guides", pages);
        EXPECT_EQ(RunSetup(L"/S /D=" + dir), kRefused);
    }
    EXPECT_EQ(Listing(Tree(pages)), Listing(before));
}

TEST_F(Setup, ALockOfTheProgramsNameTakenByAnotherProgramStopsNeitherSetupNorUninstaller) {
    // Any account can create an object of that name first; only the program itself,
    // running from the folder, stops them (see the first test).
    HANDLE lock = ::CreateMutexW(nullptr, FALSE, L"TW482_VRNCREATOR_MTX");
    ASSERT_TRUE(lock);
    std::wstring dir = Cwd() + L"\\pkg\\VRNCreator";
    EXPECT_EQ(RunSetup(L"/S /D=" + dir), 0u);
    EXPECT_TRUE(Exists(dir + L"\\VRNCreator.exe"));
    EXPECT_EQ(RunToEnd(dir + L"\\Uninstall.exe", L"/S _?=" + dir), 0u);
    EXPECT_FALSE(Exists(dir + L"\\VRNCreator.exe"));
    ::CloseHandle(lock);
}

TEST_F(Setup, UninstallKeepsWhatItCannotReadAndDoesNotFollowLinksUnderSettings) {
    std::wstring dir = Cwd() + L"\\pkg\\VRNCreator";
    ASSERT_EQ(RunSetup(L"/S /D=" + dir), 0u);

    // A copy the settings page made, while neither it nor its setting file can be read:
    // two missing signatures prove nothing.
    std::wstring setting = dir + L"\\Settings\\T1\\VS-600\\520mm\\PVLXScan.ini";
    std::wstring copy = dir + L"\\PVLXScan.ini";
    WriteFile(copy, ReadFile(setting));
    // The site keeps its T3 tree elsewhere, as it was installed, and links to it.
    std::wstring elsewhere = Cwd() + L"\\pkg\\site-T3";
    ASSERT_TRUE(::MoveFileW((dir + L"\\Settings\\T3").c_str(), elsewhere.c_str()));
    std::vector<std::wstring> siteTree = Tree(elsewhere);
    {
        HostLink link(dir + L"\\Settings\\T3", elsewhere);
        HANDLE heldSetting = HoldUnreadable(setting);
        HANDLE heldCopy = HoldUnreadable(copy);
        EXPECT_EQ(RunToEnd(dir + L"\\Uninstall.exe", L"/S _?=" + dir), 0u);
        ::CloseHandle(heldSetting);
        ::CloseHandle(heldCopy);
        EXPECT_TRUE(Exists(copy));
        EXPECT_TRUE(Exists(setting));
        EXPECT_TRUE(Exists(dir + L"\\Settings\\T3"));
        // The readable setting files beside them went as usual.
        EXPECT_FALSE(Exists(dir + L"\\Settings\\T2"));
    }
    EXPECT_EQ(Listing(Tree(elsewhere)), Listing(siteTree));
}

bool EventSourceExists() {
    HKEY key;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kEventSourceKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    ::RegCloseKey(key);
    return true;
}

// A value of the source's key as stored: "<type>:<text or number>", empty when missing.
std::wstring EventSourceValue(const wchar_t* name) {
    BYTE buf[2048] = {};
    DWORD type = 0, size = sizeof buf - sizeof(wchar_t);
    if (::RegGetValueW(HKEY_LOCAL_MACHINE, kEventSourceKey, name, RRF_RT_ANY | RRF_NOEXPAND, &type, buf, &size) !=
        ERROR_SUCCESS)
        return L"";
    if (type == REG_DWORD) return L"REG_DWORD:" + std::to_wstring(*reinterpret_cast<DWORD*>(buf));
    return (type == REG_EXPAND_SZ ? L"REG_EXPAND_SZ:" : type == REG_SZ ? L"REG_SZ:" : L"other:") +
           std::wstring(reinterpret_cast<wchar_t*>(buf));
}

// What Event Viewer shows for an event of the source: the text of `id` in the message file
// `file` with the insertion strings `inserts`.
std::wstring EventText(const std::wstring& file, DWORD id, std::vector<DWORD_PTR> inserts) {
    HMODULE module = ::LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return L"(cannot load " + file + L")";
    wchar_t buf[1024] = L"";
    DWORD n = ::FormatMessageW(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_ARGUMENT_ARRAY, module, id, 0, buf, 1024,
                               reinterpret_cast<va_list*>(inserts.data()));
    std::wstring text = n ? std::wstring(buf, n) : L"(no text for " + std::to_wstring(id) + L")";
    ::FreeLibrary(module);
    return text;
}

TEST_F(Setup, RegistersTheEventLogSourceAndOnlyTheLatestInstallationsUninstallRemovesIt) {
    std::wstring first = Cwd() + L"\\pkg\\First Site\\VRNCreator";
    ASSERT_EQ(RunSetup(L"/S /D=" + first), 0u);
    std::wstring exe = first + L"\\VRNCreator.exe";
    EXPECT_EQ(EventSourceValue(L"EventMessageFile"), L"REG_EXPAND_SZ:" + exe);
    EXPECT_EQ(EventSourceValue(L"CategoryMessageFile"), L"REG_EXPAND_SZ:" + exe);
    EXPECT_EQ(EventSourceValue(L"CategoryCount"), L"REG_DWORD:4");
    EXPECT_EQ(EventSourceValue(L"TypesSupported"), L"REG_DWORD:7");
    // What Event Viewer reads there: the message itself, and the category's name.
    const wchar_t* message = L"VRNCreator runs without a log file : the data root cannot be made ( DataRoot=C:\\x )";
    EXPECT_EQ(EventText(exe, 100, {reinterpret_cast<DWORD_PTR>(message)}), message);
    EXPECT_EQ(EventText(exe, 1, {}), L"VRNCreator");

    // A second installation elsewhere takes the source over; uninstalling the first one
    // leaves it to the second.
    std::wstring second = Cwd() + L"\\pkg\\Second\\VRNCreator";
    ASSERT_EQ(RunSetup(L"/S /D=" + second), 0u);
    EXPECT_EQ(EventSourceValue(L"EventMessageFile"), L"REG_EXPAND_SZ:" + second + L"\\VRNCreator.exe");
    EXPECT_EQ(RunToEnd(first + L"\\Uninstall.exe", L"/S _?=" + first), 0u);
    EXPECT_FALSE(Exists(exe));
    EXPECT_EQ(EventSourceValue(L"EventMessageFile"), L"REG_EXPAND_SZ:" + second + L"\\VRNCreator.exe");
    EXPECT_EQ(RunToEnd(second + L"\\Uninstall.exe", L"/S _?=" + second), 0u);
    EXPECT_FALSE(EventSourceExists());

    // The zip's README gives the same entry to add by hand, and the command to remove it.
    std::string readme = ReadFile(Built(VRN_ZIP_README));
    std::vector<std::wstring> commands;
    for (size_t at = readme.find("  reg "); at != std::string::npos; at = readme.find("  reg ", at + 1)) {
        std::string line = readme.substr(at + 6, readme.find("\r\n", at) - at - 6);
        size_t folder = line.find("<folder>");
        if (folder != std::string::npos) line.replace(folder, 8, Narrow(first));
        commands.push_back(std::wstring(line.begin(), line.end()));
    }
    ASSERT_EQ(commands.size(), 5u) << readme;
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(RunToEnd(SystemFolder() + L"\\reg.exe", commands[i]), 0u);
    EXPECT_EQ(EventSourceValue(L"EventMessageFile"), L"REG_EXPAND_SZ:" + exe);
    EXPECT_EQ(EventSourceValue(L"CategoryMessageFile"), L"REG_EXPAND_SZ:" + exe);
    EXPECT_EQ(EventSourceValue(L"CategoryCount"), L"REG_DWORD:4");
    EXPECT_EQ(EventSourceValue(L"TypesSupported"), L"REG_DWORD:7");
    EXPECT_EQ(RunToEnd(SystemFolder() + L"\\reg.exe", commands[4]), 0u);
    EXPECT_FALSE(EventSourceExists());
}

// The judgement of the folders above the program folder, run alone on descriptors made from
// SDDL texts: the owners and rules that Wine cannot give a real folder.
TEST(SetupFolderJudgement, KeepsTheFoldersToAdministratorsSystemTrustedInstallerAndTheRunningAccount) {
    const std::string me = Narrow(RunningAccount());
    ASSERT_FALSE(me.empty());
    const std::string ti = "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
    const std::string other = "S-1-5-21-1-2-3-1001";
    // Kind 0 a folder above the program folder, 1 a drive's root, 2 the program folder (its
    // owner alone: its rules are replaced).
    struct Case {
        std::string kindAndSddl;
        std::string finding;
    } cases[] = {
        {"0 O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)", ""},
        // Program Files: TrustedInstaller's, creators own what they make below.
        {"0 O:" + ti + "D:P(A;CI;FA;;;" + ti + ")(A;OICI;0x1301bf;;;SY)(A;OICI;0x1301bf;;;BA)(A;OICI;0x1200a9;;;BU)"
         "(A;OICIIO;GA;;;CO)",
         ""},
        {"0 O:" + me + "D:(A;;FA;;;" + me + ")(A;;0x1200a9;;;WD)", ""},
        {"0 O:SYD:(A;;FA;;;SY)", ""},
        {"0 O:" + other + "D:(A;;FA;;;BA)", "Owner=" + other},
        // Others may add folders, and full control is theirs in what they make: neither
        // renames nor re-rules this folder. A deny entry takes nothing away to judge.
        {"0 O:BAD:(A;;0x1200af;;;AU)(A;OICIIO;FA;;;AU)(D;;FA;;;WD)", ""},
        {"0 O:BAD:(A;;0x10000;;;AU)", "Account=S-1-5-11 Rights=0x00010000"},
        {"0 O:BAD:(A;;0x40;;;BU)", "Account=S-1-5-32-545 Rights=0x00000040"},
        {"0 O:BAD:(A;;0x40000;;;BU)", "Account=S-1-5-32-545 Rights=0x00040000"},
        {"0 O:BAD:(A;;0x80000;;;BU)", "Account=S-1-5-32-545 Rights=0x00080000"},
        {"0 O:BAD:(A;;GA;;;WD)", "Account=S-1-1-0 Rights=0x10000000"},
        {"0 O:BAD:(A;;GW;;;WD)", ""},
        // Modify, inherited from a parent that hands it down.
        {"0 O:BAD:(A;ID;0x1301bf;;;AU)", "Account=S-1-5-11 Rights=0x001301BF"},
        {"0 O:BAD:(A;;FA;;;" + other + ")", "Account=" + other + " Rights=0x001F01FF"},
        {"0 O:BA", "NoAccessList"},
        // A drive's root cannot be renamed; what it holds can.
        {"1 O:SYD:(A;;0x10000;;;AU)", ""},
        {"1 O:SYD:(A;;0x40;;;AU)", "Account=S-1-5-11 Rights=0x00000040"},
        {"2 O:BAD:(A;;FA;;;WD)", ""},
        {"2 O:" + other + "D:(A;;FA;;;BA)", "Owner=" + other},
    };
    std::string input, expected;
    for (auto& c : cases) {
        input += c.kindAndSddl + "\r\n";
        expected += c.kindAndSddl + " -> " + c.finding + "\n";
    }
    std::wstring in = Cwd() + L"\\judge-cases.txt", out = Cwd() + L"\\judge-findings.txt";
    WriteFile(in, input);
    ::DeleteFileW(out.c_str());
    ASSERT_EQ(RunToEnd(Built(VRN_FOLDER_JUDGE), L"/IN=" + in + L" /OUT=" + out), 0u);
    std::string findings = ReadFile(out), actual;
    size_t at = 0;
    for (auto& c : cases) {
        size_t end = findings.find("\r\n", at);
        actual += c.kindAndSddl + " -> " + (end == std::string::npos ? "(none)" : findings.substr(at, end - at)) + "\n";
        at = end == std::string::npos ? findings.size() : end + 2;
    }
    EXPECT_EQ(actual, expected);
    ::DeleteFileW(in.c_str());
    ::DeleteFileW(out.c_str());
}

}  // namespace
