// What the real program paints itself, read from the screen: the mode-2 title bar, the
// message box and the status line of a run. Registered once in the tests' prefix (high
// contrast off: the bar keeps its gradient and white title) and once in a prefix of its
// own with a black high-contrast scheme (VRN_HIGH_CONTRAST=1, which also tells the test
// build that the setting is on: Wine's SystemParametersInfo never says so). Under high
// contrast every pixel of those areas is one of the system's colours or a blend of the
// two an area is drawn in, and the text is there to read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "creation_support.h"
#include "res/resource.h"
#include "support/Colours.h"

namespace {

using e2e::CreationSession;

bool HighContrastRun() {
    const char* on = std::getenv("VRN_HIGH_CONTRAST");
    return on && std::string(on) == "1";
}

// The screen's pixels inside `rc` (screen coordinates), row by row.
std::vector<COLORREF> ScreenPixels(const RECT& rc) {
    const int w = rc.right - rc.left, h = rc.bottom - rc.top;
    std::vector<COLORREF> out;
    if (w <= 0 || h <= 0) return out;
    HDC screen = ::GetDC(nullptr);
    HDC mem = ::CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bmp = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = ::SelectObject(mem, bmp);
    ::BitBlt(mem, 0, 0, w, h, screen, rc.left, rc.top, SRCCOPY);
    ::GdiFlush();
    const DWORD* px = static_cast<const DWORD*>(bits);
    for (int i = 0; i < w * h; ++i) out.push_back(RGB((px[i] >> 16) & 0xFF, (px[i] >> 8) & 0xFF, px[i] & 0xFF));
    ::SelectObject(mem, old);
    ::DeleteObject(bmp);
    ::DeleteDC(mem);
    ::ReleaseDC(nullptr, screen);
    return out;
}

// The client area of `hwnd` on the screen.
RECT ClientOnScreen(HWND hwnd) {
    RECT rc;
    ::GetClientRect(hwnd, &rc);
    ::MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&rc), 2);
    return rc;
}

// An area of the screen, painted in `back` with a text in `fore`.
struct Area {
    const char* what;
    RECT rc;
    COLORREF back, fore;
};

// The pixels of `a` with those in `skip` (screen coordinates: the system's icon, the
// buttons) taken as background.
std::vector<COLORREF> Judged(const Area& a, const std::vector<COLORREF>& pixels, const std::vector<RECT>& skip) {
    const int width = a.rc.right - a.rc.left;
    std::vector<COLORREF> judged;
    for (size_t i = 0; i < pixels.size(); ++i) {
        POINT at = {a.rc.left + static_cast<LONG>(i % width), a.rc.top + static_cast<LONG>(i / width)};
        bool skipped = false;
        for (const RECT& s : skip) skipped = skipped || ::PtInRect(&s, at);
        judged.push_back(skipped ? a.back : pixels[i]);
    }
    return judged;
}

// Every pixel of the area (but `skip`) is its background, its text colour or a blend of
// the two, and the text is there. The area is read again (after `before`, when given)
// until it is, as the window may still be painting; the last reading is judged.
void ExpectSystemColoursOnly(const Area& a, const std::vector<RECT>& skip = {},
                             const std::function<void()>& before = nullptr) {
    const int width = a.rc.right - a.rc.left;
    std::vector<COLORREF> judged;
    ui::WaitUntil([&] {
        if (before) before();
        judged = Judged(a, ScreenPixels(a.rc), skip);
        return std::count(judged.begin(), judged.end(), a.fore) > 0 &&
               testcolours::Outside(judged, width, a.back, a.fore).empty();
    });
    EXPECT_GT(std::count(judged.begin(), judged.end(), a.fore), 0) << a.what << ": no pixel of its text colour";
    EXPECT_EQ(testcolours::Outside(judged, width, a.back, a.fore), "") << a.what;
}

RECT Rect(HWND h) {
    RECT rc;
    ::GetWindowRect(h, &rc);
    return rc;
}

}  // namespace

// The prefix is the one the run was registered for.
TEST(Contrast, TheSchemeIsTheOneOfThisRun) {
    if (HighContrastRun()) {
        EXPECT_EQ(::GetSysColor(COLOR_BTNFACE), RGB(0, 0, 0));
        EXPECT_EQ(::GetSysColor(COLOR_WINDOWTEXT), RGB(255, 255, 255));
    } else {
        EXPECT_NE(::GetSysColor(COLOR_BTNFACE), RGB(0, 0, 0));
    }
}

TEST(Contrast, TitleBarMessageBoxAndStatusLineOfARunInMode2) {
    CreationSession r("contrast");
    ASSERT_TRUE(r.Start(L"/SN=12345678 /LANG=ENGLISH /M=2 /LV=0 /TYPE=VRN-DEMO /PRT=0"));

    // The title bar: without a window manager Wine leaves it below the frame on the X
    // screen (the Windows order is right), so it is lifted first.
    HWND bar = nullptr;
    ASSERT_TRUE(ui::WaitUntil([&] {
        for (HWND h : ui::TopWindows(r.Pid()))
            if (h != r.frame && ui::ClassOf(h) == L"#32770") bar = h;
        return bar != nullptr;
    }));
    const auto lift = [bar] { ::SetWindowPos(bar, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE); };
    const RECT barRect = Rect(bar);
    if (HighContrastRun()) {
        ExpectSystemColoursOnly(
            {"title bar", barRect, ::GetSysColor(COLOR_ACTIVECAPTION), ::GetSysColor(COLOR_CAPTIONTEXT)}, {}, lift);
    } else {
        // Off: the gradient's first row right of the white title, as ever.
        const size_t right = static_cast<size_t>(barRect.right - barRect.left - 10);
        std::vector<COLORREF> pixels;
        EXPECT_TRUE(ui::WaitUntil([&] {
            lift();
            pixels = ScreenPixels(barRect);
            return pixels[right] == RGB(0x60, 0xDC, 0xDC) && std::count(pixels.begin(), pixels.end(), RGB(255, 255, 255));
        })) << "no gradient and white title";
    }

    // The status line while the pattern scan runs, inside the field's border.
    ASSERT_TRUE(r.Next());
    r.Create(r.s.Path(L"out"));
    ASSERT_TRUE(ui::WaitUntil([&] { return ui::Text(r[IDC_CRE_STATUS]).rfind(L"[", 0) == 0; }));
    ExpectSystemColoursOnly(
        {"status line", ClientOnScreen(r[IDC_CRE_STATUS]), ::GetSysColor(COLOR_BTNFACE), ::GetSysColor(COLOR_WINDOWTEXT)});

    // The message at the end of the run: the icon (the system's own) and the buttons (drawn
    // by the system) aside, the box's background and its text.
    ui::Box box = e2e::WaitBox(r.Pid(), 60000);
    ASSERT_TRUE(box.hwnd);
    EXPECT_EQ(box.text, L"Correction values were created successfully.");
    RECT client = ClientOnScreen(box.hwnd);
    std::vector<RECT> skip = {RECT{client.left + 10, client.top + 10, client.left + 42, client.top + 42}};
    for (int id : {IDC_BOX_FIRST, IDC_BOX_SECOND, IDC_BOX_THIRD})
        if (ui::Visible(::GetDlgItem(box.hwnd, id))) skip.push_back(Rect(::GetDlgItem(box.hwnd, id)));
    ExpectSystemColoursOnly({"message box", client, ::GetSysColor(COLOR_BTNFACE), ::GetSysColor(COLOR_WINDOWTEXT)},
                            skip);
    EXPECT_TRUE(box.Press(L"OK"));
    EXPECT_TRUE(r.WaitIdle());
    EXPECT_EQ(r.Close(), 1u);
}
