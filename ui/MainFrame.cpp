// Temporary main frame: hosts the two pages and shows one at a time.
#include "ui/MainFrame.h"

#include "app/VRNCreatorApp.h"
#include "creation/CreatorDlg.h"
#include "res/resource.h"
#include "settings/SelectDlg.h"

CVRNBaseDlg::CVRNBaseDlg(fw::Wnd* pParent) : CFilteredDlg(IDD_MAIN_FRAME, pParent) {}

CVRNBaseDlg::~CVRNBaseDlg() {
    delete m_pSelectDlg;
    delete m_pCreatorDlg;
}

BOOL CVRNBaseDlg::OnInitDialog() {
    CFilteredDlg::OnInitDialog();
    m_pSelectDlg = new CVRNSelectDlg(this);
    m_pSelectDlg->Create(IDD_SELECT_PAGE, this);
    m_pSelectDlg->CenterWindow();
    m_pCreatorDlg = new CVRNCreatorDlg(this);
    m_pCreatorDlg->Create(IDD_CREATOR_PAGE, this);
    m_pCreatorDlg->CenterWindow();
    return TRUE;
}

void CVRNBaseDlg::SetupTitleBar() {}
void CVRNBaseDlg::SetDlgTitle(const std::wstring& title) { SetWindowText(title); }

void CVRNBaseDlg::ChangeChildDlg(int dlgId) {
    if (!m_pSelectDlg || !m_pCreatorDlg) return;
    m_pSelectDlg->ShowWindow(SW_HIDE);
    m_pCreatorDlg->ShowWindow(SW_HIDE);
    if (dlgId == 0) {
        m_pSelectDlg->ShowWindow(SW_SHOW);
        m_pSelectDlg->InitialDspSetup();
    } else if (dlgId == 1) {
        m_pCreatorDlg->ShowWindow(SW_SHOW);
        m_pCreatorDlg->InitialDspSetup();
    }
    if (dlgId == 0 || dlgId == 1) SetDlgTitle(GetVRNApp()->GetDlgTitle(dlgId));
}

void CVRNBaseDlg::OnSysCommand(UINT nID, LPARAM lParam) {
    if ((nID & 0xFFF0) == SC_CLOSE) return;
    CFilteredDlg::OnSysCommand(nID, lParam);
}

void CVRNBaseDlg::OnClose() {
    if (m_pSelectDlg) m_pSelectDlg->SendMessage(WM_CLOSE);
    if (m_pCreatorDlg) m_pCreatorDlg->SendMessage(WM_CLOSE);
    DestroyWindow();
}
