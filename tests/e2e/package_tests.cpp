// The setup program under Wine: a silent installation into a given folder and into the
// default one, what the installed folder holds (never a PVLX.dll), the program running
// from there, the refusal while it runs, an upgrade over a site's changed files, the
// simulator's demo component, the program folder's own access list, and an uninstallation
// that leaves nothing of the program but the site's changed configuration.
#include <gtest/gtest.h>

#include <shlobj.h>
#include <shellapi.h>

#include <algorithm>

#include "Staging.h"
#include "support/Files.h"

using e2e::Exists;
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

// Whatever an earlier, failed run may have left.
void RemoveInstallations() {
    ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, kUninstallKey);
    RemoveTree(DefaultFolder());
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
        RemoveInstallations();
        ::CreateDirectoryW((Cwd() + L"\\pkg").c_str(), nullptr);
    }
    void TearDown() override { RemoveInstallations(); }
};

TEST_F(Setup, SilentInstallRunsTheProgramAndItsUninstallLeavesNothingBehind) {
    // Blanks in the folder: /D= takes the rest of the command line, unquoted.
    std::wstring dir = Cwd() + L"\\pkg\\Service Tools\\VRN Creator";
    ASSERT_EQ(RunSetup(L"/S /D=" + dir), 0u);

    // The program and the sample configuration; no scanner library, no simulator.
    std::vector<std::wstring> expected = {L"CHANGES.md",    L"README.txt",     L"Settings\\",      L"Setup.log",
                                          L"Uninstall.dat", L"Uninstall.exe",  L"VRNCreator.exe", L"VRNCreator.ini",
                                          L"del_debug2.bat"};
    std::vector<std::wstring> settings = Tree(Config(L"Settings"));
    ASSERT_FALSE(settings.empty());
    for (auto& f : settings) expected.push_back(L"Settings\\" + f);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Listing(Tree(dir)), Listing(expected));
    EXPECT_FALSE(Exists(dir + L"\\PVLX.dll"));
    EXPECT_TRUE(SameBytes(dir + L"\\VRNCreator.exe", Built(VRN_PROGRAM_EXE)));
    for (auto& f : std::vector<std::wstring>{L"VRNCreator.ini", L"del_debug2.bat"})
        EXPECT_EQ(ReadFile(dir + L"\\" + f), ReadFile(Config(f))) << Narrow(f);
    for (auto& f : settings) {
        if (f.back() == L'\\') continue;
        EXPECT_EQ(ReadFile(dir + L"\\Settings\\" + f), ReadFile(Config(L"Settings\\" + f))) << Narrow(f);
    }

    // The folder's own access list was asked for (Wine keeps none to read back).
    EXPECT_NE(ReadFile(dir + L"\\Setup.log")
                  .find("Access list of " + Narrow(dir) +
                        " set by icacls (administrators and SYSTEM full control, users read and execute, not "
                        "inherited): exit code 0\r\n"),
              std::string::npos)
        << ReadFile(dir + L"\\Setup.log");

    // Registered for Add/Remove Programs, with a Start menu shortcut.
    EXPECT_EQ(UninstallValue(L"InstallLocation"), dir);
    EXPECT_EQ(UninstallValue(L"UninstallString"), L"\"" + dir + L"\\Uninstall.exe\"");
    EXPECT_EQ(UninstallValue(L"DisplayVersion"), L"10.1.0.0");
    EXPECT_EQ(UninstallValue(L"DisplayName"), std::wstring(L"VRNCreator (") + kBits + L")");
    EXPECT_TRUE(Exists(Shortcut()));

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
        EXPECT_EQ(RunToEnd(dir + L"\\Uninstall.exe", L"/S _?=" + dir), kRefused);
        EXPECT_TRUE(Exists(dir + L"\\VRNCreator.exe"));
        EXPECT_TRUE(UninstallEntryExists());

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

}  // namespace
