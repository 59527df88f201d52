// The title bar and the main frame through their real windows: the gradient bitmap
// row by row, the bar's size and place over the frame, the frame's system commands,
// its icon and menu, the page switch with its log line, and closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "app/InputDlg.h"
#include "app/VRNCreatorApp.h"
#include "creation/CreatorDlg.h"
#include "driver/UiDriver.h"
#include "framework/Text.h"
#include "log/LogLine.h"
#include "log/LogMgr.h"
#include "page_fakes.h"
#include "res/resource.h"
#include "settings/SelectDlg.h"
#include "support/Colours.h"
#include "ui/Catalogue.h"
#include "ui/MainFrame.h"
#include "ui/MessageBox.h"
#include "ui/TitleBar.h"
#include "unit/ui_support.h"

namespace {

// Top row first, written as 0xRRGGBB. The values can't be compared with a COLORREF as they stand,
// because a COLORREF keeps red in its low byte; RowColour converts them.
const unsigned kRows[38] = {
    0x60DCDC, 0x5EDADA, 0x5CD8D8, 0x59D5D5, 0x57D3D3, 0x54D0D0, 0x51CDCD, 0x4FCBCB, 0x4CC8C8, 0x49C5C5,
    0x46C2C2, 0x42BEBE, 0x3FBBBB, 0x3CB8B8, 0x39B5B5, 0x35B1B1, 0x32AEAE, 0x2FABAB, 0x2BA7A7, 0x28A4A4,
    0x24A0A0, 0x219D9D, 0x1E9A9A, 0x1B9797, 0x179393, 0x149090, 0x118D8D, 0x0E8A8A, 0x0C8888, 0x098585,
    0x068282, 0x048080, 0x017D7D, 0x007A7A, 0x007777, 0x007474, 0x007272, 0x014D4D,
};

// Row 0 is 0x60DCDC: red 0x60, green 0xDC, blue 0xDC, which RGB packs as 0x00DCDC60. The row is
// not checked, so callers stay within 0 to 37.
COLORREF RowColour(int row) {
    unsigned rgb = kRows[row];
    return RGB(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

using uitest::Pump;

// Screen coordinates, with right and bottom just outside the window, so right - left is the full
// width.
RECT WindowRect(HWND h) {
    RECT rc;
    ::GetWindowRect(h, &rc);
    return rc;
}

// A plain pop-up standing in for the frame that owns the bar.
struct Owner : fw::Wnd {
    // The handle goes straight into m_hWnd, because a STATIC control needs no dialog template. The
    // window lives exactly as long as this object.
    Owner(int x, int y, int w, int h) {
        m_hWnd = ::CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP | WS_VISIBLE, x, y, w, h, nullptr, nullptr,
                                   nullptr, nullptr);
    }
    // Tests declare the Owner before the bar or page it owns. Locals are destroyed in reverse
    // order, so the owned dialog object goes first and its owner is still there.
    ~Owner() override { ::DestroyWindow(m_hWnd); }
};

// For a settings page whose Next is never pressed: asked at all, it fails the test.
SettingsTrust NoSettingsTrustNeeded() {
    return [](const std::string& path, bool) {
        // ADD_FAILURE records the failure but does not leave the lambda, so a string still has to
        // be returned.
        ADD_FAILURE() << "judged " << path;
        return std::string("Unexpected");
    };
}

}  // namespace

// ---------------------------------------------------------------------------
// Title bar

TEST(TitleBarBitmap, IsTheGradientRowByRow) {
    HMODULE self = ::GetModuleHandleW(nullptr);
    HRSRC res = ::FindResourceW(self, MAKEINTRESOURCEW(IDB_TITLE_BAR), MAKEINTRESOURCEW(2));  // RT_BITMAP
    ASSERT_TRUE(res);
    // A bitmap resource is stored without the file header a .bmp file starts with, so the locked
    // pointer is already the BITMAPINFOHEADER.
    const auto* info = static_cast<const BITMAPINFOHEADER*>(::LockResource(::LoadResource(self, res)));
    EXPECT_EQ(info->biWidth, 796);
    EXPECT_EQ(info->biHeight, 38);  // bottom-up
    EXPECT_EQ(info->biBitCount, 24);
    EXPECT_EQ(info->biCompression, static_cast<DWORD>(BI_RGB));
    EXPECT_EQ(info->biXPelsPerMeter, 3780);
    EXPECT_EQ(info->biYPelsPerMeter, 3780);

    // An uncompressed 24-bit bitmap needs no colour table, so the pixels follow the header
    // directly. The two checks on bit count and compression above are what this offset relies on.
    const auto* bits = reinterpret_cast<const BYTE*>(info) + info->biSize;
    // Bitmap rows are padded to a multiple of four bytes. Here 796 * 3 = 2388 is already one, so
    // the rounding leaves 2388.
    const int stride = (796 * 3 + 3) & ~3;
    for (int row = 0; row < 38; ++row) {
        const BYTE* line = bits + (37 - row) * stride;
        // Wrong pixels are counted and checked once per row, so a wrong row gives one message
        // instead of up to 796.
        int wrong = 0;
        for (int x = 0; x < 796; ++x) {
            // The bytes of a pixel are stored blue, green, red, hence the descending indexes.
            COLORREF c = RGB(line[3 * x + 2], line[3 * x + 1], line[3 * x]);
            if (c != RowColour(row)) ++wrong;
        }
        EXPECT_EQ(wrong, 0) << "row " << row;
    }
}

// The bar is as wide as the frame up to the bitmap's 796, and its height does not depend on the
// frame. Calls without a dpi give the same numbers as the 96 dpi case in the next test.
TEST(TitleBarMath, SizeAndTitleFont) {
    EXPECT_EQ(TitleBarSize(536, 796, 38).cx, 536);
    EXPECT_EQ(TitleBarSize(796, 796, 38).cx, 796);
    EXPECT_EQ(TitleBarSize(1200, 796, 38).cx, 796);
    EXPECT_EQ(TitleBarSize(1200, 796, 38).cy, 38);

    // Height, weight and character set differ from what the title font must have, so the checks
    // show they are replaced. Pitch and output precision are unusual values that must come through
    // unchanged.
    LOGFONTW dialog = {};
    dialog.lfHeight = -16;
    dialog.lfWeight = FW_NORMAL;
    dialog.lfCharSet = SHIFTJIS_CHARSET;
    dialog.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    dialog.lfOutPrecision = OUT_TT_PRECIS;
    std::wcscpy(dialog.lfFaceName, L"Some Very Long Dialog Font Face!");
    LOGFONTW lf = MakeTitleFont(dialog, LanguageFontFace(true), DEFAULT_CHARSET);
    EXPECT_EQ(lf.lfHeight, -12);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfQuality, ANTIALIASED_QUALITY);
    EXPECT_EQ(lf.lfCharSet, DEFAULT_CHARSET);
    // The Japanese face name is written in escapes, so the comparison does not depend on the
    // encoding the source is compiled with.
    EXPECT_EQ(std::wstring(lf.lfFaceName), L"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF");
    EXPECT_EQ(lf.lfPitchAndFamily, FIXED_PITCH | FF_MODERN);  // the rest follows the dialog font
    EXPECT_EQ(lf.lfOutPrecision, OUT_TT_PRECIS);
    // A face longer than the field is cut to 31 characters.
    lf = MakeTitleFont(dialog, std::wstring(40, L'x'), DEFAULT_CHARSET);
    // lfFaceName holds 32 characters including the terminating zero, so 31 of the 40 remain.
    EXPECT_EQ(std::wstring(lf.lfFaceName), std::wstring(31, L'x'));
}

TEST(TitleBarMath, ScalesWithTheDisplay) {
    // Bar size for the 796 x 38 gradient, title font height and the language font's -16.
    struct Case { int dpi, frameWidth, barWidth, barHeight, titleHeight, languageHeight; } cases[] = {
        {96, 1200, 796, 38, -12, -16},
        {120, 1200, 995, 48, -15, -20},
        {144, 1400, 1194, 57, -18, -24},
        {144, 804, 804, 57, -18, -24},  // a narrower frame still limits the width
        {192, 2000, 1592, 76, -24, -32},
    };
    LOGFONTW dialog = {};
    for (const Case& c : cases) {
        // The bitmap size is scaled before the frame limits it. At 144 dpi, 796 becomes 1194 and a
        // frame of 804 cuts it to 804; limiting first would give 796 and then 1194, wider than the
        // frame. Halves round up: at 120 dpi, 38 becomes 47.5 and then 48.
        SIZE size = TitleBarSize(c.frameWidth, 796, 38, c.dpi);
        EXPECT_EQ(size.cx, c.barWidth) << c.dpi;
        EXPECT_EQ(size.cy, c.barHeight) << c.dpi;
        EXPECT_EQ(MakeTitleFont(dialog, L"Arial", DEFAULT_CHARSET, c.dpi).lfHeight, c.titleHeight) << c.dpi;
        // The sign survives scaling, which matters because a negative lfHeight means character
        // height rather than cell height: -16 at 120 dpi is -20.
        EXPECT_EQ(ScaleForDpi(-16, c.dpi), c.languageHeight) << c.dpi;
    }
}

TEST(TitleBarWindow, CoversTheTopOfANarrowFrame) {
    Owner frame(100, 50, 536, 250);
    PageFakes fakes;
    CFTitleBarDlg bar(&frame, fakes.texts);
    // Takes the edges of the frame, not a size: 100 + 536 = 636 and 50 + 250 = 300. It is called
    // before Create, and the bar is expected to be in place as soon as Create returns.
    bar.SetBarRect(100, 50, 636, 300);
    ASSERT_TRUE(bar.Create(IDD_TITLE_BAR, &frame));
    RECT rc = WindowRect(bar.m_hWnd);
    EXPECT_EQ(rc.left, 100);
    EXPECT_EQ(rc.top, 50);
    EXPECT_EQ(rc.right, 636);
    // The bar takes only the height of its gradient from the frame's 250: 50 + 38 = 88.
    EXPECT_EQ(rc.bottom, 88);
    // An owned window stays above its owner and is destroyed with it, yet is not clipped to the
    // owner's client area as a child would be. That lets the bar lie over the frame's caption.
    EXPECT_EQ(::GetWindow(bar.m_hWnd, GW_OWNER), frame.m_hWnd);
    EXPECT_FALSE(::IsWindowEnabled(bar.m_hWnd));  // takes neither mouse nor keyboard
    EXPECT_TRUE(::IsWindowVisible(bar.m_hWnd));
    // A caption or border would take space from the 38 rows and shift the gradient against the
    // window's edge.
    LONG style = ::GetWindowLongW(bar.m_hWnd, GWL_STYLE);
    EXPECT_EQ(style & (WS_CAPTION | WS_BORDER | WS_THICKFRAME), 0);

    // The prepared background holds the gradient, a colour per row.
    ASSERT_TRUE(bar.m_hMemDC);
    EXPECT_FALSE(bar.m_hBitmap);  // only held while the background is prepared
    for (int row = 0; row < 38; ++row) {
        EXPECT_EQ(::GetPixel(bar.m_hMemDC, 0, row), RowColour(row)) << row;
        // 535 is the last column of the 536 wide bar, so both ends of the row are checked.
        EXPECT_EQ(::GetPixel(bar.m_hMemDC, 535, row), RowColour(row)) << row;
    }
    bar.DestroyWindow();
    // The memory DC belongs to the window's lifetime: destroying the window has to release it and
    // clear the member, not wait for the destructor.
    EXPECT_FALSE(bar.m_hMemDC);
}

TEST(TitleBarWindow, IsNeverWiderThanItsBitmap) {
    Owner frame(20, 30, 1000, 300);
    PageFakes fakes;
    CFTitleBarDlg bar(&frame, fakes.texts);
    bar.SetBarRect(20, 30, 1020, 330);
    ASSERT_TRUE(bar.Create(IDD_TITLE_BAR, &frame));
    RECT rc = WindowRect(bar.m_hWnd);
    // On a wider frame the bar stays at the left edge and is not centred; the remaining 204 pixels
    // are left uncovered.
    EXPECT_EQ(rc.left, 20);
    EXPECT_EQ(rc.top, 30);
    EXPECT_EQ(rc.right - rc.left, 796);
    EXPECT_EQ(rc.bottom - rc.top, 38);
}

namespace {

// A bar over a frame 536 pixels wide, its title painted.
struct PaintedBar {
    Owner frame{40, 40, 536, 250};
    PageFakes fakes;
    CFTitleBarDlg bar{&frame, fakes.texts};
    PaintedBar() {
        bar.SetBarRect(40, 40, 576, 290);
        EXPECT_TRUE(bar.Create(IDD_TITLE_BAR, &frame));
        bar.SetTitleText(L"WWWWWWWWWW");
        ::InvalidateRect(bar.m_hWnd, nullptr, FALSE);
        ::UpdateWindow(bar.m_hWnd);
        Pump();
    }
};

}  // namespace

TEST(TitleBarWindow, PaintsTheGradientAndTheTitle) {
    PaintedBar painted;
    CFTitleBarDlg& bar = painted.bar;
    // What the window shows.
    HDC dc = ::GetDC(bar.m_hWnd);
    // Right of any title the bar shows the bare gradient.
    EXPECT_EQ(::GetPixel(dc, 500, 0), RowColour(0));
    EXPECT_EQ(::GetPixel(dc, 500, 37), RowColour(37));
    // The title is drawn in white somewhere in its first 200 pixels.
    int white = 0;
    for (int y = 0; y < 38; ++y)
        for (int x = 10; x < 200; ++x) white += ::GetPixel(dc, x, y) == RGB(255, 255, 255);
    EXPECT_GT(white, 0);
    ::ReleaseDC(bar.m_hWnd, dc);
}

// Under high contrast (told to the test's own process through the hook, as Wine never
// reports it) the bar is the caption's colours and nothing else; a change of the setting
// or of the colours paints it anew.
TEST(TitleBarWindow, UnderHighContrastPaintsTheCaptionColoursOnly) {
    EXPECT_TRUE(TitleBarColoursFor(false).gradient);
    EXPECT_EQ(TitleBarColoursFor(false).text, RGB(255, 255, 255));
    EXPECT_FALSE(TitleBarColoursFor(true).gradient);
    EXPECT_EQ(TitleBarColoursFor(true).background, ::GetSysColor(COLOR_ACTIVECAPTION));
    EXPECT_EQ(TitleBarColoursFor(true).text, ::GetSysColor(COLOR_CAPTIONTEXT));

    ::SetEnvironmentVariableA("VRN_HIGH_CONTRAST", "1");
    EXPECT_TRUE(HighContrastOn());
    PaintedBar painted;
    CFTitleBarDlg& bar = painted.bar;
    const COLORREF back = ::GetSysColor(COLOR_ACTIVECAPTION), text = ::GetSysColor(COLOR_CAPTIONTEXT);
    std::vector<COLORREF> pixels;
    HDC dc = ::GetDC(bar.m_hWnd);
    for (int y = 0; y < 38; ++y)
        for (int x = 0; x < 536; ++x) pixels.push_back(::GetPixel(dc, x, y));
    ::ReleaseDC(bar.m_hWnd, dc);
    EXPECT_EQ(testcolours::Outside(pixels, 536, back, text), "");
    EXPECT_EQ(pixels[500], back);
    EXPECT_NE(std::count(pixels.begin(), pixels.end(), text), 0);

    for (UINT change : {UINT(WM_SYSCOLORCHANGE), UINT(WM_SETTINGCHANGE)}) {
        ::ValidateRect(bar.m_hWnd, nullptr);
        ::SendMessageW(bar.m_hWnd, change, change == WM_SETTINGCHANGE ? SPI_SETHIGHCONTRAST : 0, 0);
        RECT update = {};
        EXPECT_TRUE(::GetUpdateRect(bar.m_hWnd, &update, FALSE)) << change;
    }
    ::SetEnvironmentVariableA("VRN_HIGH_CONTRAST", nullptr);
    EXPECT_FALSE(HighContrastOn());
}

// ---------------------------------------------------------------------------
// Main frame

TEST(MainFrameRules, SystemCommandsRefusedByMode) {
    // Closing is refused whatever the mode; moving and minimising only in mode 2. The commands in
    // the inner loop pass in every mode tested, even those whose menu items the frame greys.
    for (int mode : {0, 1, 2, 3}) {
        EXPECT_TRUE(IsRefusedSysCommand(SC_CLOSE, mode)) << mode;
        EXPECT_EQ(IsRefusedSysCommand(SC_MOVE, mode), mode == 2) << mode;
        EXPECT_EQ(IsRefusedSysCommand(SC_MINIMIZE, mode), mode == 2) << mode;
        for (UINT other : {SC_MAXIMIZE, SC_RESTORE, SC_SIZE, SC_KEYMENU, SC_MOUSEMENU, SC_SCREENSAVE}) {
            EXPECT_FALSE(IsRefusedSysCommand(other, mode)) << mode << " " << other;
        }
    }
}

namespace {

// A log manager writing to a file of the test's folder, read back per test; the frame's
// values, texts and configuration are made up (English, mode 0, level 0, no lists).
class FrameTest : public ::testing::Test {
protected:
    // One log file serves the whole suite, so it keeps growing from test to test. SetUp and NewLog
    // separate what a single test has written.
    static void SetUpTestSuite() { logPath = uitest::StartTestLog("ui_frame_tests.log"); }
    static void TearDownTestSuite() { uitest::StopTestLog(); }
    void SetUp() override { logStart = Log().size(); }
    // Reads the file afresh on every call. Binary mode keeps line ends as they are, so a length
    // taken earlier is still a valid offset into a later read.
    static std::string Log() {
        std::ifstream in(logPath, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Cuts off what was there when the test began: with 500 bytes at SetUp, the result starts at
    // byte 500. It includes the lines written while the frame was created.
    std::string NewLog() const { return Log().substr(logStart); }

    // Static because SetUpTestSuite fills it before a fixture object exists.
    static std::string logPath;
    // gtest makes a new fixture for every test, so a mode or language changed in one test does not
    // carry over to the next.
    PageFakes fakes;
    size_t logStart = 0;
};
std::string FrameTest::logPath;

// The frame of a test with the program's pages: created as the application creates it,
// destroyed at the end.
struct Frame {
    CVRNBaseDlg dlg;
    // EXPECT rather than ASSERT: a fatal gtest assertion returns from the function, which a
    // constructor does not allow. Tests that need the pages check them themselves.
    explicit Frame(PageFakes& fakes) : dlg(nullptr, fakes.Frame(MakeProgramPage)) {
        EXPECT_TRUE(dlg.Create(IDD_MAIN_FRAME, nullptr));
        dlg.CenterWindow();
    }
    ~Frame() {
        // A test may already have closed the frame; then there is no window left to destroy.
        if (dlg.m_hWnd) dlg.DestroyWindow();
        Pump();
    }
    HWND h() const { return dlg.m_hWnd; }
};

// A number that no page has.
const DlgId kNoPage = static_cast<DlgId>(2);

// A frame whose pages cannot be made.
class FailingFrame : public CVRNBaseDlg {
public:
    explicit FailingFrame(PageFakes& fakes) : CVRNBaseDlg(nullptr, fakes.Frame(MakeProgramPage)) {}
protected:
    // Virtual, so the frame's own set-up during Create runs into this exception. The test then
    // shows that it is caught there and does not leave Create.
    void CreatePages() override { throw std::runtime_error("no page"); }
};

// FALSE asks for the menu as the window now has it, with its greyed items. TRUE would reset the
// menu to the system's default and lose them.
UINT MenuState(HWND h, UINT item) { return ::GetMenuState(::GetSystemMenu(h, FALSE), item, MF_BYCOMMAND); }

}  // namespace

TEST_F(FrameTest, IconGreyedMenuItemsAndHiddenPages) {
    Frame f(fakes);
    ASSERT_TRUE(f.dlg.m_pSelectDlg && f.dlg.m_pCreatorDlg);
    EXPECT_TRUE(f.dlg.m_hIcon);
    // The small icon is the one drawn in the caption. The window has to return the very handle the
    // frame holds, not a copy.
    EXPECT_EQ(reinterpret_cast<HICON>(::SendMessageW(f.h(), WM_GETICON, ICON_SMALL, 0)), f.dlg.m_hIcon);
    for (UINT item : {SC_CLOSE, SC_MAXIMIZE, SC_MINIMIZE, SC_SIZE}) {
        EXPECT_TRUE(MenuState(f.h(), item) & MF_GRAYED) << item;
    }
    EXPECT_FALSE(MenuState(f.h(), SC_MOVE) & MF_GRAYED);
    // The pages exist as children of the frame right after Create but stay hidden; ChangeChildDlg
    // is what brings one into view.
    EXPECT_EQ(::GetParent(f.dlg.m_pSelectDlg->m_hWnd), f.h());
    EXPECT_FALSE(::IsWindowVisible(f.dlg.m_pSelectDlg->m_hWnd));
    EXPECT_FALSE(::IsWindowVisible(f.dlg.m_pCreatorDlg->m_hWnd));
    EXPECT_EQ(f.dlg.GetWindowText(), L"VRNCreator");
    // The language font reaches the pages' controls.
    HWND anyControl = ::GetWindow(f.dlg.m_pSelectDlg->m_hWnd, GW_CHILD);
    ASSERT_TRUE(anyControl);
    // WM_GETFONT returns the handle the control was given, so equal handles prove that the frame's
    // own font is in use. A control does not own its font: the frame has to keep it while the
    // controls use it.
    EXPECT_EQ(reinterpret_cast<HFONT>(::SendMessageW(anyControl, WM_GETFONT, 0, 0)), f.dlg.m_font.Get());
}

TEST_F(FrameTest, CaptionMenuAndAltF4NeverCloseIt) {
    Frame f(fakes);
    f.dlg.ShowWindow(SW_SHOW);
    ::SendMessageW(f.h(), WM_SYSCOMMAND, SC_CLOSE, 0);
    ::PostMessageW(f.h(), WM_SYSKEYDOWN, VK_F4, 1 | (0x3E << 16) | (1 << 29));
    ::PostMessageW(f.h(), WM_COMMAND, IDCANCEL, 0);
    ::PostMessageW(f.h(), WM_COMMAND, IDOK, 0);
    // The Alt+F4 key message and the two commands were only posted, so they are handled here and
    // the checks must come after. Left to the default window procedure, Alt+F4 turns into
    // SC_CLOSE, which the frame refuses as well.
    Pump();
    EXPECT_TRUE(::IsWindow(f.h()));
    EXPECT_TRUE(::IsWindowVisible(f.h()));
}

TEST_F(FrameTest, ModeZeroMinimisesAndHasNoTitleBar) {
    Frame f(fakes);
    // In mode 0 this call creates no bar and leaves the system menu style in place; mode 2 does
    // the opposite on both counts.
    f.dlg.SetupTitleBar();
    EXPECT_FALSE(f.dlg.m_pTitleBar);
    EXPECT_TRUE(::GetWindowLongW(f.h(), GWL_STYLE) & WS_SYSMENU);
    f.dlg.ShowWindow(SW_SHOW);
    ::SendMessageW(f.h(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    Pump();
    // Minimising works although its menu item is greyed: greying affects only the menu, while the
    // command itself is refused only in mode 2.
    EXPECT_TRUE(::IsIconic(f.h()));
    EXPECT_EQ(reinterpret_cast<HICON>(::SendMessageW(f.h(), WM_QUERYDRAGICON, 0, 0)), f.dlg.m_hIcon);
    ::ShowWindow(f.h(), SW_RESTORE);
    f.dlg.SetDlgTitle(L"Only the frame");
    EXPECT_EQ(f.dlg.GetWindowText(), L"Only the frame");
}

TEST_F(FrameTest, ModeTwoAddsTheBarAndRefusesMoveAndMinimise) {
    // Set before the frame is built, so creation and SetupTitleBar both see mode 2.
    fakes.values.m_nMode = MODE_2;
    Frame f(fakes);
    f.dlg.SetupTitleBar();
    ASSERT_TRUE(f.dlg.m_pTitleBar);
    f.dlg.ShowWindow(SW_SHOW);
    EXPECT_FALSE(::GetWindowLongW(f.h(), GWL_STYLE) & WS_SYSMENU);

    RECT frame = WindowRect(f.h()), bar = WindowRect(f.dlg.m_pTitleBar->m_hWnd);
    EXPECT_EQ(bar.left, frame.left);
    EXPECT_EQ(bar.top, frame.top);
    // The template name std::min<LONG> is needed because the width is a LONG and 796 an int, which
    // std::min alone would not accept together.
    EXPECT_EQ(bar.right - bar.left, std::min<LONG>(frame.right - frame.left, 796));
    EXPECT_EQ(bar.bottom - bar.top, 38);
    EXPECT_EQ(::GetWindow(f.dlg.m_pTitleBar->m_hWnd, GW_OWNER), f.h());
    bool barAbove = false;
    // GW_HWNDNEXT walks downwards in the stacking order. Meeting the frame on the way down from
    // the bar means the bar lies above it.
    for (HWND h = ::GetWindow(f.dlg.m_pTitleBar->m_hWnd, GW_HWNDNEXT); h; h = ::GetWindow(h, GW_HWNDNEXT))
        if (h == f.h()) barAbove = true;
    EXPECT_TRUE(barAbove) << "the bar lies under the frame";

    // A move that got through would wait for the mouse; the Escape ends such a loop.
    ::PostMessageW(f.h(), WM_KEYDOWN, VK_ESCAPE, 0);
    ::SendMessageW(f.h(), WM_SYSCOMMAND, SC_MOVE, 0);
    ::SendMessageW(f.h(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ::SendMessageW(f.h(), WM_SYSCOMMAND, SC_CLOSE, 0);
    Pump();
    EXPECT_FALSE(::IsIconic(f.h()));
    EXPECT_TRUE(::IsWindowVisible(f.h()));
    RECT after = WindowRect(f.h());
    // The frame's position is compared as well, because a move that was let through need not leave
    // other traces.
    EXPECT_EQ(after.left, frame.left);
    EXPECT_EQ(after.top, frame.top);

    f.dlg.SetDlgTitle(L"Bar and frame");
    // In mode 2 one call sets both titles; the bar covers the caption, so the frame's own title
    // would not be seen there.
    EXPECT_EQ(f.dlg.m_pTitleBar->TitleText(), L"Bar and frame");
    EXPECT_EQ(f.dlg.GetWindowText(), L"Bar and frame");

    // Out of mode 2 the bar goes.
    HWND barWindow = f.dlg.m_pTitleBar->m_hWnd;
    // The frame was built with these values and still notices the change: SetupTitleBar reads the
    // mode at the moment of the call. The bar's handle is saved first, since the bar object is
    // gone afterwards.
    fakes.values.m_nMode = MODE_NORMAL;
    f.dlg.SetupTitleBar();
    EXPECT_FALSE(f.dlg.m_pTitleBar);
    EXPECT_FALSE(::IsWindow(barWindow));
}

TEST_F(FrameTest, SwitchToAnUnknownPageHidesBothAndLogsAnEmptyTitle) {
    Frame f(fakes);
    f.dlg.SetDlgTitle(L"Kept");
    f.dlg.m_pSelectDlg->ShowWindow(SW_SHOW);
    f.dlg.m_pCreatorDlg->ShowWindow(SW_SHOW);
    SetRunLang(fakes.values, "JAPANESE");  // the renewed font follows the language of the moment
    // For a number without a page the switch still hides both pages, renews the font, hands it to
    // the controls and writes its log line. Only the window title is left alone: it stays "Kept"
    // while the logged title is empty.
    f.dlg.ChangeChildDlg(kNoPage);
    EXPECT_FALSE(::IsWindowVisible(f.dlg.m_pSelectDlg->m_hWnd));
    EXPECT_FALSE(::IsWindowVisible(f.dlg.m_pCreatorDlg->m_hWnd));
    EXPECT_EQ(f.dlg.GetWindowText(), L"Kept");
    LOGFONTW lf = {};
    ::GetObjectW(f.dlg.m_font.Get(), sizeof lf, &lf);
    EXPECT_EQ(std::wstring(lf.lfFaceName), L"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF");
    EXPECT_EQ(lf.lfHeight, -16);
    HWND anyControl = ::GetWindow(f.dlg.m_pCreatorDlg->m_hWnd, GW_CHILD);
    EXPECT_EQ(reinterpret_cast<HFONT>(::SendMessageW(anyControl, WM_GETFONT, 0, 0)), f.dlg.m_font.Get());
    // The tag is padded with blanks to 30 characters inside the brackets, so the number of blanks
    // is part of the match.
    EXPECT_NE(NewLog().find("[ChangeChildDlg                ]   ::: Dialog Changed => DlgId=2 Title= :::"),
              std::string::npos)
        << NewLog();
}

TEST_F(FrameTest, PagesThatCannotBeMadeAreLoggedAndLeaveAnEmptyFrame) {
    FailingFrame frame(fakes);
    // Create must succeed even though making the pages throws: the frame logs the failure and
    // stays open without pages.
    ASSERT_TRUE(frame.Create(IDD_MAIN_FRAME, nullptr));
    // The text looked for stops before the error code, which depends on the system's state at that
    // moment.
    EXPECT_NE(NewLog().find("[CVRNBaseDlg::OnInitDialog     ] @@@ ERROR : Create Child Dialogs Throw Error ( LastErro="),
              std::string::npos)
        << NewLog();
    EXPECT_FALSE(frame.m_font.Get());  // no font without pages
    // Measured again here because creating the frame has already written its error line; only the
    // switch itself is to be judged.
    size_t before = Log().size();
    frame.ChangeChildDlg(DLG_SETTINGS);
    EXPECT_EQ(Log().size(), before);  // no switch, no line
    EXPECT_EQ(frame.GetWindowText(), L"VRNCreator");
    frame.DestroyWindow();
}

TEST_F(FrameTest, CloseClosesThePagesThenTheFrame) {
    Frame f(fakes);
    // The handles are copied before closing, because afterwards the page objects can no longer be
    // asked for them. WM_CLOSE is sent, not posted, so everything is destroyed by the time the
    // call returns.
    HWND select = f.dlg.m_pSelectDlg->m_hWnd, creator = f.dlg.m_pCreatorDlg->m_hWnd, frame = f.h();
    ::SendMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_FALSE(::IsWindow(select));
    EXPECT_FALSE(::IsWindow(creator));
    EXPECT_FALSE(::IsWindow(frame));
    // The font goes with the window. When f leaves its scope, its destructor finds no window and
    // only pumps.
    EXPECT_FALSE(f.dlg.m_font.Get());
}

// A page that only counts its set-ups; the frame knows nothing more of a page.
class CountingPage : public CPageDlg {
public:
    using CPageDlg::CPageDlg;
    // Stands in for a page's real set-up, so the test can tell which page the frame prepared and
    // how often.
    void InitialDspSetup() override { ++setups; }
    using CPageDlg::Host;
    int setups = 0;
};

TEST_F(FrameTest, PagesComeFromTheMakerAndReachTheFrameOnlyThroughTheirHost) {
    std::vector<DlgId> made;
    FrameContext context = fakes.Frame(MakeProgramPage);
    // Only the maker is replaced; the rest of the context stays as the other tests use it. The
    // lambda holds references to made and fakes, both of which outlive the frame declared after
    // them.
    context.makePage = [&](DlgId dlgId, IPageHost& host, fw::Wnd* frame) {
        made.push_back(dlgId);
        UINT id = dlgId == DLG_SETTINGS ? IDD_SELECT_PAGE : IDD_CREATOR_PAGE;
        return std::unique_ptr<CPageDlg>(new CountingPage(id, frame, fakes.Context(host)));
    };
    CVRNBaseDlg frame(nullptr, context);
    ASSERT_TRUE(frame.Create(IDD_MAIN_FRAME, nullptr));
    // Both pages are made during Create, settings first and one of each. Switching later only
    // shows and hides them.
    EXPECT_EQ(made, (std::vector<DlgId>{DLG_SETTINGS, DLG_CREATION}));
    // Every page the frame asks for has its maker in the program and its title.
    for (DlgId dlgId : made) {
        // The recorded numbers are run through the program's own maker, so a page number the frame
        // asks for but the maker does not know would fail here.
        EXPECT_TRUE(MakeProgramPage(dlgId, nullptr, fakes.Context())) << dlgId;
        EXPECT_FALSE(FormatDlgTitle(dlgId, false, 0).empty()) << dlgId;
    }
    EXPECT_FALSE(MakeProgramPage(kNoPage, nullptr, fakes.Context()));
    // The cast is valid because the maker above returns nothing but CountingPage objects.
    auto* settings = static_cast<CountingPage*>(frame.m_pSelectDlg.get());
    auto* creation = static_cast<CountingPage*>(frame.m_pCreatorDlg.get());
    ASSERT_TRUE(settings && creation);
    EXPECT_EQ(::GetParent(creation->m_hWnd), frame.m_hWnd);
    frame.ShowWindow(SW_SHOW);

    // The request goes through the host interface a page was given, not through the frame object.
    // Only the page being shown is set up: its count goes to 1 while the other stays at 0.
    settings->Host().ShowPage(DLG_CREATION);
    EXPECT_EQ(settings->setups, 0);
    EXPECT_EQ(creation->setups, 1);
    EXPECT_TRUE(::IsWindowVisible(creation->m_hWnd));
    EXPECT_FALSE(::IsWindowVisible(settings->m_hWnd));
    EXPECT_NE(NewLog().find("[ChangeChildDlg                ]   ::: Dialog Changed => DlgId=1 Title=Correction Value Creation: Creation"),
              std::string::npos)
        << NewLog();

    // Quit reaches the frame, which closes both pages and itself.
    HWND pages[] = {settings->m_hWnd, creation->m_hWnd, frame.m_hWnd};
    creation->Host().CloseProgram();
    Pump();
    // The handles were collected before CloseProgram, and the queue is pumped first so that
    // closing may also finish through posted messages.
    for (HWND h : pages) EXPECT_FALSE(::IsWindow(h));
}

// Each page's Quit logs the push with the page's tag and asks its host to close the
// program; nothing else is reached.
TEST_F(FrameTest, QuitOnEitherPageAsksItsHostToCloseTheProgram) {
    // Each case pairs a page's maker with the template its window is created from and with the
    // button and log tag of its Quit.
    struct Case {
        const char* tag;
        int button;
        std::function<std::unique_ptr<CPageDlg>(fw::Wnd*, const PageContext&)> make;
        UINT templateId;
    } cases[] = {
        {"CVRNSelectDlg::OnButtonEnd", IDC_SEL_QUIT,
         [](fw::Wnd* p, const PageContext& c) {
             return std::unique_ptr<CPageDlg>(new CVRNSelectDlg(p, c, NoSettingsTrustNeeded()));
         },
         IDD_SELECT_PAGE},
        {"CVRNCreatorDlg::OnButton3", IDC_CRE_QUIT,
         [](fw::Wnd* p, const PageContext& c) {
             // The page takes ownership of the scanner library object through the unique_ptr.
             // Pressing Quit needs nothing from it.
             return std::unique_ptr<CPageDlg>(new CVRNCreatorDlg(p, c, std::unique_ptr<IScannerLib>(new CPvlxLibrary())));
         },
         IDD_CREATOR_PAGE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        Owner owner(100, 100, 600, 300);
        RecordingHost host;
        std::unique_ptr<CPageDlg> page = c.make(&owner, fakes.Context(host));
        ASSERT_TRUE(page->Create(c.templateId, &owner));
        // Taken after Create, so lines logged while the page was set up cannot satisfy the search
        // below.
        size_t before = Log().size();
        ::SendMessageW(page->m_hWnd, WM_COMMAND, MAKEWPARAM(c.button, BN_CLICKED),
                       reinterpret_cast<LPARAM>(page->GetDlgItem(c.button)));
        EXPECT_EQ(host.closes, 1);
        // The recording host only notes the requests, so this shows that Quit asks for no page
        // switch on the way.
        EXPECT_TRUE(host.shown.empty());
        EXPECT_NE(Log().substr(before).find(LogTag(c.tag) + "Push \"Quit\" Button"), std::string::npos)
            << Log().substr(before);
        EXPECT_TRUE(::IsWindow(page->m_hWnd));  // the frame closes the page, not the page itself
        page->DestroyWindow();
    }
}

// The settings page on made-up values, configuration and texts: a list missing from the
// configuration logs its line, shows the unexpected error and asks the host to close the
// program; with every list there is no message.
TEST_F(FrameTest, SettingsPageWithoutAListShowsTheUnexpectedErrorAndClosesTheProgram) {
    // The final null entry is the counter-check: with nothing removed, the same set-up must stay
    // silent.
    const ListSection* const lists[] = {&kScannerSection, &kWidthSection, &kPrtModeSection, nullptr};
    for (const ListSection* missing : lists) {
        SCOPED_TRACE(missing ? missing->section : "none missing");
        // New fakes for every round, so messages and close requests are counted from zero and a
        // list removed earlier is back.
        PageFakes page;
        page.values.m_bInteractive = TRUE;  // the print modes come from their list
        AddSampleLists(page.config);
        if (missing) page.config.sections.erase(missing->section);
        Owner owner(100, 100, 600, 300);
        CVRNSelectDlg dlg(&owner, page.Context(), NoSettingsTrustNeeded());
        ASSERT_TRUE(dlg.Create(IDD_SELECT_PAGE, &owner));
        size_t before = Log().size();
        dlg.InitialDspSetup();
        if (missing) {
            // ASSERT, because the next lines index the first message and must not run on an empty
            // list.
            ASSERT_EQ(page.texts.messages.size(), 1u);
            EXPECT_EQ(page.texts.messages[0].kind, MSG_UNEXPECTED_ERROR);
            EXPECT_EQ(page.texts.messages[0].style, MSG_STYLE_ERROR);
            EXPECT_EQ(page.host.closes, 1);
            // Every list has its own number for being missing, so the log line tells which one it
            // was although the message shown is the same.
            EXPECT_NE(Log().substr(before).find(LogTag(kSelectSetupTag) + missing->numMissing), std::string::npos)
                << Log().substr(before);
        } else {
            EXPECT_TRUE(page.texts.messages.empty());
            EXPECT_EQ(page.host.closes, 0);
        }
        EXPECT_TRUE(page.host.shown.empty());
        dlg.DestroyWindow();
    }
}

// ---------------------------------------------------------------------------
// Names as types: where a message kind, a message style, an icon kind, a button set or a
// page number is taken, a plain number or a name of another kind does not compile.

TEST(NamesAsTypes, ASwappedArgumentOrAPlainNumberIsRefused) {
    using std::is_constructible_v;
    using std::is_convertible_v;
    using std::is_invocable_v;
    using Show = decltype(&ITexts::ShowMessage);
    static_assert(is_invocable_v<Show, ITexts&, TextId, MsgStyle, int>);
    static_assert(!is_invocable_v<Show, ITexts&, MsgStyle, TextId, int>, "kind and style swapped");
    static_assert(!is_invocable_v<Show, ITexts&, TextId, int, MsgStyle>, "style and code swapped");
    static_assert(!is_invocable_v<Show, ITexts&, int, MsgStyle, TextId>, "kind and code swapped");
    static_assert(!is_invocable_v<decltype(&ICreationPage::ShowMessage), ICreationPage&, TextId, int, int>);
    static_assert(!is_invocable_v<decltype(&CVRNCreatorApp::ShowMessage), CVRNCreatorApp&, int, MsgStyle, int>);

    static_assert(is_invocable_v<decltype(&IPageHost::ShowPage), IPageHost&, DlgId>);
    static_assert(!is_invocable_v<decltype(&IPageHost::ShowPage), IPageHost&, int>);
    static_assert(!is_invocable_v<decltype(&CVRNBaseDlg::ChangeChildDlg), CVRNBaseDlg&, int>);
    static_assert(!is_invocable_v<decltype(&ITexts::GetDlgTitle), ITexts&, TextId>);
    static_assert(!is_invocable_v<decltype(&MakeProgramPage), int, fw::Wnd*, const PageContext&>);

    using Box = CDlgMsgBox;
    static_assert(is_constructible_v<Box, ITexts&, std::wstring, MsgBoxIcon, MsgBoxButtons, int, fw::Wnd*>);
    static_assert(!is_constructible_v<Box, ITexts&, std::wstring, MsgBoxButtons, MsgBoxIcon, int, fw::Wnd*>,
                  "icon kind and button set swapped");
    static_assert(!is_constructible_v<Box, ITexts&, std::wstring, int, int, int, fw::Wnd*>);
    static_assert(!is_invocable_v<decltype(&MsgBoxButtonCount), int>);
    static_assert(!is_invocable_v<decltype(&MsgBoxButtonResult), MsgBoxIcon, int>);
    static_assert(!is_invocable_v<decltype(&DescribeMsgBoxButtons), MsgBoxIcon>);
    static_assert(!is_invocable_v<decltype(&MsgBoxIconResource), MsgBoxButtons>);
    static_assert(!is_invocable_v<decltype(&MsgBoxIsErrorKind), int>);

    static_assert(!is_convertible_v<int, TextId> && !is_convertible_v<MsgStyle, TextId>);
    static_assert(!is_convertible_v<DlgId, MsgBoxButtons> && !is_convertible_v<MsgBoxIcon, MsgStyle>);

    // The run's values and the run's state hold their names, not plain numbers.
    using std::is_assignable_v;
    static_assert(!is_assignable_v<decltype(RunValues::m_nMode)&, int> &&
                  !is_assignable_v<decltype(RunValues::m_nLevel)&, int> &&
                  !is_assignable_v<decltype(RunValues::m_nPrtKey)&, int>);
    static_assert(!is_assignable_v<decltype(RunValues::m_nMode)&, PrtKey> &&
                  !is_assignable_v<decltype(RunValues::m_nPrtKey)&, RunLevel>);
    static_assert(!is_assignable_v<decltype(CreationRunState::m_nFuncType)&, int> &&
                  !is_assignable_v<decltype(CreationRunState::m_nMakeType)&, int> &&
                  !is_assignable_v<decltype(CreationRunState::m_nFuncType)&, MakeType>);
    static_assert(is_invocable_v<decltype(&CCreationRun::FunctionStart), CCreationRun&, FuncType>);
    static_assert(!is_invocable_v<decltype(&CCreationRun::FunctionStart), CCreationRun&, int>);
    static_assert(!is_invocable_v<decltype(&CCreationRun::FunctionStart), CCreationRun&, MakeType>,
                  "a run type where a phase is taken");
    static_assert(!is_invocable_v<decltype(&FirstPhaseFor), int>);
    SUCCEED();
}

// ---------------------------------------------------------------------------
// Dialog base: the keyboard filter and the command filter, and where they are installed.

TEST(DialogBase, KeyboardFilter) {
    // Escape, Shift and Control are taken on press and release. For system keys it is F4 being
    // held that counts, not which key the message names: Alt+X is taken while F4 is down, and an
    // F4 message passes when F4 is reported as up.
    struct Case { UINT message; WPARAM key; bool f4Down; bool consumed; } cases[] = {
        {WM_KEYDOWN, VK_ESCAPE, false, true}, {WM_KEYUP, VK_ESCAPE, false, true},
        {WM_KEYDOWN, VK_SHIFT, false, true},  {WM_KEYUP, VK_SHIFT, false, true},
        {WM_KEYDOWN, VK_CONTROL, false, true}, {WM_KEYUP, VK_CONTROL, false, true},
        {WM_KEYDOWN, VK_RETURN, false, false}, {WM_KEYDOWN, VK_TAB, false, false},
        {WM_KEYDOWN, VK_F4, true, false},      {WM_CHAR, VK_ESCAPE, false, false},
        {WM_SYSKEYDOWN, VK_F4, true, true},    {WM_SYSKEYDOWN, 'X', true, true},  // Alt+X with F4 held
        {WM_SYSKEYDOWN, VK_F4, false, false},  {WM_SYSKEYUP, VK_F4, true, false},
        {WM_SYSKEYDOWN, VK_MENU, false, false},
    };
    for (const Case& c : cases) {
        MSG msg = {};
        // Only the message and the key are filled in. The state of F4 is passed as an argument, so
        // the test does not depend on the real keyboard.
        msg.message = c.message;
        msg.wParam = c.key;
        EXPECT_EQ(IsFilteredKey(msg, c.f4Down), c.consumed) << std::hex << c.message << " " << c.key;
    }
}

TEST(DialogBase, AKeyPressShowsAHiddenFocus) {
    struct Case { UINT message; WPARAM key; LRESULT state; bool shows; } cases[] = {
        {WM_KEYDOWN, VK_TAB, UISF_HIDEFOCUS, true},
        {WM_KEYDOWN, '5', UISF_HIDEFOCUS | UISF_HIDEACCEL, true},
        {WM_KEYDOWN, VK_ESCAPE, UISF_HIDEFOCUS, true},  // swallowed, but the keyboard is in use
        {WM_SYSKEYDOWN, VK_MENU, UISF_HIDEFOCUS, true},
        {WM_KEYDOWN, VK_TAB, 0, false},                 // shown already
        {WM_KEYDOWN, VK_TAB, UISF_HIDEACCEL, false},
        {WM_KEYUP, VK_TAB, UISF_HIDEFOCUS, false},
        {WM_CHAR, '5', UISF_HIDEFOCUS, false},
        {WM_LBUTTONDOWN, 0, UISF_HIDEFOCUS, false},
    };
    for (const Case& c : cases) {
        MSG msg = {};
        msg.message = c.message;
        msg.wParam = c.key;
        EXPECT_EQ(KeyShowsFocus(msg, c.state), c.shows) << std::hex << c.message << " " << c.key << " " << c.state;
    }
}

namespace {

// A frame whose window reports its focus rectangle hidden, as the system's UI state does
// for a window last used with the mouse (Wine's UI state never hides it), until a change
// shows it; it records the changes it is asked for.
class MouseUsedFrame : public CVRNBaseDlg {
public:
    using CVRNBaseDlg::CVRNBaseDlg;
    std::vector<WPARAM> changes;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
        if (msg == WM_QUERYUISTATE) return m_hidden ? UISF_HIDEFOCUS : 0;
        if (msg == WM_CHANGEUISTATE) {
            changes.push_back(wp);
            if (wp == MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS)) m_hidden = false;
        }
        return CVRNBaseDlg::WindowProc(msg, wp, lp);
    }

private:
    bool m_hidden = true;
};

}  // namespace

TEST_F(FrameTest, TheFirstKeyOnAPageShowsTheFrameItsFocus) {
    AddSampleLists(fakes.config);
    fakes.values.m_bInteractive = TRUE;
    MouseUsedFrame frame(nullptr, fakes.Frame(MakeProgramPage));
    ASSERT_TRUE(frame.Create(IDD_MAIN_FRAME, nullptr));
    frame.ShowWindow(SW_SHOW);
    frame.ChangeChildDlg(DLG_SETTINGS);
    Pump();
    HWND serial = frame.m_pSelectDlg->GetDlgItem(IDC_SEL_SERIALNO);
    ASSERT_EQ(::GetFocus(), serial);
    // A digit typed: the frame is asked once to show the focus; Tab afterwards asks nothing.
    ui::Key(serial, '5');
    Pump();
    EXPECT_EQ(frame.changes, (std::vector<WPARAM>{MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS)}));
    ui::Key(serial, VK_TAB);
    Pump();
    EXPECT_EQ(frame.changes.size(), 1u);
    EXPECT_EQ(::GetFocus(), frame.m_pSelectDlg->GetDlgItem(IDC_SEL_SCANNER));
    frame.DestroyWindow();
    Pump();
}

TEST(DialogBase, CommandFilterTakesOnlyOkAndCancel) {
    EXPECT_TRUE(IsFilteredCommand(WM_COMMAND, IDOK));
    EXPECT_TRUE(IsFilteredCommand(WM_COMMAND, IDCANCEL));
    // The identifier is the low word of wParam and the notification the high word. BN_CLICKED is
    // 0, so a click on OK packs to the same value as plain IDOK.
    EXPECT_TRUE(IsFilteredCommand(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED)));
    // IDOK is 1 and IDCANCEL 2, so 3 is the first number that must pass.
    EXPECT_FALSE(IsFilteredCommand(WM_COMMAND, 3));
    EXPECT_FALSE(IsFilteredCommand(WM_COMMAND, IDC_BOX_FIRST));
    // The same number under another message passes, so the filter has to look at the message as
    // well.
    EXPECT_FALSE(IsFilteredCommand(WM_SYSCOMMAND, IDOK));
    // Installed in the frame, the pages and the message box; not in the entry dialog or the bar.
    static_assert(std::is_base_of<CFilteredDlg, CVRNBaseDlg>::value, "frame");
    static_assert(std::is_base_of<CFilteredDlg, CVRNSelectDlg>::value, "settings page");
    static_assert(std::is_base_of<CFilteredDlg, CVRNCreatorDlg>::value, "creation page");
    static_assert(std::is_base_of<CFilteredDlg, CDlgMsgBox>::value, "message box");
    static_assert(!std::is_base_of<CFilteredDlg, CVRNInputDlg>::value, "entry dialog");
    static_assert(!std::is_base_of<CFilteredDlg, CFTitleBarDlg>::value, "title bar");
    // The bar is a dialog of the common base but without the filters. It is disabled, so it gets
    // no keyboard or mouse input to filter.
    static_assert(std::is_base_of<CBaseDlg, CFTitleBarDlg>::value, "title bar");
}
