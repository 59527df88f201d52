// The main window: hosts the settings page and the creation page, shows one at a
// time, keeps the page title, and in mode 2 carries the custom title bar.
#pragma once
#include <string>

#include "framework/Raii.h"
#include "ui/BaseDlg.h"

class CVRNSelectDlg;
class CVRNCreatorDlg;
class CFTitleBarDlg;

// Whether a system command (low four bits cleared) is refused: Close always, Move and
// Minimise in mode 2.
bool IsRefusedSysCommand(UINT command, int mode);

class CVRNBaseDlg : public CFilteredDlg {
public:
    explicit CVRNBaseDlg(fw::Wnd* pParent);
    ~CVRNBaseDlg() override;

    // Mode 2 adds the title bar over the caption and removes the system menu; any other
    // mode removes a title bar that exists. FALSE when the bar's window cannot be made.
    BOOL SetupTitleBar();
    // Both pages exist with their windows.
    bool HasPages() const;
    // Title of the frame and of the title bar.
    void SetDlgTitle(const std::wstring& title);
    // Shows page `dlgId` (0 settings, 1 creation); any other value hides both.
    void ChangeChildDlg(int dlgId);

    CVRNSelectDlg* m_pSelectDlg = nullptr;
    CVRNCreatorDlg* m_pCreatorDlg = nullptr;
    CFTitleBarDlg* m_pTitleBar = nullptr;
    fw::Font m_font;
    HICON m_hIcon;

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(UINT id, UINT code, HWND ctl) override;
    void OnSysCommand(UINT nID, LPARAM lParam) override;
    void OnPaint() override;
    HCURSOR OnQueryDragIcon() override;
    void OnClose() override;

    // Constructs and creates both pages (hidden, centred); may throw. A page whose window
    // cannot be made is logged and deleted.
    virtual void CreatePages();
};
