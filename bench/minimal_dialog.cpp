// The reference program of the start-up and memory benchmarks: the smallest Win32
// program that shows a dialog page like the settings page, built with the same toolchain.
#include <windows.h>

#include "minimal_dialog.h"

namespace {
INT_PTR CALLBACK Proc(HWND h, UINT msg, WPARAM, LPARAM) {
    switch (msg) {
    case WM_INITDIALOG: return TRUE;
    case WM_CLOSE: DestroyWindow(h); return TRUE;
    case WM_DESTROY: PostQuitMessage(0); return TRUE;
    }
    return FALSE;
}
}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    HWND dlg = CreateDialogParamW(instance, MAKEINTRESOURCEW(IDD_MINIMAL), nullptr, Proc, 0);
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
