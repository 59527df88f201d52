// The creation page: destination folder, Create, and the run's status line.
#pragma once
#include "framework/Window.h"
#include "ui/BaseDlg.h"

class CVRNCreatorDlg : public CFilteredDlg {
public:
    explicit CVRNCreatorDlg(fw::Wnd* pParent);
    ~CVRNCreatorDlg() override;

    // Prepares the page; the main frame calls it each time it shows the page.
    void InitialDspSetup();

protected:
    void OnClose() override;
};
