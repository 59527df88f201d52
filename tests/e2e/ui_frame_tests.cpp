// The main frame of the real program: its title in the language of the command line,
// the log line of the page switch, the caption that never closes it, and in mode 2 the
// title bar over the caption. Built twice: in an English and in a Japanese locale.
#include <gtest/gtest.h>

#include <algorithm>

#include "Staging.h"

using e2e::CloseFrame;
using e2e::LogWatch;
using e2e::StagedProgram;

namespace {

bool Japanese() { return (::GetUserDefaultLCID() & 0xFF) == 0x11; }

const wchar_t kSettingsEn[] = L"Correction Value Creation: Settings";
const wchar_t kSettingsJa[] = L"補正値作成：設定";

std::wstring Args(const wchar_t* lang, int mode, int level) {
    return L"/SN=1234 /LANG=" + std::wstring(lang) + L" /M=" + std::to_wstring(mode) + L" /LV=" +
           std::to_wstring(level) + L" /TYPE=ABC /PRT=0";
}

std::string Ansi(const std::wstring& text) {
    int n = ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

RECT WindowRect(HWND h) {
    RECT rc;
    ::GetWindowRect(h, &rc);
    return rc;
}

// The title bar: another visible top-level dialog of the program, owned by the frame.
HWND WaitBar(DWORD pid, HWND frame) {
    HWND found = nullptr;
    ui::WaitUntil([&] {
        for (HWND h : ui::TopWindows(pid)) {
            if (h != frame && ::GetWindow(h, GW_OWNER) == frame && ui::ClassOf(h) == L"#32770") found = h;
        }
        return found != nullptr;
    });
    return found;
}

// Posts a system command that leaves a visible trace and waits for it, then undoes it:
// everything posted to the frame before, and whatever handling that posted in turn, has
// been handled by then. (Maximising is neither refused nor offered by the frame's caption.)
bool Settle(HWND frame) {
    ::PostMessageW(frame, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    if (!ui::WaitUntil([&] { return ::IsZoomed(frame) != FALSE; }, 5000)) return false;
    ::PostMessageW(frame, WM_SYSCOMMAND, SC_RESTORE, 0);
    return ui::WaitUntil([&] { return !::IsZoomed(frame); }, 5000);
}

}  // namespace

TEST(MainFrame, TitleNamesThePageInTheLanguageWithTheLevelMark) {
    // Both languages in either locale: the title reaches the window as UTF-16.
    struct Case { const wchar_t* lang; const wchar_t* text; int level; const wchar_t* mark; } cases[] = {
        {L"ENGLISH", kSettingsEn, 0, L""},
        {L"JAPANESE", kSettingsJa, 4, L"[SP] ***"},
        {L"japanese", kSettingsJa, 2, L"[SP]"},
    };
    for (const Case& c : cases) {
        StagedProgram s("title");
        LogWatch log;
        ui::Program p = s.Start(Args(c.lang, 0, c.level));
        const std::wstring title = std::wstring(c.text) + L" [ M5592 ] " + c.mark;
        HWND frame = e2e::WaitFrame(p.Pid(), title);
        ASSERT_TRUE(frame) << "no frame titled " << Ansi(title);
        EXPECT_EQ(ui::Text(frame), title);
        EXPECT_TRUE(::GetWindowLongW(frame, GWL_STYLE) & WS_SYSMENU);
        EXPECT_EQ(CloseFrame(p, frame), 0u);
        // The log holds the title in the system's code page; a Japanese title needs one that has it.
        if (c.text == kSettingsEn || Japanese()) {
            std::string line = "[ChangeChildDlg                ]   ::: Dialog Changed => DlgId=0 Title=" + Ansi(title) + " :::";
            EXPECT_NE(log.NewText().find(line), std::string::npos) << log.NewText();
        }
    }
}

TEST(MainFrame, CaptionAndAltF4NeverCloseIt) {
    StagedProgram s("noclose");
    ui::Program p = s.Start(Args(Japanese() ? L"JAPANESE" : L"ENGLISH", 0, 0));
    HWND frame = e2e::WaitFrame(p.Pid(), Japanese() ? kSettingsJa : kSettingsEn);
    ASSERT_TRUE(frame);
    ui::SysKey(frame, VK_F4);
    ::PostMessageW(frame, WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_TRUE(Settle(frame));
    EXPECT_TRUE(p.Running());
    EXPECT_TRUE(::IsWindowVisible(frame));
    // Mode 0 keeps the minimise box.
    ::PostMessageW(frame, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(ui::WaitUntil([&] { return ::IsIconic(frame) != FALSE; }));
    ::PostMessageW(frame, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_TRUE(ui::WaitUntil([&] { return !::IsIconic(frame); }));
    EXPECT_EQ(CloseFrame(p, frame), 0u);
}

TEST(MainFrame, ModeTwoLaysTheTitleBarOverTheCaption) {
    StagedProgram s("mode2");
    LogWatch log('D');
    ui::Program p = s.Start(Args(Japanese() ? L"JAPANESE" : L"ENGLISH", 2, 0));
    const std::wstring title = std::wstring(Japanese() ? kSettingsJa : kSettingsEn) + L" [ M5592 ] ";
    HWND frame = e2e::WaitFrame(p.Pid(), title);
    ASSERT_TRUE(frame);
    HWND bar = WaitBar(p.Pid(), frame);
    ASSERT_TRUE(bar);
    EXPECT_EQ(ui::Text(bar), L"");  // the frame alone carries the title text
    EXPECT_FALSE(::IsWindowEnabled(bar));
    RECT f = WindowRect(frame), b = WindowRect(bar);
    EXPECT_EQ(b.left, f.left);
    EXPECT_EQ(b.top, f.top);
    EXPECT_EQ(b.right - b.left, std::min<LONG>(f.right - f.left, 796));
    EXPECT_EQ(b.bottom - b.top, 38);
    EXPECT_FALSE(::GetWindowLongW(frame, GWL_STYLE) & WS_SYSMENU);
    // Neither minimised nor closed from the caption; a move command starts no move.
    ::PostMessageW(frame, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ::PostMessageW(frame, WM_SYSCOMMAND, SC_CLOSE, 0);
    ui::SysKey(frame, VK_F4);
    ::PostMessageW(frame, WM_KEYDOWN, VK_ESCAPE, 0);  // ends a move loop that should not start
    ::PostMessageW(frame, WM_SYSCOMMAND, SC_MOVE, 0);
    ::PostMessageW(frame, WM_KEYDOWN, VK_ESCAPE, 0);
    ASSERT_TRUE(Settle(frame));
    EXPECT_FALSE(::IsIconic(frame));
    EXPECT_TRUE(p.Running());
    EXPECT_TRUE(::IsWindowVisible(frame));
    EXPECT_EQ(CloseFrame(p, frame), 0u);
    std::string line = "[ChangeChildDlg                ]   ::: Dialog Changed => DlgId=0 Title=" + Ansi(title) + " :::";
    EXPECT_NE(log.NewText().find(line), std::string::npos) << log.NewText();
}
