// The message box: its layout arithmetic and button sets as tables, then the real box,
// run modally on the test's thread and worked from a second thread as an engineer would.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

#include "driver/UiDriver.h"
#include "res/resource.h"
#include "tab_order.h"
#include "ui/Catalogue.h"
#include "ui/MessageBox.h"

// RECT lives in the global namespace, so its comparison and printing must too.
inline bool operator==(const RECT& a, const RECT& b) {
    // GoogleTest's EXPECT_EQ compares through this operator. Two rectangles are equal when all
    // four edges match exactly, so a single pixel of drift fails a test.
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
// GoogleTest uses this to show both rectangles of a failed comparison as edges (left, top, right,
// bottom) rather than as raw bytes.
inline std::ostream& operator<<(std::ostream& os, const RECT& r) {
    return os << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}

namespace {

// A button set or an icon kind the box does not list, as a number from elsewhere would be.
constexpr MsgBoxButtons UnlistedSet(int number) { return static_cast<MsgBoxButtons>(number); }
constexpr MsgBoxIcon UnlistedIcon(int number) { return static_cast<MsgBoxIcon>(number); }

// Fills in what most layout cases vary. The display resolution, the window frame and the reference
// rectangle keep the defaults of MsgBoxLayout, and tests that need others set them on the returned
// value.
MsgBoxLayout Layout(MsgBoxButtons buttons, int textW, int textH, int minW = 112, int minH = 27) {
    MsgBoxLayout l;
    l.buttons = buttons;
    l.textWidth = textW;
    l.textHeight = textH;
    l.minWidth = minW;
    l.minHeight = minH;
    return l;
}

RECT Item(const MsgBoxLayout& l, MsgBoxPart part) {
    // The impossible start value makes a rectangle that was never filled in stand out in the
    // failure output. EXPECT_TRUE does not stop the test, so the caller's own comparison still
    // runs and fails as well.
    RECT rc = {-1, -1, -1, -1};
    EXPECT_TRUE(MsgBoxItemRect(l, part, &rc)) << part;
    return rc;
}

}  // namespace

// ---------------------------------------------------------------------------
// Layout arithmetic

TEST(MsgBoxLayoutMath, ClientSizeFollowsTextButtonsAndSystemMinimum) {
    // Width is the largest of the system minimum, the text plus 75, and 95 per button plus 7: 102,
    // 197 or 292. Height is the largest of the system minimum, a fixed minimum (89 with buttons,
    // 57 without), and the text plus 60 or 28. For 10 x 30 with two buttons the width is max(20,
    // 85, 197) = 197 and the height max(27, 89, 90) = 90.
    struct Case { MsgBoxButtons buttons; int textW, textH, minW, minH, w, h; } cases[] = {
        {MSGBOX_OK, 0, 0, 112, 27, 112, 89},                    // empty text, one button: the system minimum wins
        {MSGBOX_OK, 0, 0, 90, 100, 102, 100},                   // 95 + 7 against a smaller minimum; a taller minimum
        {MSGBOX_YES_NO_DEFAULT_NO, 600, 48, 112, 27, 675, 108},  // three 16-pixel lines, 600 wide
        {MSGBOX_OK_NO_CANCEL, 300, 16, 112, 27, 375, 89},
        {MSGBOX_OK_NO_CANCEL, 0, 0, 112, 27, 292, 89},          // three buttons and their margins
        {MSGBOX_NO_BUTTONS, 0, 0, 112, 27, 112, 57},            // no button: lower minimum height
        {MSGBOX_NO_BUTTONS, 0, 40, 50, 27, 75, 68},             // text + 28 without buttons
        {MSGBOX_OK_CANCEL, 10, 30, 20, 27, 197, 90},            // text + 60 with buttons
        {UnlistedSet(99), 0, 0, 0, 0, 102, 89},                 // an unlisted set has one button
        {UnlistedSet(-1), 0, 0, 0, 0, 102, 89},
    };
    for (const Case& c : cases) {
        // The button set matters for both dimensions: it decides the width the button row needs,
        // and whether the room for that row is added to the height.
        SIZE s = MsgBoxClientSize(Layout(c.buttons, c.textW, c.textH, c.minW, c.minH));
        EXPECT_EQ(s.cx, c.w) << "set " << c.buttons << " text " << c.textW;
        EXPECT_EQ(s.cy, c.h) << "set " << c.buttons << " text " << c.textH;
    }
    EXPECT_EQ(MsgBoxButtonCount(MSGBOX_NO_BUTTONS), 0);
    // Numbers outside the list, negative ones included, fall back to one button. A box opened with
    // such a number can therefore still be answered.
    for (MsgBoxButtons set : {MSGBOX_OK, MSGBOX_OK_3, UnlistedSet(8), UnlistedSet(99), UnlistedSet(-1)})
        EXPECT_EQ(MsgBoxButtonCount(set), 1) << set;
    for (MsgBoxButtons set : {MSGBOX_OK_CANCEL, MSGBOX_YES_NO, MSGBOX_YES_NO_6, MSGBOX_YES_NO_DEFAULT_NO})
        EXPECT_EQ(MsgBoxButtonCount(set), 2) << set;
    EXPECT_EQ(MsgBoxButtonCount(MSGBOX_OK_NO_CANCEL), 3);
}

// A button is 88 x 21 with 7 between neighbours, and the row starts 32 above the bottom edge. In
// the 675 x 108 client area of the pair, the row is 88 + 7 + 88 = 183 wide, so it starts at (675 -
// 183) / 2 = 246 and its top is 108 - 32 = 76.
TEST(MsgBoxLayoutMath, ButtonsAreCentredAtTheBottom) {
    // One button in the empty box of set 1.
    MsgBoxLayout one = Layout(MSGBOX_OK, 0, 0);
    EXPECT_EQ(Item(one, MSGBOX_FIRST), (RECT{12, 57, 100, 78}));
    RECT rc;
    // The return value tells whether the set has this button at all. Callers have to check it
    // before they use the rectangle.
    EXPECT_FALSE(MsgBoxItemRect(one, MSGBOX_SECOND, &rc));
    EXPECT_FALSE(MsgBoxItemRect(one, MSGBOX_THIRD, &rc));

    // Yes and No of set 7 as a pair under a 600-pixel text of three lines.
    MsgBoxLayout pair = Layout(MSGBOX_YES_NO_DEFAULT_NO, 600, 48);
    EXPECT_EQ(Item(pair, MSGBOX_FIRST), (RECT{246, 76, 334, 97}));
    EXPECT_EQ(Item(pair, MSGBOX_SECOND), (RECT{341, 76, 429, 97}));
    EXPECT_FALSE(MsgBoxItemRect(pair, MSGBOX_THIRD, &rc));

    // Three buttons of set 5 under a 300-pixel text: 48, 143 and 238.
    MsgBoxLayout three = Layout(MSGBOX_OK_NO_CANCEL, 300, 16);
    // The row is 3 * 88 + 2 * 7 = 278 wide in a client width of 300 + 75 = 375. The leftover 97
    // halves to 48, and the next buttons follow in steps of 95.
    EXPECT_EQ(Item(three, MSGBOX_FIRST), (RECT{48, 57, 136, 78}));
    EXPECT_EQ(Item(three, MSGBOX_SECOND), (RECT{143, 57, 231, 78}));
    EXPECT_EQ(Item(three, MSGBOX_THIRD), (RECT{238, 57, 326, 78}));

    // Set 0: the first button still has its (hidden) place, the others none.
    MsgBoxLayout none = Layout(MSGBOX_NO_BUTTONS, 0, 0);
    // The place follows from the lower box without buttons: 57 - 32 = 25 for the top edge.
    EXPECT_EQ(Item(none, MSGBOX_FIRST), (RECT{12, 25, 100, 46}));
    EXPECT_FALSE(MsgBoxItemRect(none, MSGBOX_SECOND, &rc));

    // An odd leftover truncates: (113 - 88) / 2 = 12.
    EXPECT_EQ(Item(Layout(MSGBOX_OK, 38, 0), MSGBOX_FIRST).left, 12);
}

// Each distance is scaled and rounded by itself before it is added up. At 120 dpi the 75 beside
// the text becomes 94, so the width is 300 + 94 = 394. A button becomes 110 wide and the gap 9, so
// the pair takes 229 and starts at (394 - 229) / 2 = 82.
TEST(MsgBoxLayoutMath, DistancesScaleWithTheDisplayTheMeasuredTextDoesNot) {
    // Yes/No (set 7) under a measured text of 300 x 40 pixels: the text is measured in the
    // scaled font already, so only the layout's own distances grow.
    struct Case { int dpi; SIZE client; RECT text, first, second; } cases[] = {
        {96, {375, 100}, {68, 12, 368, 52}, {96, 68, 184, 89}, {191, 68, 279, 89}},
        {120, {394, 115}, {85, 15, 385, 55}, {82, 75, 192, 101}, {201, 75, 311, 101}},
        {144, {413, 134}, {102, 18, 402, 58}, {69, 86, 201, 118}, {212, 86, 344, 118}},  // the 89-pixel minimum wins
        {192, {450, 178}, {136, 24, 436, 64}, {42, 114, 218, 156}, {232, 114, 408, 156}},
    };
    for (const Case& c : cases) {
        MsgBoxLayout l = Layout(MSGBOX_YES_NO_DEFAULT_NO, 300, 40);
        // The text size of 300 x 40 stays the same in all rows. Scaling it here too would count
        // the enlargement twice, because the font it was measured in has already grown.
        l.dpi = c.dpi;
        SIZE s = MsgBoxClientSize(l);
        EXPECT_EQ(s.cx, c.client.cx) << c.dpi;
        // At 144 dpi the text needs 40 + 90 = 130, but the minimum of 89 grows to 134 and wins. At
        // 120 dpi it is the other way round: 40 + 75 = 115 against 111.
        EXPECT_EQ(s.cy, c.client.cy) << c.dpi;
        EXPECT_EQ(Item(l, MSGBOX_TEXT), c.text) << c.dpi;
        EXPECT_EQ(Item(l, MSGBOX_FIRST), c.first) << c.dpi;
        EXPECT_EQ(Item(l, MSGBOX_SECOND), c.second) << c.dpi;
    }
}

// The text starts at a fixed (68, 12), whatever the button set, and its rectangle has exactly the
// measured size. Empty text gives an empty rectangle at that corner, not a failure.
TEST(MsgBoxLayoutMath, TextSitsRightOfTheIcon) {
    EXPECT_EQ(Item(Layout(MSGBOX_OK, 250, 45), MSGBOX_TEXT), (RECT{68, 12, 318, 57}));
    EXPECT_EQ(Item(Layout(MSGBOX_NO_BUTTONS, 0, 0), MSGBOX_TEXT), (RECT{68, 12, 68, 12}));
}

TEST(MsgBoxLayoutMath, WindowAddsTheFrameAndCentresOnTheReference) {
    // The client area is 112 x 89. The frame adds 3 + 4 to the width and 25 + 4 to the height,
    // which gives a window of 119 x 118.
    MsgBoxLayout l = Layout(MSGBOX_OK, 0, 0);
    l.frameLeft = 3;
    l.frameRight = 4;
    l.frameTop = 25;
    l.frameBottom = 4;
    l.reference = RECT{0, 0, 1280, 1024};
    // 119 x 118 on a 1280 x 1024 screen.
    EXPECT_EQ(Item(l, MSGBOX_WINDOW), (RECT{580, 453, 699, 571}));
    // A reference that does not start at the origin shifts the result with it: 100 + (536 - 119) /
    // 2 = 308 and 50 + (250 - 118) / 2 = 116.
    l.reference = RECT{100, 50, 636, 300};
    EXPECT_EQ(Item(l, MSGBOX_WINDOW), (RECT{308, 116, 427, 234}));
    // A reference smaller than the box: the division truncates toward zero.
    l.reference = RECT{10, 10, 30, 31};
    // Across, 20 - 119 = -99 halves to -49, and 10 - 49 = -39. The box may stick out of its
    // reference and even have negative coordinates; it is not pushed back onto the screen.
    EXPECT_EQ(Item(l, MSGBOX_WINDOW), (RECT{-39, -38, 80, 80}));
    // An unreadable placement gives the all-zero rectangle.
    l.reference = RECT{};
    // With nothing to centre on, the box ends up centred around the origin: -119 / 2 = -59, with
    // the right edge at -59 + 119 = 60.
    EXPECT_EQ(Item(l, MSGBOX_WINDOW), (RECT{-59, -59, 60, 59}));
}

// The result numbers depend on the set, not on the caption alone. No gives 2 in the Yes/No sets
// but 4 beside Cancel, where 2 belongs to Cancel. Code that asks a question has to read the answer
// with the set it passed in mind.
TEST(MsgBoxSets, CaptionsFocusDefaultAndResultsOfEverySet) {
    enum { OK = 0, CANCEL = 1, YES = 2, NO = 3, NONE = -1 };
    const int F = IDC_BOX_FIRST, S = IDC_BOX_SECOND, T = IDC_BOX_THIRD;
    struct Case {
        MsgBoxButtons set;
        int caption[3];
        // Focus and default are separate: a default of 0 means the set names no default button,
        // although one of its buttons still gets the focus. Set 7 names its second button for
        // both, which is what preselects No.
        int focus, def;
        int results[3];  // first, second, third; 0: nothing happens
    } cases[] = {
        {MSGBOX_NO_BUTTONS, {NONE, NONE, NONE}, 0, 0, {1, 0, 0}},
        {MSGBOX_OK, {OK, NONE, NONE}, F, F, {1, 0, 0}},
        {MSGBOX_OK_CANCEL, {OK, CANCEL, NONE}, F, 0, {1, 2, 0}},
        {MSGBOX_OK_3, {OK, NONE, NONE}, F, F, {1, 0, 0}},
        {MSGBOX_YES_NO, {YES, NO, NONE}, F, 0, {1, 2, 0}},
        {MSGBOX_OK_NO_CANCEL, {OK, NO, CANCEL}, F, 0, {1, 4, 2}},
        {MSGBOX_YES_NO_6, {YES, NO, NONE}, F, 0, {1, 2, 0}},
        {MSGBOX_YES_NO_DEFAULT_NO, {YES, NO, NONE}, S, S, {1, 2, 0}},
        {UnlistedSet(8), {OK, NONE, NONE}, F, F, {1, 0, 0}},
        {UnlistedSet(-1), {OK, NONE, NONE}, F, F, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        MsgBoxButtonSet d = DescribeMsgBoxButtons(c.set);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(d.caption[i], c.caption[i]) << "set " << c.set << " button " << i;
        EXPECT_EQ(d.focusId, c.focus) << "set " << c.set;
        EXPECT_EQ(d.defaultId, c.def) << "set " << c.set;
        // The first button gives 1 even in the set without buttons, where it is hidden. The other
        // two give 0 wherever the set does not have them.
        EXPECT_EQ(MsgBoxButtonResult(c.set, F), c.results[0]) << "set " << c.set;
        EXPECT_EQ(MsgBoxButtonResult(c.set, S), c.results[1]) << "set " << c.set;
        EXPECT_EQ(MsgBoxButtonResult(c.set, T), c.results[2]) << "set " << c.set;
    }
}

// An unlisted icon kind gets the same picture as the exclamation kind, but it does not count as an
// error. The picture therefore cannot be used to tell whether a box reports an error.
TEST(MsgBoxSets, IconKindsAndCaptions) {
    struct Case { MsgBoxIcon icon; int resource; bool error; } cases[] = {
        {MSGBOX_ICON_INFORMATION, 32516, false}, {MSGBOX_ICON_INFORMATION_1, 32516, false},
        {MSGBOX_ICON_QUESTION, 32514, false},    {MSGBOX_ICON_HAND, 32513, false},
        {MSGBOX_ICON_HAND_5, 32513, false},      {MSGBOX_ICON_EXCLAMATION, 32515, true},
        {UnlistedIcon(6), 32515, false},         {UnlistedIcon(-1), 32515, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MsgBoxIconResource(c.icon), MAKEINTRESOURCEW(c.resource)) << c.icon;
        EXPECT_EQ(MsgBoxIsErrorKind(c.icon), c.error) << c.icon;
        RunValues values;
        CLanguageTexts texts(values);
        // The box is never run here, so its icon has to be loaded by the constructor already. The
        // handles can be compared directly because LoadIcon returns shared handles for the
        // system's own icons.
        CDlgMsgBox box(texts, L"", c.icon, MSGBOX_OK, -1, nullptr);
        EXPECT_EQ(box.m_hIcon, ::LoadIconW(nullptr, MAKEINTRESOURCEW(c.resource))) << c.icon;
    }
}

// ---------------------------------------------------------------------------
// The real box

namespace {

// Numbers from WM_APP up are left to applications, so the marker cannot be mistaken for a message
// of the system or of a standard control.
constexpr UINT kMarker = WM_APP + 7;

// The box with two observation points: the end of its first layout, and a marker
// message that only arrives while its modal loop still runs.
class TestBox : public CDlgMsgBox {
public:
    using CDlgMsgBox::CDlgMsgBox;
    // The box's thread writes these and the driving thread reads them, hence the atomics. Once the
    // driver sees measured as true, it may also read the plain members m_nTextWidth and
    // m_nTextHeight, because the layout wrote them before the flag was set.
    std::atomic<bool> measured{false};
    std::atomic<HWND> hwnd{nullptr};
    std::atomic<int> markers{0};

    // The marker is counted and swallowed here, so the box's own handling never sees it and cannot
    // react to it. Everything else passes through unchanged.
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
        if (msg == kMarker) {
            ++markers;
            return 0;
        }
        return CDlgMsgBox::WindowProc(msg, wp, lp);
    }

protected:
    BOOL OnInitDialog() override {
        BOOL r = CDlgMsgBox::OnInitDialog();
        // Stored during initialisation, which comes before the dialog is first painted. The driver
        // waits for measured, which a paint sets, so it finds a valid handle here.
        hwnd = m_hWnd;
        return r;
    }
    void OnPaint() override {
        CDlgMsgBox::OnPaint();
        // Checked after the base class has painted, so the driver starts on a box that has both
        // its layout and its first picture.
        if (m_bMeasured) measured = true;
    }
};

// Lets every message posted so far, and those their handling posts in turn, be
// handled; false when the box's loop stopped handling messages (the box ended).
bool Settle(TestBox& box) {
    // Posted messages are handled in order. The first marker comes after everything posted so far,
    // and the next ones come after whatever that handling posted in turn. One round would miss
    // such follow-up messages.
    for (int round = 0; round < 3; ++round) {
        // The count is read before the marker is posted. Read afterwards, it could already include
        // the new marker, and the wait would then run out although the box is still alive.
        int before = box.markers;
        ::PostMessageW(box.hwnd, kMarker, 0, 0);
        if (!ui::WaitUntil([&] { return box.markers > before; }, 3000)) return false;
    }
    return true;
}

// Posts the notification a button sends when clicked, without touching the button itself. This
// also works for hidden buttons, and it returns at once instead of waiting for the box to handle
// it.
void Press(HWND box, int id) {
    ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(box, id)));
}

// Runs the box modally here while `drive` works it from another thread once it is laid
// out. A box still open afterwards is ended through its time-out path, so no test hangs.
INT_PTR RunBox(TestBox& box, const std::function<void(HWND)>& drive) {
    // The worker has to start before DoModal, which does not return until the box has ended. The
    // box itself must run on the calling thread, since a window's messages go to the thread that
    // created it.
    std::thread worker([&] {
        if (!ui::WaitUntil([&] { return box.measured.load(); })) {
            ADD_FAILURE() << "the box was never laid out";
        } else {
            drive(box.hwnd);
        }
        // Still null if the box never got through its initialisation. In that case there is no
        // window to wait for or to end.
        HWND h = box.hwnd;
        if (h && !ui::WaitGone(h, 5000)) {
            ADD_FAILURE() << "the box did not end";
            ::PostMessageW(h, WM_TIMER, kMsgBoxTimerId, 0);
        }
    });
    INT_PTR result = box.DoModal();
    // The worker uses box and drive by reference, so it has to finish before this function returns
    // and they can go away.
    worker.join();
    return result;
}

SIZE ClientSize(HWND h) {
    RECT rc;
    ::GetClientRect(h, &rc);
    // A client rectangle starts at (0, 0), so its right and bottom edges are the width and the
    // height.
    return SIZE{rc.right, rc.bottom};
}

RECT ChildRect(HWND box, int id) {
    RECT rc;
    // GetWindowRect gives screen coordinates. Mapping the rectangle as two points turns them into
    // client coordinates of the box, which is what the layout arithmetic uses.
    HWND item = ::GetDlgItem(box, id);
    ::GetWindowRect(item, &rc);
    ::MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&rc), 2);
    return rc;
}

// The low four bits of a button's style hold its type as a number, not as separate flags. They
// have to be masked out and compared as a whole.
bool IsDefault(HWND button) { return (::GetWindowLongW(button, GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON; }

// Extent of the widest line and the height of all lines, measured independently.
SIZE MeasureLines(const std::wstring& text, const RunValues& values) {
    fw::Font font;
    // The height and the language choice have to match the font the box uses. Otherwise the sizes
    // measured here no longer equal the box's own.
    font.CreateFontIndirect(MakeLanguageFont(-14, IsJapaneseLang(values.m_szLang)));
    HDC dc = ::GetDC(nullptr);
    // The previous font is kept so that it can be selected again at the end. A font must not be
    // deleted while a device context still holds it, and this one goes away with the function.
    HGDIOBJ old = ::SelectObject(dc, font.Get());
    TEXTMETRICW tm;
    ::GetTextMetricsW(dc, &tm);
    SIZE out = {0, 0};
    size_t start = 0;
    // The body runs at least once, so empty text still counts as one line high. A newline at the
    // end likewise adds an empty line.
    for (;;) {
        size_t end = text.find(L'\n', start);
        std::wstring line = text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        SIZE s = {};
        ::GetTextExtentPoint32W(dc, line.c_str(), static_cast<int>(line.size()), &s);
        if (s.cx > out.cx) out.cx = s.cx;
        // Lines are stacked by the font's full height without extra leading, so three lines are
        // exactly three times tmHeight.
        out.cy += tm.tmHeight;
        if (end == std::wstring::npos) break;
        start = end + 1;
    }
    ::SelectObject(dc, old);
    ::ReleaseDC(nullptr, dc);
    return out;
}

// The box's texts in the language of the test's own values, English unless changed.
class MsgBoxTest : public ::testing::Test {
protected:
    void SetUp() override { SetRunLang(values, "ENGLISH"); }
    // Must stay declared before texts, which is built from it: members are constructed in the
    // order of declaration and destroyed in reverse. Tests change the language here after texts
    // exists, and texts follows because it looks the language up when it is used.
    RunValues values;
    CLanguageTexts texts{values};
};

}  // namespace

TEST_F(MsgBoxTest, EmptyTextWithOneButtonIsCentredOnTheScreen) {
    TestBox box(texts, L"", MSGBOX_ICON_INFORMATION, MSGBOX_OK, -1, nullptr);
    INT_PTR result = RunBox(box, [&](HWND h) {
        // The smallest box with one button is 102 x 89, unless the system demands more. As in the
        // other tests on the real box, these are unscaled distances, so they hold on a 96 dpi
        // display.
        const int W = std::max(::GetSystemMetrics(SM_CXMIN), 102), H = std::max(::GetSystemMetrics(SM_CYMIN), 89);
        SIZE client = ClientSize(h);
        EXPECT_EQ(client.cx, W);
        EXPECT_EQ(client.cy, H);
        EXPECT_EQ(ChildRect(h, IDC_BOX_FIRST), (RECT{(W - 88) / 2, H - 32, (W - 88) / 2 + 88, H - 11}));
        RECT win, desk;
        ::GetWindowRect(h, &win);
        ::GetWindowRect(::GetDesktopWindow(), &desk);
        // The desktop window starts at (0, 0), so its right and bottom edges serve as its size.
        // The halves truncate just as in the layout arithmetic.
        EXPECT_EQ(win.left, (desk.right - (win.right - win.left)) / 2);
        EXPECT_EQ(win.top, (desk.bottom - (win.bottom - win.top)) / 2);

        ui::Box seen = ui::WaitBox(::GetCurrentProcessId());
        EXPECT_EQ(seen.hwnd, h);
        EXPECT_EQ(seen.caption, L"<Attention>");
        EXPECT_EQ(seen.text, L"");
        EXPECT_EQ(seen.buttons, std::vector<std::wstring>{L"OK"});
        EXPECT_EQ(ui::Focused(h), ::GetDlgItem(h, IDC_BOX_FIRST));
        EXPECT_TRUE(IsDefault(::GetDlgItem(h, IDC_BOX_FIRST)));
        // The text control is shown where the (empty) text is: no width, one line high.
        EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(h, IDC_BOX_TEXT)));
        EXPECT_EQ(ChildRect(h, IDC_BOX_TEXT), (RECT{68, 12, 68, 12 + box.m_nTextHeight}));
        EXPECT_TRUE(seen.Press(L"OK"));
    });
    EXPECT_EQ(result, 1);
}

TEST_F(MsgBoxTest, ThreeLinesWithYesAndNoPreselectingNo) {
    // The sixty W make the middle line the widest. Measuring just the first or the last line would
    // give too small a width.
    const std::wstring text = L"Data already exists.\n" + std::wstring(60, L'W') + L"\nWould you like to overwrite?";
    // Each answer ends its box, so every round builds a new one.
    for (const wchar_t* press : {L"Yes", L"No"}) {
        TestBox box(texts, text, MSGBOX_ICON_QUESTION, MSGBOX_YES_NO_DEFAULT_NO, -1, nullptr);
        INT_PTR result = RunBox(box, [&](HWND h) {
            SIZE lines = MeasureLines(text, values);
            EXPECT_EQ(box.m_nTextWidth, lines.cx);
            EXPECT_EQ(box.m_nTextHeight, lines.cy);
            const int W = std::max({::GetSystemMetrics(SM_CXMIN), 197, static_cast<int>(lines.cx) + 75});
            const int H = std::max({::GetSystemMetrics(SM_CYMIN), 89, static_cast<int>(lines.cy) + 60});
            EXPECT_EQ(ClientSize(h).cx, W);
            EXPECT_EQ(ClientSize(h).cy, H);
            // 183 is the width of two buttons and the gap between them, 88 + 7 + 88. The second
            // button starts 95 after the first.
            const int x0 = (W - 183) / 2;
            EXPECT_EQ(ChildRect(h, IDC_BOX_FIRST), (RECT{x0, H - 32, x0 + 88, H - 11}));
            EXPECT_EQ(ChildRect(h, IDC_BOX_SECOND), (RECT{x0 + 95, H - 32, x0 + 183, H - 11}));
            EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(h, IDC_BOX_THIRD)));

            // The text control shows the text in the text's place, from its first column on,
            // and gives it to a screen reader as its name.
            EXPECT_EQ(ChildRect(h, IDC_BOX_TEXT), (RECT{68, 12, 68 + lines.cx, 12 + lines.cy}));
            ui::Accessible read = ui::AccessibleOf(::GetDlgItem(h, IDC_BOX_TEXT));
            EXPECT_TRUE(read.found);
            EXPECT_EQ(read.name, text);
            EXPECT_FALSE(read.Invisible());
            EXPECT_TRUE(Settle(box));
            HDC dc = ::GetDC(h);
            // Counts pixels that differ from the dialog background in the first ten columns of the
            // text area. Text that was missing, or drawn further right, would leave them almost
            // empty.
            int ink = 0;
            for (int y = 12; y < 12 + lines.cy; ++y)
                for (int x = 68; x < 78; ++x) ink += ::GetPixel(dc, x, y) != ::GetSysColor(COLOR_BTNFACE);
            ::ReleaseDC(h, dc);
            EXPECT_GT(ink, 10);

            ui::Box seen = ui::WaitBox(::GetCurrentProcessId());
            EXPECT_EQ(seen.caption, L"<Attention>");
            EXPECT_EQ(seen.text, text);
            EXPECT_EQ(seen.buttons, (std::vector<std::wstring>{L"Yes", L"No"}));
            EXPECT_EQ(ui::Focused(h), ::GetDlgItem(h, IDC_BOX_SECOND));
            EXPECT_TRUE(IsDefault(::GetDlgItem(h, IDC_BOX_SECOND)));
            EXPECT_FALSE(IsDefault(::GetDlgItem(h, IDC_BOX_FIRST)));
            EXPECT_TRUE(seen.Press(press));
        });
        // Turned into a string because comparing the two pointers would compare addresses, not
        // captions.
        EXPECT_EQ(result, std::wstring(press) == L"Yes" ? 1 : 2);
    }
}

TEST_F(MsgBoxTest, ThreeButtonsUnderALongLine) {
    const std::wstring text(50, L'M');
    struct Case { const wchar_t* press; INT_PTR result; } cases[] = {{L"OK", 1}, {L"No", 4}, {L"Cancel", 2}};
    for (const Case& c : cases) {
        TestBox box(texts, text, MSGBOX_ICON_EXCLAMATION, MSGBOX_OK_NO_CANCEL, -1, nullptr);
        INT_PTR result = RunBox(box, [&](HWND h) {
            // 292 is what three buttons need. The text width is taken from the box here, since the
            // three-line test already checks it against an independent measurement.
            const int W = std::max({::GetSystemMetrics(SM_CXMIN), 292, box.m_nTextWidth + 75});
            const int H = ClientSize(h).cy;
            EXPECT_EQ(ClientSize(h).cx, W);
            // The row of three is 3 * 88 + 2 * 7 = 278 wide, so the third button starts 190 after
            // the first.
            const int x0 = (W - 278) / 2;
            EXPECT_EQ(ChildRect(h, IDC_BOX_FIRST).left, x0);
            EXPECT_EQ(ChildRect(h, IDC_BOX_SECOND).left, x0 + 95);
            EXPECT_EQ(ChildRect(h, IDC_BOX_THIRD), (RECT{x0 + 190, H - 32, x0 + 278, H - 11}));
            ui::Box seen = ui::WaitBox(::GetCurrentProcessId());
            // Of the listed icon kinds, the exclamation is the one that counts as an error, and it
            // changes the caption from <Attention> to <Error>.
            EXPECT_EQ(seen.caption, L"<Error>");
            EXPECT_EQ(seen.buttons, (std::vector<std::wstring>{L"OK", L"No", L"Cancel"}));
            EXPECT_EQ(ui::Focused(h), ::GetDlgItem(h, IDC_BOX_FIRST));
            EXPECT_TRUE(seen.Press(c.press));
        });
        EXPECT_EQ(result, c.result) << c.press;
    }
}

TEST_F(MsgBoxTest, EveryButtonOfEverySet) {
    struct Case { MsgBoxButtons set; const wchar_t* captions; int id; INT_PTR result; } cases[] = {
        {MSGBOX_OK, L"OK", IDC_BOX_FIRST, 1},
        {MSGBOX_OK_CANCEL, L"OK|Cancel", IDC_BOX_FIRST, 1}, {MSGBOX_OK_CANCEL, L"OK|Cancel", IDC_BOX_SECOND, 2},
        {MSGBOX_OK_3, L"OK", IDC_BOX_FIRST, 1},
        {MSGBOX_YES_NO, L"Yes|No", IDC_BOX_FIRST, 1}, {MSGBOX_YES_NO, L"Yes|No", IDC_BOX_SECOND, 2},
        {MSGBOX_OK_NO_CANCEL, L"OK|No|Cancel", IDC_BOX_FIRST, 1}, {MSGBOX_OK_NO_CANCEL, L"OK|No|Cancel", IDC_BOX_SECOND, 4},
        {MSGBOX_OK_NO_CANCEL, L"OK|No|Cancel", IDC_BOX_THIRD, 2},
        {MSGBOX_YES_NO_6, L"Yes|No", IDC_BOX_FIRST, 1}, {MSGBOX_YES_NO_6, L"Yes|No", IDC_BOX_SECOND, 2},
        {MSGBOX_YES_NO_DEFAULT_NO, L"Yes|No", IDC_BOX_FIRST, 1}, {MSGBOX_YES_NO_DEFAULT_NO, L"Yes|No", IDC_BOX_SECOND, 2},
        {UnlistedSet(42), L"OK", IDC_BOX_FIRST, 1},
    };
    for (const Case& c : cases) {
        TestBox box(texts, L"Choose.", MSGBOX_ICON_INFORMATION, c.set, -1, nullptr);
        INT_PTR result = RunBox(box, [&](HWND h) {
            ui::Box seen = ui::WaitBox(::GetCurrentProcessId());
            std::wstring joined;
            for (const auto& b : seen.buttons) joined += (joined.empty() ? L"" : L"|") + b;
            EXPECT_EQ(joined, c.captions) << "set " << c.set;
            // Buttons that the set hides do nothing even when their command arrives.
            for (int id : {IDC_BOX_SECOND, IDC_BOX_THIRD}) {
                if (!::IsWindowVisible(::GetDlgItem(h, id))) Press(h, id);
            }
            // This has to come before the real press. Afterwards the box has ended anyway, and
            // nothing would show whether a hidden button had done it.
            EXPECT_TRUE(Settle(box)) << "set " << c.set << ": a hidden button ended the box";
            Press(h, c.id);
        });
        EXPECT_EQ(result, c.result) << "set " << c.set << " button " << c.id;
    }
}

TEST_F(MsgBoxTest, CentresOnTheOwnersNormalPosition) {
    fw::Wnd owner;
    // A popup without a frame takes exactly the given place and size, so the expected centre can
    // be worked out from 100, 80, 600 and 400.
    owner.m_hWnd = ::CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP | WS_VISIBLE, 100, 80, 600, 400, nullptr,
                                     nullptr, nullptr, nullptr);
    TestBox box(texts, L"Centred.", MSGBOX_ICON_INFORMATION, MSGBOX_OK, -1, &owner);
    INT_PTR result = RunBox(box, [&](HWND h) {
        EXPECT_EQ(::GetWindow(h, GW_OWNER), owner.m_hWnd);
        EXPECT_FALSE(::IsWindowEnabled(owner.m_hWnd));  // the owner waits while the box is open
        RECT win;
        ::GetWindowRect(h, &win);
        EXPECT_EQ(win.left, 100 + (600 - (win.right - win.left)) / 2);
        EXPECT_EQ(win.top, 80 + (400 - (win.bottom - win.top)) / 2);
        Press(h, IDC_BOX_FIRST);
    });
    EXPECT_EQ(result, 1);
    // The owner must be usable again once DoModal has returned, otherwise the program's window
    // would stay dead after a message.
    EXPECT_TRUE(::IsWindowEnabled(owner.m_hWnd));
    ::DestroyWindow(owner.m_hWnd);
}

TEST_F(MsgBoxTest, TimeOutEndsABoxWithoutButtons) {
    TestBox box(texts, L"Closing by itself.", MSGBOX_ICON_INFORMATION, MSGBOX_NO_BUTTONS, 300, nullptr);
    // These checks run while the time-out is already counting, so they have to stay short.
    INT_PTR result = RunBox(box, [&](HWND h) {
        for (int id : {IDC_BOX_FIRST, IDC_BOX_SECOND, IDC_BOX_THIRD}) EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(h, id)));
        EXPECT_EQ(ui::WaitBox(::GetCurrentProcessId()).buttons.size(), 0u);
    });
    EXPECT_EQ(result, 1);
}

TEST_F(MsgBoxTest, TimeOutAlsoEndsABoxWithButtons) {
    TestBox box(texts, L"Question?", MSGBOX_ICON_QUESTION, MSGBOX_YES_NO, 300, nullptr);
    // Nobody presses anything here. The time-out gives 1, the same number as Yes, so the caller of
    // a question with a time-out cannot tell the two apart.
    EXPECT_EQ(RunBox(box, [](HWND) {}), 1);
}

TEST_F(MsgBoxTest, KeysNeverEndABoxWithoutButtons) {
    TestBox box(texts, L"Only the time-out ends me.", MSGBOX_ICON_INFORMATION, MSGBOX_NO_BUTTONS, -1, nullptr);
    INT_PTR result = RunBox(box, [&](HWND h) {
        // No button is shown that could take the keys, so they go to the box window itself.
        for (UINT vk : {VK_SPACE, VK_ESCAPE, VK_RETURN}) ui::Key(h, vk);
        ui::SysKey(h, VK_F4);
        EXPECT_TRUE(Settle(box)) << "a key ended the box";
        ::PostMessageW(h, WM_TIMER, kMsgBoxTimerId, 0);  // what the time-out does
    });
    EXPECT_EQ(result, 1);
}

TEST_F(MsgBoxTest, EscapeAndAltF4NeverEndABox) {
    TestBox box(texts, L"Answer with a button.", MSGBOX_ICON_QUESTION, MSGBOX_OK_CANCEL, -1, nullptr);
    INT_PTR result = RunBox(box, [&](HWND h) {
        // Keys reach a dialog through the focused control, so Escape and Alt+F4 are tried there,
        // and Alt+F4 on the box itself too. The posted messages then cover the close commands and
        // the standard IDs behind Enter and Escape.
        HWND focus = ui::Focused(h);
        ui::Key(focus, VK_ESCAPE);
        ui::SysKey(focus, VK_F4);
        ui::SysKey(h, VK_F4);
        ::PostMessageW(h, WM_SYSCOMMAND, SC_CLOSE, 0);
        ::PostMessageW(h, WM_CLOSE, 0, 0);
        ::PostMessageW(h, WM_COMMAND, IDCANCEL, 0);
        ::PostMessageW(h, WM_COMMAND, IDOK, 0);
        // The final result cannot prove this alone: the second button gives 2, which is also the
        // value of IDCANCEL. The box has to be shown alive before that button is pressed.
        EXPECT_TRUE(Settle(box)) << "the box ended without its buttons";
        Press(h, IDC_BOX_SECOND);
    });
    EXPECT_EQ(result, 2);
}

TEST_F(MsgBoxTest, TabGoesLeftToRightOverTheShownButtons) {
    // The first entry is the button focused at the start, and each further one is the focus after
    // another Tab. The last entry shows the wrap-around; with a single button, Tab stays where it
    // is.
    struct Case { MsgBoxButtons set; std::vector<int> tabs; } cases[] = {
        {MSGBOX_OK_NO_CANCEL, {IDC_BOX_FIRST, IDC_BOX_SECOND, IDC_BOX_THIRD, IDC_BOX_FIRST}},
        {MSGBOX_YES_NO_DEFAULT_NO, {IDC_BOX_SECOND, IDC_BOX_FIRST, IDC_BOX_SECOND}},
        {MSGBOX_OK, {IDC_BOX_FIRST, IDC_BOX_FIRST}},
    };
    for (const Case& c : cases) {
        TestBox box(texts, L"Which one?", MSGBOX_ICON_QUESTION, c.set, -1, nullptr);
        RunBox(box, [&](HWND h) {
            // The shown buttons, in window order, stand left to right.
            EXPECT_EQ(taborder::Faults(taborder::ChildrenOf(h), true), std::vector<std::wstring>()) << c.set;
            std::vector<int> seen = {::GetDlgCtrlID(ui::Focused(h))};
            for (size_t i = 1; i < c.tabs.size(); ++i) {
                HWND before = ui::Focused(h);
                ui::Key(before, VK_TAB);
                // The focus moves when the box's thread handles the key, so it must not be read
                // before that.
                EXPECT_TRUE(Settle(box));
                seen.push_back(::GetDlgCtrlID(ui::Focused(h)));
            }
            EXPECT_EQ(seen, c.tabs) << "set " << c.set;
            Press(h, IDC_BOX_FIRST);
        });
    }
}

TEST_F(MsgBoxTest, EnterPressesTheFocusedButton) {
    TestBox box(texts, L"Overwrite?", MSGBOX_ICON_QUESTION, MSGBOX_YES_NO_DEFAULT_NO, -1, nullptr);
    // The focus is on No from the start, so Enter alone answers the question. The driver does
    // nothing more, and RunBox waits for the box to go.
    INT_PTR result = RunBox(box, [&](HWND h) { ui::Key(ui::Focused(h), VK_RETURN); });
    EXPECT_EQ(result, 2);  // No is preselected
}

TEST_F(MsgBoxTest, ShowMessageInEnglish) {
    // ShowMessage creates its own box, so RunBox cannot be used. The worker finds the box through
    // the process instead, and it has to be running before ShowMessage blocks this thread.
    std::thread worker([] {
        ui::Box seen = ui::WaitBox(::GetCurrentProcessId());
        EXPECT_EQ(seen.caption, L"<Attention>");
        EXPECT_EQ(seen.text, L"Correction values were created successfully.");
        EXPECT_EQ(seen.buttons, std::vector<std::wstring>{L"OK"});
        EXPECT_TRUE(seen.Press(L"OK"));
    });
    // With the code 0 the box shows the message text alone, without a line for an error code.
    texts.ShowMessage(MSG_CREATE_SUCCESS, MSG_STYLE_NOTICE, 0);
    worker.join();
}

TEST_F(MsgBoxTest, ShowMessageInJapaneseWithAnErrorCode) {
    SetRunLang(values, "JAPANESE");
    std::thread worker([] {
        ui::Box seen = ui::WaitBox(::GetCurrentProcessId());
        EXPECT_EQ(seen.caption, L"\uFF1C\u30A8\u30E9\u30FC\uFF1E");
        EXPECT_EQ(seen.text, L"\u500B\u4F53ID\u306E\u8AAD\u307F\u8FBC\u307F\u306B\u5931\u6557\u3057\u307E\u3057\u305F\n"
                             L"\u30A8\u30E9\u30FC\u30B3\u30FC\u30C9: 10003");
        EXPECT_EQ(seen.buttons, std::vector<std::wstring>{L"OK"});
        EXPECT_TRUE(seen.Press(L"OK"));
    });
    // A code other than 0 is shown on a line of its own below the message, and the error style
    // selects the error caption.
    texts.ShowMessage(MSG_ID_FAILED, MSG_STYLE_ERROR, 10003);
    worker.join();
}

TEST_F(MsgBoxTest, JapaneseButtonCaptions) {
    // Written in lower case here and in capitals in the test before: both spellings select
    // Japanese.
    SetRunLang(values, "japanese");
    TestBox box(texts, L"?", MSGBOX_ICON_QUESTION, MSGBOX_OK_NO_CANCEL, -1, nullptr);
    INT_PTR result = RunBox(box, [&](HWND h) {
        ui::Box seen = ui::WaitBox(::GetCurrentProcessId());
        EXPECT_EQ(seen.caption, L"\uFF1C\u304A\u77E5\u3089\u305B\uFF1E");
        // OK keeps its Latin caption in Japanese, while No and Cancel are translated. The result
        // numbers do not depend on the language, so Cancel still gives 2.
        EXPECT_EQ(seen.buttons, (std::vector<std::wstring>{L"OK", L"\u3044\u3044\u3048", L"\u30AD\u30E3\u30F3\u30BB\u30EB"}));
        EXPECT_TRUE(seen.Press(L"\u30AD\u30E3\u30F3\u30BB\u30EB"));
    });
    EXPECT_EQ(result, 2);
}
