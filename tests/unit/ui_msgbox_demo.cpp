// Shows one message box of the program, for screenshots: ui_msgbox_demo LANG WHAT
// WHAT: notice (ShowMessage of a notice), error (ShowMessage of a failure with its code),
// question (the overwrite question: Yes and No, No preselected), three (OK, No, Cancel).
#include <cstring>

#include "ui/MessageBox.h"
#include "ui/RunValues.h"
#include "ui/Texts.h"

namespace {

BOOL CALLBACK FindShown(HWND hwnd, LPARAM found) {
    if (!::IsWindowVisible(hwnd)) return TRUE;
    *reinterpret_cast<HWND*>(found) = hwnd;
    return FALSE;
}

// The box is shown as the engineer sees it: the active window. Without a window manager
// (the screenshots' Xvfb) nothing activates it, so the demo does, from a timer of its own
// thread once the box is on screen.
void CALLBACK ActivateShownWindow(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND box = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), FindShown, reinterpret_cast<LPARAM>(&box));
    if (!box) return;
    ::KillTimer(nullptr, timer);
    ::SetForegroundWindow(box);
    ::SetActiveWindow(box);
    ::SendMessageW(box, WM_NCACTIVATE, TRUE, 0);
}

}  // namespace

int main(int argc, char** argv) {
    const char* lang = argc > 1 ? argv[1] : "ENGLISH";
    const char* what = argc > 2 ? argv[2] : "notice";
    RunValues values;
    SetRunLang(values, lang);
    CLanguageTexts texts(values);
    ::SetTimer(nullptr, 0, 200, ActivateShownWindow);
    if (std::strcmp(what, "error") == 0) {
        texts.ShowMessage(MSG_ID_FAILED, MSG_STYLE_ERROR, 10003);
    } else if (std::strcmp(what, "question") == 0) {
        CDlgMsgBox box(texts, texts.GetMessageText(MSG_CONFIRM_OVERWRITE, 0), MSGBOX_ICON_QUESTION,
                       MSGBOX_YES_NO_DEFAULT_NO, kMsgBoxNoTimeout, nullptr);
        box.DoModal();
    } else if (std::strcmp(what, "three") == 0) {
        CDlgMsgBox box(texts, texts.GetMessageText(MSG_SERIAL_NO_MISMATCH, 0), MSGBOX_ICON_HAND, MSGBOX_OK_NO_CANCEL,
                       kMsgBoxNoTimeout, nullptr);
        box.DoModal();
    } else {
        texts.ShowMessage(MSG_ALREADY_RUNNING, MSG_STYLE_NOTICE, 0);
    }
    return 0;
}
