// The creation page in its real window, inside the test process, with an in-process
// scanner library (creation_fakes.h): what set-up shows for each start, which controls
// EnableOperation touches, the status line as the control shows it from a fresh page on,
// and the pause between phases that keeps the windows painted and everything else queued.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "creation/CreatorDlg.h"
#include "creation/PhasePause.h"
#include "creation_fakes.h"
#include "folders/DataRoot.h"
#include "page_fakes.h"
#include "res/resource.h"

namespace {

// A plain pop-up standing in for the main frame.
struct Owner : fw::Wnd {
    Owner() {
        m_hWnd = ::CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP | WS_VISIBLE, 100, 100, 600, 300, nullptr,
                                   nullptr, nullptr, nullptr);
    }
    ~Owner() override { ::DestroyWindow(m_hWnd); }
};

// A scanner library that cannot be loaded, as none lies beside the test program.
std::unique_ptr<IScannerLib> NoLibrary() {
    std::unique_ptr<FakeScanner> lib(new FakeScanner());
    lib->load = ScannerLoad();
    return std::unique_ptr<IScannerLib>(std::move(lib));
}

// The run's values of one start, as the numbers of the command line.
struct Start {
    int serialNo = 12345678, prtKey = 0, mode = 0, level = 0;
    const char* lang = "ENGLISH";
};

class Page : public ::testing::Test {
protected:
    Owner owner;
    PageFakes fakes;
    CVRNCreatorDlg page{&owner, fakes.Context(), NoLibrary()};

    void SetUp() override {
        Apply(Start());
        ASSERT_TRUE(page.Create(IDD_CREATOR_PAGE, &owner));
    }

    void Apply(const Start& s) {
        fakes.values.m_nSerialNo = s.serialNo;
        fakes.values.m_nPrtKey = static_cast<PrtKey>(s.prtKey);
        fakes.values.m_nMode = static_cast<RunMode>(s.mode);
        fakes.values.m_nLevel = static_cast<RunLevel>(s.level);
        SetRunLang(fakes.values, s.lang);
    }
    std::wstring Text(int id) const { return page.GetItemText(id); }
    bool Enabled(int id) const { return page.IsItemEnabled(id); }
    bool Visible(int id) const { return page.IsItemVisible(id); }
};

}  // namespace

// A fresh page's indicator starts from its beginning, whichever test ran before.
TEST_F(Page, StatusLineShowsTheIndicatorFromTheProgramsStartAndCarriesTheFolder) {
    page.m_strFolder = "C:\\Tables";
    page.UpdateStatusDisplay(6, 0);
    EXPECT_EQ(Text(IDC_CRE_STATUS), L"[ I  ] Recognizing ID. . . 0 %");
    EXPECT_EQ(Text(IDC_CRE_FOLDER), L"C:\\Tables");
    page.UpdateStatusDisplay(6, 40);
    EXPECT_EQ(Text(IDC_CRE_STATUS), L"[  I ] Recognizing ID. . . 40 %");
    page.UpdateStatusDisplay(0, 100);
    EXPECT_EQ(Text(IDC_CRE_STATUS), L"Stand-by");
    page.UpdateStatusDisplay(4, 45);
    EXPECT_EQ(Text(IDC_CRE_STATUS), L"[   I] Creating linearscale data. . . 45 %");
    page.UpdateStatusDisplay(8, 45);
    EXPECT_EQ(Text(IDC_CRE_STATUS), L"");
    EXPECT_EQ(page.m_strStatus, L"");
}

namespace {

// The value changes the accessibility layer reports for this process's windows, with
// the window's text when the event came (a screen reader listening from outside).
std::vector<std::pair<HWND, std::wstring>> g_valueChanges;
void CALLBACK OnValueChange(HWINEVENTHOOK, DWORD, HWND hwnd, LONG object, LONG child, DWORD, DWORD) {
    if (object != OBJID_CLIENT || child != CHILDID_SELF) return;
    wchar_t text[256] = {};
    ::GetWindowTextW(hwnd, text, 256);
    g_valueChanges.emplace_back(hwnd, text);
}

// Lets the events raised so far arrive: they come as messages of this thread.
void PumpEvents() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
}

}  // namespace

TEST_F(Page, TheStatusFieldReportsANewTextOrProgressNotEachMoveOfTheIndicator) {
    g_valueChanges.clear();
    HWINEVENTHOOK hook = ::SetWinEventHook(EVENT_OBJECT_VALUECHANGE, EVENT_OBJECT_VALUECHANGE, nullptr, OnValueChange,
                                           ::GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    ASSERT_TRUE(hook);
    const struct { int status, progress; } ticks[] = {{0, 0}, {6, 0}, {6, 0}, {6, 30}, {6, 30}, {0, 100}, {3, 100},
                                                      {1, 5}, {1, 5}, {1, 5}};
    for (const auto& t : ticks) {
        page.UpdateStatusDisplay(t.status, t.progress);
        PumpEvents();
    }
    ::UnhookWinEvent(hook);
    const HWND status = page.GetDlgItem(IDC_CRE_STATUS);
    EXPECT_EQ(g_valueChanges, (std::vector<std::pair<HWND, std::wstring>>{
                                  {status, L"Stand-by"},
                                  {status, L"[ I  ] Recognizing ID. . . 0 %"},
                                  {status, L"[   I] Recognizing ID. . . 30 %"},
                                  {status, L"Stand-by"},
                                  {status, L"[ I  ] Scanning pattern. . . 5 %"},
                              }));
}

TEST_F(Page, SetUpShowsSerialNumberPrintModeFolderAndLabelsOfEachStart) {
    struct Case {
        Start start;
        const wchar_t* serial;
        const wchar_t* prtMode;
        bool prtRow;
        bool fixedFolder;
        const wchar_t* create;
        const wchar_t* status;
    } cases[] = {
        {{1234, 0, 0, 0, "ENGLISH"}, L"00001234", L"T1", true, false, L"Create", L"Stand-by"},
        {{12345678, 2, 0, 4, "ENGLISH"}, L"12345678", L"T3", true, false, L"Create", L"Stand-by"},
        {{12345678, 1, 2, 0, "ENGLISH"}, L"12345678", L"T2", false, false, L"Create", L"Stand-by"},
        {{7, 0, 0, 3, "JAPANESE"}, L"00000007", L"T1", true, true, L"補正値作成", L"スタンバイ"},
        {{7, 0, 2, 3, "ENGLISH"}, L"00000007", L"T1", false, true, L"Create", L"Stand-by"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start.serialNo << " mode " << c.start.mode << " level " << c.start.level);
        Owner owner;
        CVRNCreatorDlg page(&owner, fakes.Context(), NoLibrary());
        ASSERT_TRUE(page.Create(IDD_CREATOR_PAGE, &owner));
        Apply(c.start);
        page.InitialDspSetup();
        EXPECT_EQ(page.GetItemText(IDC_CRE_SERIALNO), c.serial);
        EXPECT_EQ(page.GetItemText(IDC_CRE_PRTMODE), c.prtMode);
        EXPECT_EQ(page.IsItemVisible(IDC_CRE_PRTMODE), c.prtRow);
        EXPECT_EQ(page.IsItemVisible(IDC_CRE_LBL_PRTMODE), c.prtRow);
        EXPECT_EQ(page.IsItemEnabled(IDC_CRE_FOLDER), !c.fixedFolder);
        EXPECT_EQ(page.IsItemEnabled(IDC_CRE_BROWSE), !c.fixedFolder);
        if (c.fixedFolder) {
            std::string temp = GetTempFolder(c.start.mode == 2 ? 'D' : 'C');
            EXPECT_FALSE(temp.empty());
            EXPECT_EQ(page.GetItemTextA(IDC_CRE_FOLDER), temp);
        } else {
            EXPECT_FALSE(page.GetItemText(IDC_CRE_FOLDER).empty());
        }
        EXPECT_EQ(page.GetItemText(IDC_CRE_CREATE), c.create);
        EXPECT_EQ(page.GetItemText(IDC_CRE_STATUS), c.status);
    }
}

TEST_F(Page, SetUpReplacesEveryTemplateCaption) {
    Apply(Start());
    page.InitialDspSetup();
    EXPECT_EQ(Text(IDC_CRE_LBL_SERIALNO), L"Serial Number");
    EXPECT_EQ(Text(IDC_CRE_LBL_FOLDER), L"Destination Folder");
    // The library cannot be loaded: the label says so.
    EXPECT_EQ(Text(IDC_CRE_LBL_STATUS), L"Status  [NO SCANNER LIBRARY]");
    EXPECT_EQ(Text(IDC_CRE_BROWSE), L"Browse");
    EXPECT_EQ(Text(IDC_CRE_CREATE), L"Create");
    EXPECT_EQ(Text(IDC_CRE_QUIT), L"Quit");
    EXPECT_EQ(Text(IDC_CRE_LBL_PRTMODE), L"Print Mode");
}

TEST_F(Page, EnableOperationLeavesTheFixedFolderOfLevel3Disabled) {
    for (int level : {0, 3}) {
        SCOPED_TRACE(level);
        Start s;
        s.level = level;
        Apply(s);
        page.InitialDspSetup();
        for (BOOL enable : {FALSE, TRUE, FALSE, TRUE}) {
            page.EnableOperation(enable);
            EXPECT_EQ(Enabled(IDC_CRE_CREATE), enable != FALSE);
            EXPECT_TRUE(Enabled(IDC_CRE_QUIT));  // usable during a run: it asks before stopping it
            EXPECT_EQ(Enabled(IDC_CRE_FOLDER), level != 3 && enable);
            EXPECT_EQ(Enabled(IDC_CRE_BROWSE), level != 3 && enable);
        }
    }
}

namespace {

// Counts what reaches a plain window.
struct Counts {
    int paints = 0, commands = 0, clicks = 0, timers = 0, closes = 0, sessionEnds = 0;
} g_counts;

LRESULT CALLBACK CountingProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_PAINT: {
        ++g_counts.paints;
        PAINTSTRUCT ps;
        ::BeginPaint(hwnd, &ps);
        ::EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_COMMAND: ++g_counts.commands; return 0;
    case WM_LBUTTONDOWN: ++g_counts.clicks; return 0;
    case WM_TIMER: ++g_counts.timers; return 0;
    case WM_CLOSE: ++g_counts.closes; return ::DefWindowProcW(hwnd, msg, wp, lp);  // destroys it
    case WM_ENDSESSION: ++g_counts.sessionEnds; return 0;
    default: return ::DefWindowProcW(hwnd, msg, wp, lp);
    }
}

}  // namespace

namespace {

// A window that counts what reaches it, shown and painted.
HWND CountingWindow(HWND parent = nullptr) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = CountingProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"VrnPauseProbe";
    ::RegisterClassW(&wc);
    HWND hwnd = ::CreateWindowExW(0, wc.lpszClassName, L"probe", (parent ? WS_CHILD : WS_POPUP) | WS_VISIBLE, 50, 50,
                                  200, 100, parent, nullptr, wc.hInstance, nullptr);
    ::UpdateWindow(hwnd);
    return hwnd;
}

}  // namespace

TEST(PhasePause, RepaintsTheWindowsButLeavesInputTimerTicksAndCommandsForAfterIt) {
    HWND hwnd = CountingWindow();
    ASSERT_TRUE(hwnd);
    g_counts = Counts();

    // What arrives while a run is between two phases: a window to repaint, a click, a
    // command, timer ticks.
    ::InvalidateRect(hwnd, nullptr, TRUE);
    ::PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    ::PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(1003, BN_CLICKED), 0);
    ::SetTimer(hwnd, 7, 10, nullptr);
    PaintOnlyPause(300);
    EXPECT_GE(g_counts.paints, 1);
    EXPECT_EQ(g_counts.clicks, 0);
    EXPECT_EQ(g_counts.commands, 0);
    EXPECT_EQ(g_counts.timers, 0);

    // After the pause everything is handled, in the ordinary way.
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
    EXPECT_EQ(g_counts.clicks, 1);
    EXPECT_EQ(g_counts.commands, 1);
    EXPECT_GE(g_counts.timers, 1);
    ::KillTimer(hwnd, 7);
    ::DestroyWindow(hwnd);
}

// What closes the program, posted to the frame or the page (taskkill without /F, a
// script), is handled in the pause as if it had been sent; the same posted to another
// window waits like everything else.
TEST(PhasePause, AClosePostedToThePagesWindowsEndsItAtOnce) {
    enum Target { Frame, Page, Other };
    struct Case {
        const char* name;
        Target target;
        UINT msg;
        bool pauseEnds;  // false: the pause runs its length
        Counts handled;  // in the pause
    } cases[] = {
        {"close to the frame", Frame, WM_CLOSE, true, {0, 0, 0, 0, 1, 0}},
        {"close to the page", Page, WM_CLOSE, true, {0, 0, 0, 0, 1, 0}},
        {"end of session to the frame", Frame, WM_ENDSESSION, false, {0, 0, 0, 0, 0, 1}},
        {"quit to the frame", Frame, WM_QUIT, true, {}},
        {"close to another window", Other, WM_CLOSE, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND frame = CountingWindow();
        HWND page = CountingWindow(frame);
        HWND other = CountingWindow();
        ASSERT_TRUE(frame && page && other);
        g_counts = Counts();
        // Posted after a click: only the closing message goes ahead of it.
        ::PostMessageW(page, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        ::PostMessageW(c.target == Frame ? frame : c.target == Page ? page : other, c.msg, TRUE, 0);
        // Far longer than the test waits, where the message must end it.
        EXPECT_EQ(PaintOnlyPause(c.pauseEnds ? 60000 : 200, page), !c.pauseEnds);
        EXPECT_EQ(g_counts.closes, c.handled.closes);
        EXPECT_EQ(g_counts.sessionEnds, c.handled.sessionEnds);
        EXPECT_EQ(g_counts.clicks, 0);
        MSG msg;
        // A quit is left for the message loop.
        EXPECT_EQ(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE, c.msg == WM_QUIT);
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
        ::DestroyWindow(frame);
        ::DestroyWindow(other);
    }
}
