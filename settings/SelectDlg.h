// The settings page: serial number, scanner, chart width, print mode and language.
#pragma once
#include <string>

#include "framework/Window.h"
#include "settings/SelectRules.h"
#include "ui/Page.h"

class CVRNSelectDlg : public CPageDlg {
public:
    // `trust` judges who may change the settings tree before Next copies from it.
    CVRNSelectDlg(fw::Wnd* pParent, const PageContext& context, SettingsTrust trust);
    ~CVRNSelectDlg() override;

    // Fills and labels the page; the main frame calls it each time it shows the page.
    void InitialDspSetup() override;

    // Exchanges the window rectangles of two controls of the page and redraws both.
    void SwapCtrlPos(int first, int second);

    fw::ComboBox m_cmbPrtMode;
    fw::ComboBox m_cmbLang;
    fw::ComboBox m_cmbWidth;
    fw::ComboBox m_cmbScanner;

protected:
    void DoDataExchange(BOOL bSaveAndValidate) override;
    BOOL OnInitDialog() override;
    bool OnButtonClicked(UINT id) override;

    void OnButtonOk();
    void OnButtonEnd();

private:
    // Fills `combo` from a list section; false (program ending) when its NUM is missing.
    bool FillList(fw::ComboBox& combo, const ListSection& list, bool skipSecond);
    // Shows the selection kind (SelectionKind) as a notice.
    void ShowSelectionRefusal();
    // Ends the program after an unusable configuration: MSG_UNEXPECTED_ERROR, then the frame closes.
    void AbortSetup();
    // Copies every file of the settings folder into the program's folder; false after
    // a refusal (message and log line already given).
    bool CopySettingFiles(const std::string& scanner, const std::string& width);

    SettingsTrust m_trust;
};
