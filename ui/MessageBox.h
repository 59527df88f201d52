// The program's own message box: an icon, a text of any number of lines, up to three
// buttons labelled in the current language, an optional time-out.
#pragma once
#include <string>

#include "framework/Raii.h"
#include "ui/BaseDlg.h"

// Time-out timer of the box.
constexpr UINT_PTR kMsgBoxTimerId = 1501;

// The parts whose rectangles the layout computes.
enum MsgBoxPart { MSGBOX_WINDOW, MSGBOX_TEXT, MSGBOX_FIRST, MSGBOX_SECOND, MSGBOX_THIRD };

// What the layout needs to know; everything in pixels. The layout's own distances are
// pixels at 96 dpi, scaled to `dpi`; the measured text and frame are taken as they are.
struct MsgBoxLayout {
    int dpi = 96;
    int buttons = 1;  // the button set (m_nButtons)
    int textWidth = 0, textHeight = 0;
    int frameLeft = 0, frameTop = 0, frameRight = 0, frameBottom = 0;
    int minWidth = 0, minHeight = 0;  // SM_CXMIN, SM_CYMIN
    RECT reference = {};              // the owner's normal position, or the desktop
};

// Number of buttons of a set: 0 for set 0, 2 for 2/4/6/7, 3 for 5, 1 for every other.
int MsgBoxButtonCount(int buttons);
// Client width and height of the box.
SIZE MsgBoxClientSize(const MsgBoxLayout& layout);
// Rectangle of one part: the window in screen coordinates, the rest in client
// coordinates. False when the part does not exist in this set.
bool MsgBoxItemRect(const MsgBoxLayout& layout, MsgBoxPart part, RECT* rc);

// How a button set looks: the caption index (into m_strButton: 0 OK, 1 Cancel, 2 Yes,
// 3 No) of the first (1014), second (1016) and third (1015) button, -1 for hidden; the
// control that gets the focus and the one that becomes the default push button (0: none).
struct MsgBoxButtonSet {
    int caption[3];
    int focusId;
    int defaultId;
};
MsgBoxButtonSet DescribeMsgBoxButtons(int buttons);
// DoModal's result when `controlId` is pressed in `buttons`; 0 when the press does nothing.
int MsgBoxButtonResult(int buttons, int controlId);

// Standard icon of an icon kind, and whether the kind takes the "<Error>" caption.
LPCWSTR MsgBoxIconResource(int icon);
bool MsgBoxIsErrorKind(int icon);

class CDlgMsgBox : public CFilteredDlg {
public:
    // nIcon: icon kind; nButtons: button set; nTimeout: milliseconds, -1 for none.
    CDlgMsgBox(const std::wstring& text, int nIcon, int nButtons, int nTimeout, fw::Wnd* pParent);
    ~CDlgMsgBox() override;

    // Set 0 also swallows Space; everything else goes through the keyboard filter.
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // Rectangle of a part from the measured text and frame; false when undefined.
    BOOL GetItemRect(MsgBoxPart part, RECT* rc) const;

    BOOL m_bMeasured = FALSE;
    std::wstring m_strText;
    int m_nButtons;
    int m_nIcon;
    int m_nTextWidth = 0;
    int m_nTextHeight = 0;
    fw::Font m_font;
    int m_nFrameLeft = 0;
    int m_nFrameTop = 0;
    int m_nFrameRight = 0;
    int m_nFrameBottom = 0;
    HICON m_hIcon;
    int m_nTimeout;
    std::wstring m_strButton[4];

protected:
    BOOL OnInitDialog() override;
    void OnPaint() override;
    BOOL OnCommand(UINT id, UINT code, HWND ctl) override;
    void OnTimer(UINT_PTR id) override;
    void OnDestroy() override;

    void OnButtonFirst();
    void OnButtonSecond();
    void OnButtonThird();

    void LoadButtonCaptions();
    void SetupButtons();
    void AdjustLayout();
};
