// Machine type name entry: asks for the machine type when the command line has none.
#pragma once
#include <string>

#include "ui/BaseDlg.h"
#include "ui/RunValues.h"

class CVRNInputDlg : public CBaseDlg {
public:
    explicit CVRNInputDlg(fw::Wnd* pParent);
    ~CVRNInputDlg() override = default;

    RunMode GetMode() const { return m_nMode; }
    std::string GetMachineType() const { return m_strMachineType; }

protected:
    BOOL OnInitDialog() override;
    bool OnButtonClicked(UINT id) override;
    void OnSysCommand(UINT nID, LPARAM lParam) override;
    void OnButtonNext();
    void OnButtonQuit();

private:
    RunMode m_nMode = MODE_NOT_SUPPORTED;
    std::string m_strMachineType;
};
