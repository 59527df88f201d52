// The program's own message box: an icon, a text of any number of lines, up to three
// buttons labelled in the current language, an optional time-out.
#pragma once
#include <string>

#include "framework/Raii.h"
#include "ui/BaseDlg.h"
#include "ui/Texts.h"

// Icon kinds (m_nIcon): the window system's standard icons. Kinds 1 and 5 are the same as
// 0 and 3; every kind not listed shows the exclamation icon.
enum MsgBoxIcon : int {
    MSGBOX_ICON_INFORMATION = 0,
    MSGBOX_ICON_INFORMATION_1 = 1,  // as MSGBOX_ICON_INFORMATION
    MSGBOX_ICON_QUESTION = 2,
    MSGBOX_ICON_HAND = 3,
    MSGBOX_ICON_EXCLAMATION = 4,    // the only kind with the "<Error>" caption
    MSGBOX_ICON_HAND_5 = 5,         // as MSGBOX_ICON_HAND
};

// Button sets (m_nButtons), the buttons left to right with what DoModal returns for them.
// The focus is on the first button unless said; sets 3 and 6 are the same as 1 and 4, and
// every set not listed is MSGBOX_OK.
enum MsgBoxButtons : int {
    MSGBOX_NO_BUTTONS = 0,         // only the time-out ends the box (result 1)
    MSGBOX_OK = 1,                 // OK 1, also the default push button
    MSGBOX_OK_CANCEL = 2,          // OK 1, Cancel 2
    MSGBOX_OK_3 = 3,               // as MSGBOX_OK
    MSGBOX_YES_NO = 4,             // Yes 1, No 2
    MSGBOX_OK_NO_CANCEL = 5,       // OK 1, No 4, Cancel 2
    MSGBOX_YES_NO_6 = 6,           // as MSGBOX_YES_NO
    MSGBOX_YES_NO_DEFAULT_NO = 7,  // Yes 1, No 2; the focus and the default push button on No
};

// What DoModal returns: the first button (and the time-out) 1, the second of two buttons
// and the third of three 2, the second of three 4; 0 is what a press of no button gives.
enum MsgBoxResult : int {
    MSGBOX_RESULT_NONE = 0,
    MSGBOX_RESULT_FIRST = 1,
    MSGBOX_RESULT_SECOND = 2,
    MSGBOX_RESULT_NO_OF_THREE = 4,
};

// Time-out timer of the box.
constexpr UINT_PTR kMsgBoxTimerId = 1501;

// The parts whose rectangles the layout computes.
enum MsgBoxPart { MSGBOX_WINDOW, MSGBOX_TEXT, MSGBOX_FIRST, MSGBOX_SECOND, MSGBOX_THIRD };

// What the layout needs to know; everything in pixels. The layout's own distances are
// pixels at 96 dpi, scaled to `dpi`; the measured text and frame are taken as they are.
struct MsgBoxLayout {
    int dpi = 96;
    MsgBoxButtons buttons = MSGBOX_OK;  // the button set (m_nButtons)
    int textWidth = 0, textHeight = 0;
    int frameLeft = 0, frameTop = 0, frameRight = 0, frameBottom = 0;
    int minWidth = 0, minHeight = 0;  // SM_CXMIN, SM_CYMIN
    RECT reference = {};              // the owner's normal position, or the desktop
};

// Number of buttons of a set: 0 for MSGBOX_NO_BUTTONS, 2 for the OK/Cancel and Yes/No sets,
// 3 for MSGBOX_OK_NO_CANCEL, 1 for every other.
int MsgBoxButtonCount(MsgBoxButtons buttons);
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
MsgBoxButtonSet DescribeMsgBoxButtons(MsgBoxButtons buttons);
// DoModal's result when `controlId` is pressed in `buttons`; 0 when the press does nothing.
int MsgBoxButtonResult(MsgBoxButtons buttons, int controlId);

// Standard icon of an icon kind, and whether the kind takes the "<Error>" caption.
LPCWSTR MsgBoxIconResource(MsgBoxIcon icon);
bool MsgBoxIsErrorKind(MsgBoxIcon icon);

class CDlgMsgBox : public CFilteredDlg {
public:
    // nIcon: icon kind; nButtons: button set; nTimeout: milliseconds, -1 for none. The
    // caption, the button captions and the font follow `texts`.
    CDlgMsgBox(ITexts& texts, const std::wstring& text, MsgBoxIcon nIcon, MsgBoxButtons nButtons, int nTimeout,
               fw::Wnd* pParent);
    ~CDlgMsgBox() override;

    // Set 0 also swallows Space; everything else goes through the keyboard filter.
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // Rectangle of a part from the measured text and frame; false when undefined.
    BOOL GetItemRect(MsgBoxPart part, RECT* rc) const;

    BOOL m_bMeasured = FALSE;
    std::wstring m_strText;
    MsgBoxButtons m_nButtons;
    MsgBoxIcon m_nIcon;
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
    bool OnButtonClicked(UINT id) override;
    void OnTimer(UINT_PTR id) override;
    void OnDestroy() override;

    void OnButtonFirst();
    void OnButtonSecond();
    void OnButtonThird();

    void LoadButtonCaptions();
    void SetupButtons();
    void AdjustLayout();

private:
    ITexts& m_texts;
};

// No time-out (nTimeout).
const int kMsgBoxNoTimeout = -1;
