// Temporary main frame without pages.
#include "ui/MainFrame.h"

#include "app/VRNCreatorApp.h"
#include "res/resource.h"

CVRNBaseDlg::CVRNBaseDlg(fw::Wnd* pParent) : CFilteredDlg(IDD_MAIN_FRAME, pParent) {}
CVRNBaseDlg::~CVRNBaseDlg() = default;

void CVRNBaseDlg::SetupTitleBar() {}
void CVRNBaseDlg::SetDlgTitle(const std::wstring& title) { SetWindowText(title); }
void CVRNBaseDlg::ChangeChildDlg(int dlgId) { SetDlgTitle(GetVRNApp()->GetDlgTitle(dlgId)); }

void CVRNBaseDlg::OnSysCommand(UINT nID, LPARAM lParam) {
    if ((nID & 0xFFF0) == SC_CLOSE) return;
    CFilteredDlg::OnSysCommand(nID, lParam);
}

void CVRNBaseDlg::OnClose() { DestroyWindow(); }
