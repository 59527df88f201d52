// The real program at the display scale of its Wine prefix: registered once for a prefix at
// 96 dpi and once for one at 144 dpi (150 %). The language font and the mode-2 title bar
// grow with the scale; at 96 dpi they keep their sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "Staging.h"
#include "res/resource.h"

namespace {

int ScreenDpi() {
    HDC dc = ::GetDC(nullptr);
    int dpi = ::GetDeviceCaps(dc, LOGPIXELSY);
    ::ReleaseDC(nullptr, dc);
    return dpi;
}

struct Expected {
    int dpi;
    LONG fontHeight;  // the pages' language font
    LONG barHeight;   // the mode-2 title bar
    LONG barWidthLimit;
};
const Expected kScales[] = {{96, -16, 38, 796}, {144, -24, 57, 1194}};

const Expected* ForThisDisplay() {
    for (const Expected& e : kScales)
        if (e.dpi == ScreenDpi()) return &e;
    return nullptr;
}

// Font handles belong to their process, so the font an edit control of the program draws
// with is read from where it places its characters: the distance from the first to the
// last of `text` against the same text measured here in the language font of `height`.
struct Extents {
    int shown, expected;
};
Extents DigitExtents(HWND edit, LONG height) {
    const wchar_t text[] = L"12345678";
    ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    LRESULT first = ::SendMessageW(edit, EM_POSFROMCHAR, 0, 0);
    LRESULT last = ::SendMessageW(edit, EM_POSFROMCHAR, 7, 0);
    Extents e = {static_cast<short>(LOWORD(last)) - static_cast<short>(LOWORD(first)), 0};
    HFONT font = ::CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, L"Arial");
    HDC dc = ::GetDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, font);
    SIZE size = {};
    ::GetTextExtentPoint32W(dc, text, 7, &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(nullptr, dc);
    ::DeleteObject(font);
    e.expected = size.cx;
    return e;
}

}  // namespace

TEST(DisplayScale, TheTestRunsAtTheScaleItWasRegisteredFor) {
    const char* wanted = std::getenv("VRN_EXPECT_DPI");
    ASSERT_TRUE(wanted);
    EXPECT_EQ(ScreenDpi(), std::atoi(wanted));
}

TEST(DisplayScale, LanguageFontAndTitleBarFollowTheDpi) {
    const Expected* e = ForThisDisplay();
    ASSERT_TRUE(e) << "no expectation for " << ScreenDpi() << " dpi";
    e2e::StagedProgram s("dpi");
    ui::Program p = s.Start(L"/SN=1234 /LANG=ENGLISH /M=2 /LV=0 /TYPE=ABC /PRT=0");
    HWND frame = e2e::WaitFrame(p.Pid(), L"Correction Value Creation: Settings");
    ASSERT_TRUE(frame);

    // The settings page's serial number field writes in the language font at the display's scale.
    HWND serial = nullptr;
    ASSERT_TRUE(ui::WaitUntil([&] { return (serial = ui::FindDescendant(frame, IDC_SEL_SERIALNO)) != nullptr; }));
    Extents digits = DigitExtents(serial, e->fontHeight);
    EXPECT_GT(digits.expected, 0);
    EXPECT_EQ(digits.shown, digits.expected);

    HWND bar = nullptr;
    ASSERT_TRUE(ui::WaitUntil([&] {
        for (HWND h : ui::TopWindows(p.Pid()))
            if (h != frame && ::GetWindow(h, GW_OWNER) == frame) bar = h;
        return bar != nullptr;
    }));
    RECT f, b;
    ::GetWindowRect(frame, &f);
    ::GetWindowRect(bar, &b);
    EXPECT_EQ(b.bottom - b.top, e->barHeight);
    EXPECT_EQ(b.right - b.left, std::min<LONG>(f.right - f.left, e->barWidthLimit));

    ::PostMessageW(frame, WM_CLOSE, 0, 0);
    DWORD code = 77;
    EXPECT_TRUE(p.WaitExit(&code));
    EXPECT_EQ(code, 0u);
}
