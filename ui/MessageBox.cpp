#include "ui/MessageBox.h"

#include <algorithm>
#include <cstdlib>

#include "res/resource.h"
#include "ui/Catalogue.h"

namespace {

// Layout constants, in pixels at 96 dpi.
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 21;
constexpr int kButtonPitch = 95;      // button width and the 7-pixel gap
// With a button height of 21 this leaves 11 pixels below the buttons.
constexpr int kButtonsTopFromBottom = 32;
constexpr int kTextLeft = 68;         // right of the 32-pixel icon at (10, 10)
constexpr int kTextTop = 12;
constexpr int kIconPos = 10;
constexpr int kIconSize = 32;
// Negative, so GDI takes it as the height of the characters and not of the whole text cell.
constexpr int kBoxFontHeight = -14;

// The layout's distances for one display scale.
struct Metrics {
    // The initialisers read the parameter dpi; the member of the same name is declared last and so
    // is set last.
    explicit Metrics(int dpi)
        : buttonWidth(ScaleForDpi(kButtonWidth, dpi)),
          buttonHeight(ScaleForDpi(kButtonHeight, dpi)),
          buttonPitch(ScaleForDpi(kButtonPitch, dpi)),
          buttonsTopFromBottom(ScaleForDpi(kButtonsTopFromBottom, dpi)),
          textLeft(ScaleForDpi(kTextLeft, dpi)),
          textTop(ScaleForDpi(kTextTop, dpi)),
          dpi(dpi) {}
    int Scale(int pixels) const { return ScaleForDpi(pixels, dpi); }
    int buttonWidth, buttonHeight, buttonPitch, buttonsTopFromBottom, textLeft, textTop, dpi;
};

}  // namespace

int MsgBoxButtonCount(MsgBoxButtons buttons) {
    switch (buttons) {
    case MSGBOX_NO_BUTTONS: return 0;
    case MSGBOX_OK_CANCEL: case MSGBOX_YES_NO: case MSGBOX_YES_NO_6: case MSGBOX_YES_NO_DEFAULT_NO: return 2;
    case MSGBOX_OK_NO_CANCEL: return 3;
    default: return 1;
    }
}

// The extra 7 in the width is the right margin, already added to kTextLeft in the 75. The two
// heights for a set without buttons are 32 smaller, as there is no button strip. For one OK button
// and a text of 200 by 32 at 96 dpi, the width is max(102, 68, 275) = 275 and the height max(32,
// 89, 92) = 92, unless the system minimums are larger.
SIZE MsgBoxClientSize(const MsgBoxLayout& l) {
    const Metrics m(l.dpi);
    int n = MsgBoxButtonCount(l.buttons);
    int w = std::max({l.minWidth, m.buttonPitch * n + m.Scale(7), m.textLeft, l.textWidth + m.Scale(75)});
    int h = std::max({l.minHeight, m.Scale(32), m.Scale(n == 0 ? 57 : 89), l.textHeight + m.Scale(n == 0 ? 28 : 60)});
    return SIZE{w, h};
}

bool MsgBoxItemRect(const MsgBoxLayout& l, MsgBoxPart part, RECT* rc) {
    const Metrics m(l.dpi);
    const int n = MsgBoxButtonCount(l.buttons);
    const SIZE client = MsgBoxClientSize(l);
    switch (part) {
    case MSGBOX_WINDOW: {
        int width = client.cx + l.frameLeft + l.frameRight;
        int height = client.cy + l.frameTop + l.frameBottom;
        const RECT& ref = l.reference;
        // The box is centred on the reference: one 300 wide over an owner from 100 to 900 starts
        // at 100 + (800 - 300) / 2 = 350. Nothing keeps it inside, so a box larger than the
        // reference sticks out on both sides.
        int left = ref.left + (ref.right - ref.left - width) / 2;
        int top = ref.top + (ref.bottom - ref.top - height) / 2;
        *rc = RECT{left, top, left + width, top + height};
        return true;
    }
    case MSGBOX_TEXT:
        *rc = RECT{m.textLeft, m.textTop, m.textLeft + l.textWidth, m.textTop + l.textHeight};
        return true;
    case MSGBOX_FIRST:
    case MSGBOX_SECOND:
    case MSGBOX_THIRD: {
        int index = part == MSGBOX_FIRST ? 0 : part == MSGBOX_SECOND ? 1 : 2;
        // The first button gets a rectangle even in a set without buttons, where its control is
        // hidden; std::max below keeps the row at least one button wide for that case.
        if (index > 0 && index >= n) return false;
        // The row has one gap fewer than buttons. Two buttons at 96 dpi take 88 + 95 = 183, so in
        // a client width of 275 they start at 46 and 141.
        int row = m.buttonWidth + m.buttonPitch * (std::max(n, 1) - 1);
        int x = (client.cx - row) / 2 + m.buttonPitch * index;
        int top = client.cy - m.buttonsTopFromBottom;
        *rc = RECT{x, top, x + m.buttonWidth, top + m.buttonHeight};
        return true;
    }
    }
    return false;
}

// The number of captions shown must equal MsgBoxButtonCount, or the row is centred for the wrong
// number of buttons. A new set needs its case here, there and in MsgBoxButtonResult; without one
// it behaves as a single OK.
MsgBoxButtonSet DescribeMsgBoxButtons(MsgBoxButtons buttons) {
    // These values index m_strButton, so they must keep the order in which LoadButtonCaptions
    // fills it.
    enum { OK = 0, CANCEL = 1, YES = 2, NO = 3, NONE = -1 };
    switch (buttons) {
    case MSGBOX_NO_BUTTONS: return {{NONE, NONE, NONE}, 0, 0};
    case MSGBOX_OK_CANCEL: return {{OK, CANCEL, NONE}, IDC_BOX_FIRST, 0};
    case MSGBOX_YES_NO: case MSGBOX_YES_NO_6: return {{YES, NO, NONE}, IDC_BOX_FIRST, 0};
    case MSGBOX_YES_NO_DEFAULT_NO: return {{YES, NO, NONE}, IDC_BOX_SECOND, IDC_BOX_SECOND};
    case MSGBOX_OK_NO_CANCEL: return {{OK, NO, CANCEL}, IDC_BOX_FIRST, 0};
    default: return {{OK, NONE, NONE}, IDC_BOX_FIRST, IDC_BOX_FIRST};
    }
}

// Cancel gives 2 whether it is the second of two buttons or the third of three, so a caller can
// test for it in the same way; the No between them needs its own code, 4.
int MsgBoxButtonResult(MsgBoxButtons buttons, int controlId) {
    switch (controlId) {
    case IDC_BOX_FIRST: return MSGBOX_RESULT_FIRST;
    case IDC_BOX_SECOND:
        if (buttons == MSGBOX_OK_CANCEL || buttons == MSGBOX_YES_NO || buttons == MSGBOX_YES_NO_6 ||
            buttons == MSGBOX_YES_NO_DEFAULT_NO)
            return MSGBOX_RESULT_SECOND;
        return buttons == MSGBOX_OK_NO_CANCEL ? MSGBOX_RESULT_NO_OF_THREE : MSGBOX_RESULT_NONE;
    case IDC_BOX_THIRD: return buttons == MSGBOX_OK_NO_CANCEL ? MSGBOX_RESULT_SECOND : MSGBOX_RESULT_NONE;
    default: return MSGBOX_RESULT_NONE;
    }
}

// These are shared system icons, so the box never destroys the handle it loads.
LPCWSTR MsgBoxIconResource(MsgBoxIcon icon) {
    switch (icon) {
    // The program builds without UNICODE, so the W forms of the IDI_ names are spelled out.
    case MSGBOX_ICON_INFORMATION: case MSGBOX_ICON_INFORMATION_1: return MAKEINTRESOURCEW(32516);  // IDI_ASTERISK
    case MSGBOX_ICON_QUESTION: return MAKEINTRESOURCEW(32514);                                   // IDI_QUESTION
    case MSGBOX_ICON_HAND: case MSGBOX_ICON_HAND_5: return MAKEINTRESOURCEW(32513);              // IDI_HAND
    default: return MAKEINTRESOURCEW(32515);         // IDI_EXCLAMATION
    }
}

// Narrower than the icon choice: an unlisted kind shows the exclamation icon but still takes the
// "<Attention>" caption, as does the hand.
bool MsgBoxIsErrorKind(MsgBoxIcon icon) { return icon == MSGBOX_ICON_EXCLAMATION; }

// ---------------------------------------------------------------------------

CDlgMsgBox::CDlgMsgBox(ITexts& texts, const std::wstring& text, MsgBoxIcon nIcon, MsgBoxButtons nButtons,
                       int nTimeout, fw::Wnd* pParent)
    : CFilteredDlg(IDD_MESSAGE_BOX, pParent),
      m_strText(text),
      m_nButtons(nButtons),
      m_nIcon(nIcon),
      m_hIcon(::LoadIconW(nullptr, MsgBoxIconResource(nIcon))),
      m_nTimeout(nTimeout),
      m_texts(texts) {}

CDlgMsgBox::~CDlgMsgBox() = default;

// The captions must be loaded before SetupButtons copies them to the controls. The window keeps
// its template size here, because the text has not been measured yet.
BOOL CDlgMsgBox::OnInitDialog() {
    CFilteredDlg::OnInitDialog();
    LoadButtonCaptions();
    m_texts.SetDlgFont(this, &m_font, kBoxFontHeight);

    std::wstring caption;
    if (MsgBoxIsErrorKind(m_nIcon)) {
        caption = m_texts.GetMessageText(BOX_CAPTION_ERROR, 0);
        if (caption.empty()) caption = L"<Error>";
    } else {
        caption = m_texts.GetMessageText(BOX_CAPTION_ATTENTION, 0);
        if (caption.empty()) caption = L"<Attention>";
    }
    SetWindowText(caption);
    // The text is shown by its static control (the id the system's message box gives its
    // text), which the layout places where the text belongs: screen readers and tools
    // that read message boxes find it there.
    SetItemText(IDC_BOX_TEXT, m_strText);

    SetupButtons();

    RECT window, client;
    ::GetWindowRect(m_hWnd, &window);
    ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&window.left));
    ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&window.right));
    ::GetClientRect(m_hWnd, &client);
    // The window's corners are now in client coordinates, so top and left are zero or negative,
    // and the differences are the thickness of the border and caption on each side. MsgBoxItemRect
    // adds them to the client size to get the outer size.
    m_nFrameTop = std::abs(client.top - window.top);
    m_nFrameBottom = std::abs(window.bottom - client.bottom);
    m_nFrameLeft = std::abs(client.left - window.left);
    m_nFrameRight = std::abs(window.right - client.right);

    // Only -1 means no timer. A time-out of 0 still starts one, which Windows raises to its
    // shortest interval, so the box closes almost at once.
    if (m_nTimeout != kMsgBoxNoTimeout) ::SetTimer(m_hWnd, kMsgBoxTimerId, static_cast<UINT>(m_nTimeout), nullptr);

    SetFontOnDescendants(m_hWnd, m_font.Get());
    return FALSE;  // SetupButtons set the focus
}

void CDlgMsgBox::LoadButtonCaptions() {
    const TextId ids[4] = {BOX_OK, BOX_CANCEL, BOX_YES, BOX_NO};
    const wchar_t* fallback[4] = {L"OK", L"Cancel", L"Yes", L"No"};
    for (int i = 0; i < 4; ++i) {
        m_strButton[i] = m_texts.GetMessageText(ids[i], 0);
        // A text missing from the catalogue falls back to English, so no button is left blank.
        if (m_strButton[i].empty()) m_strButton[i] = fallback[i];
    }
}

void CDlgMsgBox::SetupButtons() {
    const MsgBoxButtonSet set = DescribeMsgBoxButtons(m_nButtons);
    // Left to right order, which is not the numeric order of the ids: the third button's id lies
    // between the other two.
    const int ids[3] = {IDC_BOX_FIRST, IDC_BOX_SECOND, IDC_BOX_THIRD};
    for (int i = 0; i < 3; ++i) {
        bool shown = set.caption[i] >= 0;
        ShowItem(ids[i], shown);
        if (shown) SetItemText(ids[i], m_strButton[set.caption[i]]);
    }
    if (set.focusId) FocusItem(set.focusId);
    // Sets with defaultId 0 keep the button styles of the dialog template.
    if (set.defaultId) ::SendMessageW(GetDlgItem(set.defaultId), BM_SETSTYLE, BS_DEFPUSHBUTTON, FALSE);
}

// Useful only after OnInitDialog has stored the frame and OnPaint the text size; before that both
// count as zero.
BOOL CDlgMsgBox::GetItemRect(MsgBoxPart part, RECT* rc) const {
    MsgBoxLayout l;
    l.buttons = m_nButtons;
    l.textWidth = m_nTextWidth;
    l.textHeight = m_nTextHeight;
    l.frameLeft = m_nFrameLeft;
    l.frameTop = m_nFrameTop;
    l.frameRight = m_nFrameRight;
    l.frameBottom = m_nFrameBottom;
    l.minWidth = ::GetSystemMetrics(SM_CXMIN);
    l.minHeight = ::GetSystemMetrics(SM_CYMIN);
    l.dpi = WindowDpi(m_hWnd);
    if (part == MSGBOX_WINDOW) {
        if (HWND owner = ::GetWindow(m_hWnd, GW_OWNER)) {
            WINDOWPLACEMENT wp = {};
            wp.length = sizeof wp;
            // The restored position is used, so a minimised or maximised owner still gives its
            // normal rectangle.
            if (::GetWindowPlacement(owner, &wp)) l.reference = wp.rcNormalPosition;
        } else {
            RECT desktop;
            ::GetWindowRect(::GetDesktopWindow(), &desktop);
            l.reference = RECT{0, 0, desktop.right - desktop.left, desktop.bottom - desktop.top};
        }
    }
    return MsgBoxItemRect(l, part, rc) ? TRUE : FALSE;
}

void CDlgMsgBox::AdjustLayout() {
    RECT rc;
    GetItemRect(MSGBOX_WINDOW, &rc);
    ::SetWindowPos(m_hWnd, HWND_TOP, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, SWP_SHOWWINDOW);
    const struct { MsgBoxPart part; int id; } items[] = {{MSGBOX_FIRST, IDC_BOX_FIRST},
                                                         {MSGBOX_SECOND, IDC_BOX_SECOND},
                                                         {MSGBOX_THIRD, IDC_BOX_THIRD},
                                                         {MSGBOX_TEXT, IDC_BOX_TEXT}};
    for (const auto& item : items) {
        if (GetItemRect(item.part, &rc)) {
            ::MoveWindow(GetDlgItem(item.id), rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, TRUE);
        }
    }
}

void CDlgMsgBox::OnPaint() {
    fw::PaintDC dc(m_hWnd);
    ::SetMapMode(dc, MM_TEXT);
    ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
    fw::SelectObjectGuard font(dc, m_font.Get());

    const Metrics m(WindowDpi(m_hWnd));
    ::DrawIconEx(dc, m.Scale(kIconPos), m.Scale(kIconPos), m_hIcon, m.Scale(kIconSize), m.Scale(kIconSize), 0, nullptr,
                 DI_NORMAL);
    if (!m_bMeasured) {
        // Lines break only at line feeds: no word wrap. The text control, laid out to
        // exactly this size, draws it.
        RECT calc = {0, 0, 0, 0};
        ::DrawTextW(dc, m_strText.c_str(), static_cast<int>(m_strText.size()), &calc, DT_CALCRECT);
        m_nTextWidth = calc.right - calc.left;
        m_nTextHeight = calc.bottom - calc.top;
        AdjustLayout();
        m_bMeasured = TRUE;
        // This paint's device context belongs to the window as it was before the layout
        // moved and sized it; have the whole box painted again at its new place.
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
    }
}

bool CDlgMsgBox::OnButtonClicked(UINT id) {
    switch (id) {
    case IDC_BOX_THIRD: OnButtonThird(); return true;
    case IDC_BOX_SECOND: OnButtonSecond(); return true;
    case IDC_BOX_FIRST: OnButtonFirst(); return true;
    default: return CFilteredDlg::OnButtonClicked(id);
    }
}

void CDlgMsgBox::OnButtonFirst() { EndDialog(MsgBoxButtonResult(m_nButtons, IDC_BOX_FIRST)); }

void CDlgMsgBox::OnButtonSecond() {
    // A result of 0 means the set has no such button, and the box stays open.
    if (int result = MsgBoxButtonResult(m_nButtons, IDC_BOX_SECOND)) EndDialog(result);
}

void CDlgMsgBox::OnButtonThird() {
    if (int result = MsgBoxButtonResult(m_nButtons, IDC_BOX_THIRD)) EndDialog(result);
}

void CDlgMsgBox::OnTimer(UINT_PTR id) {
    // The time-out counts as a press of the first button, so a Yes/No box that runs out answers
    // Yes, even when No is the default.
    if (id == kMsgBoxTimerId) EndDialog(MSGBOX_RESULT_FIRST);
    Default();
}

void CDlgMsgBox::OnDestroy() {
    Default();
    ::KillTimer(m_hWnd, kMsgBoxTimerId);
    m_font.DeleteObject();
}

BOOL CDlgMsgBox::PreTranslateMessage(MSG* pMsg) {
    // Space would press a button that has the focus, and this set must end by its time-out alone.
    if (m_nButtons == MSGBOX_NO_BUTTONS && (pMsg->message == WM_KEYDOWN || pMsg->message == WM_KEYUP) && pMsg->wParam == VK_SPACE) {
        return TRUE;
    }
    return CFilteredDlg::PreTranslateMessage(pMsg);
}

// ---------------------------------------------------------------------------

void CLanguageTexts::ShowMessage(TextId kind, MsgStyle style, int errorCode) {
    CDlgMsgBox box(*this, GetMessageText(kind, errorCode),
                   style == MSG_STYLE_ERROR ? MSGBOX_ICON_EXCLAMATION : MSGBOX_ICON_INFORMATION, MSGBOX_OK,
                   kMsgBoxNoTimeout, nullptr);
    // Blocks until the box is closed. The result is dropped because OK and nothing else can be
    // chosen.
    box.DoModal();
}
