// The main window: hosts the pages and switches between them.
#pragma once
#include "ui/BaseDlg.h"

class CVRNBaseDlg : public CFilteredDlg {
public:
    explicit CVRNBaseDlg(fw::Wnd* pParent);
    ~CVRNBaseDlg() override;

    void SetupTitleBar();
    void SetDlgTitle(const std::wstring& title);
    void ChangeChildDlg(int dlgId);

protected:
    void OnSysCommand(UINT nID, LPARAM lParam) override;
    void OnClose() override;
};
