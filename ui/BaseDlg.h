// Common base of every dialog of the program, and the command filter that the main
// frame, the pages and the message box install.
#pragma once
#include "framework/Window.h"

class CBaseDlg : public fw::Dialog {
public:
    CBaseDlg(UINT nIDTemplate, fw::Wnd* pParent) : fw::Dialog(nIDTemplate, pParent) {}
    ~CBaseDlg() override = default;

    // Keyboard filter: Escape, Shift and Ctrl key presses, and any system key while F4
    // is held (Alt+F4), never reach a dialog of the program. Before it, any key press
    // makes the focus rectangle visible in the dialog's window (KeyShowsFocus).
    BOOL PreTranslateMessage(MSG* pMsg) override;
};

// Keyboard filter decision for one message; `f4Down` is the current state of F4.
bool IsFilteredKey(const MSG& msg, bool f4Down);

// Whether `msg` makes the focus rectangle visible: a key press (the keyboard is being
// used) while the window's UI state, `uiState` (WM_QUERYUISTATE), hides it, as the system
// does for a window last used with the mouse.
bool KeyShowsFocus(const MSG& msg, LRESULT uiState);

// Command filter: WM_COMMAND with IDOK or IDCANCEL is consumed (answered with 1), so
// Enter and Escape never end the dialog through the default OK and Cancel handling.
// Returns true when it consumed the message.
bool IsFilteredCommand(UINT message, WPARAM wParam);

// A dialog that installs the command filter in its window procedure.
class CFilteredDlg : public CBaseDlg {
public:
    using CBaseDlg::CBaseDlg;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
