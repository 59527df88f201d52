#pragma once
#define IDD_MINIMAL 100
#define IDC_MINIMAL_NEXT 1007

#ifndef RC_INVOKED
#include <windows.h>

// Shows the page of the start-up references (the dialog IDD_MINIMAL) and runs its message
// loop until it is closed: the whole life of the minimal program and of the platform floor.
inline int RunMinimalDialog(HINSTANCE instance) {
    struct Page {
        static INT_PTR CALLBACK Proc(HWND h, UINT msg, WPARAM, LPARAM) {
            switch (msg) {
            case WM_INITDIALOG: return TRUE;
            case WM_CLOSE: DestroyWindow(h); return TRUE;
            case WM_DESTROY: PostQuitMessage(0); return TRUE;
            }
            return FALSE;
        }
    };
    HWND dlg = CreateDialogParamW(instance, MAKEINTRESOURCEW(IDD_MINIMAL), nullptr, Page::Proc, 0);
    if (!dlg) return 1;
    ShowWindow(dlg, SW_SHOW);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (!IsDialogMessageW(dlg, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return 0;
}
#endif
