// The main window: hosts the pages and switches between them.
#pragma once
#include "ui/BaseDlg.h"

class CVRNSelectDlg;
class CVRNCreatorDlg;

class CVRNBaseDlg : public CFilteredDlg {
public:
    explicit CVRNBaseDlg(fw::Wnd* pParent);
    ~CVRNBaseDlg() override;

    void SetupTitleBar();
    void SetDlgTitle(const std::wstring& title);
    void ChangeChildDlg(int dlgId);

    CVRNSelectDlg* m_pSelectDlg = nullptr;
    CVRNCreatorDlg* m_pCreatorDlg = nullptr;

protected:
    BOOL OnInitDialog() override;
    void OnSysCommand(UINT nID, LPARAM lParam) override;
    void OnClose() override;
};
