// Page switches and message boxes leave no GDI or USER object behind: the real main
// frame with both pages switches pages and shows the program's own message box many
// times, and the process's object counts must not grow. The pages read the lists of the
// sample configuration from a configuration in memory (page_fakes.h).
#include <gtest/gtest.h>

#include <string>

#include "app/VRNCreatorApp.h"
#include "folders/ProgramFolder.h"
#include "framework/Raii.h"
#include "page_fakes.h"
#include "res/resource.h"
#include "ui/MainFrame.h"
#include "ui/MessageBox.h"
#include "ui/TitleBar.h"
#include "unit/ui_support.h"

namespace {

using uitest::Pump;

struct GuiCounts {
    DWORD gdi = 0;
    DWORD user = 0;
    const char* source = "";
};

// Handle indexes that a handle table may use (the low word of a handle).
constexpr unsigned kHandleIndexes = 0x10000;

// Windows of this process: the desktop's top-level windows and the message-only ones
// that belong to it, each with all its descendants.
struct WindowTally {
    DWORD pid;
    DWORD count;
};

BOOL CALLBACK CountDescendant(HWND, LPARAM tally) {
    ++reinterpret_cast<WindowTally*>(tally)->count;
    return TRUE;
}

BOOL CALLBACK CountTopLevel(HWND hwnd, LPARAM tally) {
    auto* t = reinterpret_cast<WindowTally*>(tally);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hwnd, &pid);
    if (pid == t->pid) {
        ++t->count;
        ::EnumChildWindows(hwnd, &CountDescendant, tally);
    }
    return TRUE;
}

DWORD CountWindows() {
    WindowTally tally{::GetCurrentProcessId(), 0};
    ::EnumWindows(&CountTopLevel, reinterpret_cast<LPARAM>(&tally));
    for (HWND h = nullptr; (h = ::FindWindowExW(HWND_MESSAGE, h, nullptr, nullptr)) != nullptr;)
        CountTopLevel(h, reinterpret_cast<LPARAM>(&tally));
    return tally.count;
}

// Wine's GetGuiResources counts nothing (it returns 0 and ERROR_CALL_NOT_IMPLEMENTED).
// Its handle tables accept a handle's index alone, though, so every live GDI object of the
// process is found by asking GetObjectType for each index, and every menu, icon and cursor
// by IsMenu and by drawing it into a scratch context; windows are counted by walking them.
// On Windows the index alone finds nothing; there GetGuiResources counts.
GuiCounts CountByHandleIndex() {
    GuiCounts c;
    c.source = "handle indexes and the window tree";
    for (unsigned i = 1; i < kHandleIndexes; ++i)
        if (::GetObjectType(reinterpret_cast<HGDIOBJ>(static_cast<ULONG_PTR>(i)))) ++c.gdi;

    // The scratch context counts once, before and after alike.
    fw::MemoryDC scratch;
    scratch.Create(nullptr);
    c.user = CountWindows();
    for (unsigned i = 1; i < kHandleIndexes; ++i) {
        void* h = reinterpret_cast<void*>(static_cast<ULONG_PTR>(i));
        if (::IsMenu(static_cast<HMENU>(h)) ||
            ::DrawIconEx(scratch, 0, 0, static_cast<HICON>(h), 1, 1, 0, nullptr, DI_NORMAL))
            ++c.user;
    }
    return c;
}

// Counted once every window has painted what it was asked to: an update region or a
// cached device context that is waiting for its paint is no leak.
GuiCounts CountGuiObjects() {
    for (int i = 0; i < 4; ++i) Pump();
    GuiCounts c;
    c.gdi = ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS);
    c.user = ::GetGuiResources(::GetCurrentProcess(), GR_USEROBJECTS);
    c.source = "GetGuiResources";
    if (c.gdi == 0 && c.user == 0) c = CountByHandleIndex();
    return c;
}

class GuiResources : public ::testing::TestWithParam<RunMode> {
protected:
    static void SetUpTestSuite() { uitest::StartTestLog("ui_resource_tests.log"); }
    static void TearDownTestSuite() { uitest::StopTestLog(); }
    void SetUp() override {
        AddSampleLists(fakes.config);
        fakes.values.m_nMode = GetParam();
        fakes.values.m_nLevel = LEVEL_NORMAL;
        fakes.values.m_nSerialNo = 12345678;
        fakes.values.m_nPrtKey = PRT_KEY_T1;
        fakes.values.m_bInteractive = TRUE;
    }

    PageFakes fakes;
};

}  // namespace

TEST_P(GuiResources, PageSwitchesAndMessageBoxesLeaveNoObjectBehind) {
    CVRNBaseDlg frame(nullptr, fakes.Frame(MakeProgramPage));
    ASSERT_TRUE(frame.Create(IDD_MAIN_FRAME, nullptr));
    ASSERT_TRUE(frame.HasPages());
    frame.CenterWindow();
    ASSERT_TRUE(frame.SetupTitleBar());
    ASSERT_EQ(frame.m_pTitleBar != nullptr, GetParam() == MODE_2);
    frame.ShowWindow(SW_SHOW);

    // A page switch, with the language changing now and then (a new font face each
    // time), and one message box shown and ended by its time-out.
    auto round = [&](int i) {
        SetRunLang(fakes.values, i % 4 < 2 ? "ENGLISH" : "JAPANESE");
        frame.ChangeChildDlg(i % 2 ? DLG_CREATION : DLG_SETTINGS);
        ::UpdateWindow(frame.m_hWnd);
        if (frame.m_pTitleBar) ::UpdateWindow(frame.m_pTitleBar->m_hWnd);
        Pump();
        CDlgMsgBox box(fakes.texts, L"Leak check\nsecond line",
                       i % 2 ? MSGBOX_ICON_EXCLAMATION : MSGBOX_ICON_INFORMATION, MSGBOX_OK, 1, nullptr);
        EXPECT_EQ(box.DoModal(), MSGBOX_RESULT_FIRST);
        Pump();
    };
    // Warm-up: whatever the system makes once and keeps (cached device contexts and
    // fonts, class data, the shared icons) is not counted. Under Wine its caches are
    // still growing by a few objects after four rounds; after ten they stay put.
    for (int i = 0; i < 10; ++i) round(i);

    const GuiCounts before = CountGuiObjects();
    // Without real counts this test would pass for nothing.
    ASSERT_GT(before.gdi, 0u) << "no GDI objects counted (" << before.source << ")";
    ASSERT_GT(before.user, 0u) << "no USER objects counted (" << before.source << ")";
    for (int i = 0; i < 50; ++i) round(i);
    const GuiCounts after = CountGuiObjects();

    EXPECT_LE(after.gdi, before.gdi) << "GDI objects, counted by " << after.source;
    EXPECT_LE(after.user, before.user) << "USER objects, counted by " << after.source;
    std::printf("mode %d: GDI %lu -> %lu, USER %lu -> %lu (%s)\n", GetParam(), before.gdi, after.gdi, before.user,
                after.user, after.source);

    frame.SendMessage(WM_CLOSE);
    Pump();
}

// Mode 2 adds the title bar, which builds its title font at every paint.
INSTANTIATE_TEST_SUITE_P(Modes, GuiResources, ::testing::Values(MODE_NORMAL, MODE_2));
