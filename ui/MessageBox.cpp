// Temporary message reporter: the system's message box.
#include "app/VRNCreatorApp.h"

void CVRNCreatorApp::ShowMessage(TextId kind, int style, int errorCode) {
    std::wstring text = GetMessageText(kind, errorCode);
    ::MessageBoxW(nullptr, text.c_str(), style == MSG_STYLE_ERROR ? L"<Error>" : L"<Attention>",
                  MB_OK | (style == MSG_STYLE_ERROR ? MB_ICONEXCLAMATION : MB_ICONINFORMATION));
}
