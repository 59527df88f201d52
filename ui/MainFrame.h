// The main window: hosts the settings page and the creation page, shows one at a
// time, keeps the page title, and in mode 2 carries the custom title bar. It knows its
// pages only as CPageDlg: the application gives it the maker of the pages.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "framework/Raii.h"
#include "ui/Page.h"

class CFTitleBarDlg;

// Whether a system command (low four bits cleared) is refused: Close always, Move and
// Minimise in mode 2.
bool IsRefusedSysCommand(UINT command, int mode);

// Makes (constructs, without its window) the page `dlgId` hosted by `host`, a child of
// `frame`; null for a page number that has no page.
using PageFactory = std::function<std::unique_ptr<CPageDlg>(DlgId dlgId, IPageHost& host, fw::Wnd* frame)>;

// What the frame is given when it is made.
struct FrameContext {
    const RunValues& values;
    ITexts& texts;
    PageFactory makePage;
};

class CVRNBaseDlg : public CFilteredDlg, public IPageHost {
public:
    CVRNBaseDlg(fw::Wnd* pParent, const FrameContext& context);
    ~CVRNBaseDlg() override;

    // Mode 2 adds the title bar over the caption and removes the system menu; any other
    // mode removes a title bar that exists. FALSE when the bar's window cannot be made.
    BOOL SetupTitleBar();
    // Every page exists with its window.
    bool HasPages() const;
    // Title of the frame and of the title bar.
    void SetDlgTitle(const std::wstring& title);
    // Shows page `dlgId`; a number that has no page hides them all.
    void ChangeChildDlg(DlgId dlgId);

    // IPageHost: the pages' way to the frame.
    void ShowPage(DlgId dlgId) override { ChangeChildDlg(dlgId); }
    // WM_CLOSE, posted to this frame.
    void CloseProgram() override;

    // The pages, one member each; kFramePages (MainFrame.cpp) gives each its page number
    // and the order in which the pages are made, closed and deleted.
    std::unique_ptr<CPageDlg> m_pSelectDlg;
    std::unique_ptr<CPageDlg> m_pCreatorDlg;
    std::unique_ptr<CFTitleBarDlg> m_pTitleBar;
    fw::Font m_font;
    HICON m_hIcon;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(UINT id, UINT code, HWND ctl) override;
    void OnSysCommand(UINT nID, LPARAM lParam) override;
    void OnPaint() override;
    HCURSOR OnQueryDragIcon() override;
    void OnClose() override;
    // WM_ENDSESSION of a session that really ends: the pages end what they have under way,
    // and when that was a run the program closes as after Quit.
    void OnEndSession(LPARAM flags);

    // Constructs and creates every page (hidden, centred); may throw. A page whose window
    // cannot be made is logged and deleted.
    virtual void CreatePages();

private:
    // The page of number `dlgId`; null for a number that has no page or a page not made.
    CPageDlg* PageOf(DlgId dlgId) const;

    FrameContext m_context;
};
