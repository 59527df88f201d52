#include "ui/BaseDlg.h"

bool IsFilteredKey(const MSG& msg, bool f4Down) {
    if (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP) {
        return msg.wParam == VK_SHIFT || msg.wParam == VK_CONTROL || msg.wParam == VK_ESCAPE;
    }
    // WM_SYSKEYUP is not tested, so it passes.
    return msg.message == WM_SYSKEYDOWN && f4Down;
}

bool KeyShowsFocus(const MSG& msg, LRESULT uiState) {
    return (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) && (uiState & UISF_HIDEFOCUS) != 0;
}

BOOL CBaseDlg::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN) {
        // The UI state is the top-level window's: the frame's for a page, which passes
        // the change on to every window below it.
        HWND root = ::GetAncestor(pMsg->hwnd, GA_ROOT);
        if (root && KeyShowsFocus(*pMsg, ::SendMessageW(root, WM_QUERYUISTATE, 0, 0)))
            ::SendMessageW(root, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    }
    if (IsFilteredKey(*pMsg, (::GetAsyncKeyState(VK_F4) & 0x8000) != 0)) return TRUE;
    return fw::Dialog::PreTranslateMessage(pMsg);
}

bool IsFilteredCommand(UINT message, WPARAM wParam) {
    return message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL);
}

LRESULT CFilteredDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (IsFilteredCommand(message, wParam)) return 1;
    return CBaseDlg::WindowProc(message, wParam, lParam);
}
