// Start-up whose windows cannot be made: the real program with one dialog template taken
// out of its resources (a broken build). It must log why, end with exit code 0 and leave
// no process behind, so that the next start is not refused as "already running".
#include <gtest/gtest.h>

#include <string>

#include "Staging.h"
#include "res/resource.h"

using e2e::LogWatch;
using e2e::StagedProgram;

namespace {

const wchar_t kFrameTitle[] = L"Correction Value Creation";
const wchar_t kDirect[] = L"/SN=1234 /LANG=ENGLISH /M=0 /LV=0 /TYPE=ABC /PRT=0";

// Takes dialog template `id` out of `exe` by giving its resource directory entry a free
// neighbouring number (the entries stay sorted), as a build that lost the template would
// be. False when the template is not found.
bool RemoveTemplate(const std::wstring& exe, UINT id) {
    std::string image = e2e::ReadFile(exe);
    if (image.size() < sizeof(IMAGE_DOS_HEADER)) return false;
    char* base = &image[0];
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    DWORD rva = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_RESOURCE].VirtualAddress;
    IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
    DWORD rsrc = 0;
    for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section)
        if (rva >= section->VirtualAddress && rva < section->VirtualAddress + section->Misc.VirtualSize)
            rsrc = section->PointerToRawData + (rva - section->VirtualAddress);
    if (!rsrc) return false;
    auto entries = [&](DWORD offset, IMAGE_RESOURCE_DIRECTORY_ENTRY** first) {
        auto* dir = reinterpret_cast<IMAGE_RESOURCE_DIRECTORY*>(base + rsrc + offset);
        *first = reinterpret_cast<IMAGE_RESOURCE_DIRECTORY_ENTRY*>(dir + 1);
        return dir->NumberOfNamedEntries + dir->NumberOfIdEntries;
    };
    IMAGE_RESOURCE_DIRECTORY_ENTRY* types = nullptr;
    int n = entries(0, &types);
    for (int t = 0; t < n; ++t) {
        if (types[t].NameIsString || types[t].Id != 5 /* RT_DIALOG */) continue;
        IMAGE_RESOURCE_DIRECTORY_ENTRY* names = nullptr;
        int m = entries(types[t].OffsetToDirectory, &names);
        for (int i = 0; i < m; ++i) {
            if (names[i].NameIsString || names[i].Id != id) continue;
            bool lowerTaken = i > 0 && !names[i - 1].NameIsString && names[i - 1].Id == id - 1;
            names[i].Id = static_cast<WORD>(lowerTaken ? id + 1 : id - 1);
            e2e::WriteFile(exe, image);
            return true;
        }
    }
    return false;
}

bool HasTemplate(const std::wstring& exe, UINT id) {
    HMODULE image = ::LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!image) return false;
    bool found = ::FindResourceW(image, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(5)) != nullptr;
    ::FreeLibrary(image);
    return found;
}

std::string Tagged(const char* tag, const std::string& text) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "[%-30s] ", tag);
    return buf + text;
}

}  // namespace

TEST(StartupWindows, AWindowThatCannotBeMadeEndsTheStartWithALogLineAndNoProcessLeft) {
    struct Case {
        UINT missing;
        const wchar_t* args;
        std::vector<std::string> lines;
    } cases[] = {
        {IDD_MAIN_FRAME, kDirect, {Tagged("InitInstance", "FAILED : Create Main Dialog : LastError=")}},
        {IDD_SELECT_PAGE, kDirect,
         {Tagged("CVRNBaseDlg::OnInitDialog", "@@@ ERROR : Failed to create child dialog ( TemplateId=129 LastError="),
          Tagged("InitInstance", "FAILED : Create Child Dialogs : LastError=")}},
        {IDD_CREATOR_PAGE, kDirect,
         {Tagged("CVRNBaseDlg::OnInitDialog", "@@@ ERROR : Failed to create child dialog ( TemplateId=102 LastError="),
          Tagged("InitInstance", "FAILED : Create Child Dialogs : LastError=")}},
        {IDD_TITLE_BAR, L"/SN=1234 /LANG=ENGLISH /M=2 /LV=0 /TYPE=ABC /PRT=0",
         {Tagged("InitInstance", "FAILED : Create Title Bar : LastError=")}},
        {IDD_INPUT_MACHINE, L"", {Tagged("InitInstance", "FAILED : Create Input Dialog : LastError=")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        StagedProgram s("broken");
        ASSERT_TRUE(RemoveTemplate(s.Exe(), c.missing));
        ASSERT_FALSE(HasTemplate(s.Exe(), c.missing));
        char drive = c.args == std::wstring(L"/SN=1234 /LANG=ENGLISH /M=2 /LV=0 /TYPE=ABC /PRT=0") ? 'D' : 'C';
        LogWatch log(drive);
        // Twice: a start that failed holds no instance lock, so the next one fails the same way.
        for (int start = 0; start < 2; ++start) {
            ui::Program p = s.Start(c.args);
            DWORD code = 77;
            ASSERT_TRUE(p.WaitExit(&code)) << "the failed start left its process running";
            EXPECT_EQ(code, 0u);
            EXPECT_TRUE(s.BatchRan());
            ::DeleteFileW(s.Path(L"batch-ran.txt").c_str());
        }
        std::string text = log.NewText();
        size_t at = 0;
        for (int start = 0; start < 2; ++start) {
            for (const std::string& line : c.lines) {
                at = text.find(line, at);
                ASSERT_NE(at, std::string::npos) << line << "\n" << text;
            }
            at = text.find(Tagged("ExitInstance", "**********  End  VRN Creator : Ret=0 **********"), at);
            ASSERT_NE(at, std::string::npos) << text;
        }
    }
    // And a sound program starts normally afterwards.
    StagedProgram good("after-broken");
    ui::Program p = good.Start(kDirect);
    HWND frame = e2e::WaitFrame(p.Pid(), kFrameTitle);
    ASSERT_TRUE(frame);
    ::PostMessageW(frame, WM_CLOSE, 0, 0);
    DWORD code = 77;
    EXPECT_TRUE(p.WaitExit(&code));
    EXPECT_EQ(code, 0u);
}
