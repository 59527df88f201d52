// The settings page: serial number, scanner, chart width, print mode and language.
#pragma once
#include "framework/Window.h"
#include "ui/BaseDlg.h"

class CVRNSelectDlg : public CFilteredDlg {
public:
    explicit CVRNSelectDlg(fw::Wnd* pParent);
    ~CVRNSelectDlg() override;

    // Fills and labels the page; the main frame calls it each time it shows the page.
    void InitialDspSetup();

protected:
    void OnClose() override;
};
