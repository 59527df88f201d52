// Temporary catalogue: English texts of start-up only.
#include "app/VRNCreatorApp.h"

std::wstring CVRNCreatorApp::GetMessageText(TextId id, int) {
    switch (id) {
    case MSG_ALREADY_RUNNING:
        return L"Correction value creation software is already running.\nConfirm the serial number of the "
               L"software.\nReboot the software if the serial number is different.";
    case MSG_UNSUPPORTED_MACHINE: return L"This machine type name is not supported.";
    case LBL_NEXT: return L"Next";
    case LBL_QUIT: return L"Quit";
    case LBL_TITLE_MACHINE_TYPE: return L"Input Machine Type Name";
    case LBL_MACHINE_TYPE_NAME: return L"Machine Type Name";
    default: return L"Unknown ID";
    }
}

std::wstring CVRNCreatorApp::GetDlgTitle(int dlgId) {
    return dlgId == 0 ? L"Correction Value Creation: Settings [ M5592 ] " : std::wstring();
}
std::wstring CVRNCreatorApp::GetFontFaceName() { return L"Arial"; }
BYTE CVRNCreatorApp::GetFontCharSet() { return DEFAULT_CHARSET; }
void CVRNCreatorApp::SetDlgFont(fw::Wnd*, fw::Font*, int) {}
void CVRNCreatorApp::ResetDlgFont(fw::Wnd*, fw::Font*, int) {}
