#include "ui/Page.h"

#include "framework/Exceptions.h"
#include "framework/Text.h"
#include "log/LogLine.h"

std::string PrtKeyName(const RunValues& values) {
    // PRT_KEY_NONE is -1 and fails here, so a print mode must be chosen first.
    if (values.m_nPrtKey < 0 || values.m_nPrtKey >= static_cast<int>(values.m_arrPrtKeyName.size()))
        fw::ThrowInvalidArgException();
    return values.m_arrPrtKeyName[static_cast<size_t>(values.m_nPrtKey)];
}

void SetRunLang(RunValues& values, const char* lang) {
    fw::CopyTruncated(values.m_szLang, sizeof values.m_szLang, lang);
}

TextId SelectionKind(int mode) { return mode == MODE_2 ? MSG_UNSUPPORTED_SETTINGS : MSG_UNSUPPORTED_SETTINGS_PRT; }

void CPageDlg::QuitProgram(const char* tag, const std::function<bool()>& mayClose) {
    LogTagged(tag, "Push \"Quit\" Button");
    // The push is already logged, so a refused quit still leaves its line.
    if (mayClose && !mayClose()) return;
    Host().CloseProgram();
}

void CPageDlg::OnClose() { DestroyWindow(); }

LRESULT CPageDlg::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_SETFOCUS && m_startFocus) {
        HWND start = GetDlgItem(m_startFocus);
        m_startFocus = 0;
        if (start && ::IsWindowVisible(start) && ::IsWindowEnabled(start)) {
            // As the dialog manager gives a control the focus: an edit's text is selected.
            SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(start), TRUE);
            return 0;
        }
    }
    return CFilteredDlg::WindowProc(msg, wp, lp);
}
