/*
 * Asks for a machine type name and looks it up in the supported list when the user goes on. The
 * lookup fills the mode and the matched name, which the caller reads after the dialog has closed.
 * Quitting leaves both as they were.
 */
#include "app/InputDlg.h"

#include "app/VRNCreatorApp.h"
#include "res/resource.h"

CVRNInputDlg::CVRNInputDlg(fw::Wnd* pParent) : CBaseDlg(IDD_INPUT_MACHINE, pParent) {}

BOOL CVRNInputDlg::OnInitDialog() {
    CBaseDlg::OnInitDialog();
    CVRNCreatorApp* app = GetVRNApp();
    SetWindowText(app->GetMessageText(LBL_TITLE_MACHINE_TYPE, 0));
    SetItemText(IDC_INP_LABEL, app->GetMessageText(LBL_MACHINE_TYPE_NAME, 0));
    SetItemText(IDC_INP_NEXT, app->GetMessageText(LBL_NEXT, 0));
    SetItemText(IDC_INP_QUIT, app->GetMessageText(LBL_QUIT, 0));
    // The template sits at 0,0 and start-up has no window yet to place it over.
    CenterWindow();
    FocusItem(IDC_INP_NAME);
    // FALSE keeps the focus set above; TRUE would let the system choose the control.
    return FALSE;
}

BOOL CVRNInputDlg::OnCommand(UINT id, UINT code, HWND ctl) {
    if (code == BN_CLICKED && id == IDC_INP_NEXT) { OnButtonNext(); return TRUE; }
    if (code == BN_CLICKED && id == IDC_INP_QUIT) { OnButtonQuit(); return TRUE; }
    return CBaseDlg::OnCommand(id, code, ctl);
}

void CVRNInputDlg::OnSysCommand(UINT nID, LPARAM lParam) {
    // The system uses the low four bits itself, so 0xF063 must still count as SC_CLOSE (0xF060).
    // Closing is swallowed here.
    if ((nID & 0xFFF0) == SC_CLOSE) return;
    CBaseDlg::OnSysCommand(nID, lParam);
}

void CVRNInputDlg::OnButtonNext() {
    std::string name = GetItemTextA(IDC_INP_NAME);
    // An unknown name also ends with IDOK, with MODE_NOT_SUPPORTED and an empty machine type, so
    // the caller has to check the mode.
    GetVRNApp()->FindSupportPrt(name.c_str(), &m_nMode, &m_strMachineType);
    EndDialog(IDOK);
}

void CVRNInputDlg::OnButtonQuit() { EndDialog(IDCANCEL); }
