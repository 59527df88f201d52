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

BOOL CALLBACK FirstLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD lang, LONG_PTR out) {
    *reinterpret_cast<WORD*>(out) = lang;
    return FALSE;
}

// Removes dialog template `id` from `exe`; false when the template or the update fails.
bool RemoveTemplate(const std::wstring& exe, UINT id) {
    WORD lang = 0xFFFF;
    HMODULE image = ::LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!image) return false;
    ::EnumResourceLanguagesW(image, MAKEINTRESOURCEW(5) /* RT_DIALOG */, MAKEINTRESOURCEW(id), FirstLanguage,
                             reinterpret_cast<LONG_PTR>(&lang));
    ::FreeLibrary(image);
    if (lang == 0xFFFF) return false;
    HANDLE update = ::BeginUpdateResourceW(exe.c_str(), FALSE);
    if (!update) return false;
    if (!::UpdateResourceW(update, MAKEINTRESOURCEW(5), MAKEINTRESOURCEW(id), lang, nullptr, 0)) {
        ::EndUpdateResourceW(update, TRUE);
        return false;
    }
    return ::EndUpdateResourceW(update, FALSE) != FALSE;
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
