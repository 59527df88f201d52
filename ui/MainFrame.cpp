#include "ui/MainFrame.h"

#include "framework/Text.h"
#include "log/LogLine.h"
#include "res/resource.h"
#include "ui/TitleBar.h"

namespace {

constexpr int kFrameFontHeight = -16;

// Every page of the frame: its number and the member that holds it, in the order in which
// the pages are made, closed and deleted. Everything the frame does to its pages goes
// through this table.
struct FramePage {
    DlgId id;
    std::unique_ptr<CPageDlg> CVRNBaseDlg::*member;
};
const FramePage kFramePages[] = {
    {DLG_SETTINGS, &CVRNBaseDlg::m_pSelectDlg},
    {DLG_CREATION, &CVRNBaseDlg::m_pCreatorDlg},
};

// The page of `frame` that `page` names; null when it was not made.
CPageDlg* PageIn(const CVRNBaseDlg& frame, const FramePage& page) { return (frame.*page.member).get(); }

}  // namespace

bool IsRefusedSysCommand(UINT command, int mode) {
    if (command == SC_CLOSE) return true;
    return mode == MODE_2 && (command == SC_MOVE || command == SC_MINIMIZE);
}

CVRNBaseDlg::CVRNBaseDlg(fw::Wnd* pParent, const FrameContext& context)
    : CFilteredDlg(IDD_MAIN_FRAME, pParent),
      // A shared resource icon: never destroyed.
      m_hIcon(static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME),
                                              IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED))),
      m_context(context) {}

CVRNBaseDlg::~CVRNBaseDlg() {
    // In this order: the pages, then the title bar.
    for (const FramePage& each : kFramePages) (this->*each.member).reset();
    m_pTitleBar.reset();
}

namespace {

// Creates a page's window from its own template; a page without one is logged and
// deleted, so that the frame treats it as missing.
void CreatePage(std::unique_ptr<CPageDlg>& page, CVRNBaseDlg* frame) {
    if (!page) return;
    const UINT templateId = page->TemplateId();
    if (page->Create(templateId, frame)) {
        page->CenterWindow();
        return;
    }
    LogTagged("CVRNBaseDlg::OnInitDialog", "@@@ ERROR : Failed to create child dialog ( TemplateId=%u LastError=%d ) @@@",
              templateId, static_cast<int>(::GetLastError()));
    page.reset();
}

}  // namespace

void CVRNBaseDlg::CreatePages() {
    if (!m_context.makePage) return;
    for (const FramePage& each : kFramePages) {
        std::unique_ptr<CPageDlg>& page = this->*each.member;
        page = m_context.makePage(each.id, *this, this);
        CreatePage(page, this);
    }
}

CPageDlg* CVRNBaseDlg::PageOf(DlgId dlgId) const {
    for (const FramePage& each : kFramePages)
        if (each.id == dlgId) return PageIn(*this, each);
    return nullptr;
}

bool CVRNBaseDlg::HasPages() const {
    for (const FramePage& each : kFramePages) {
        const CPageDlg* page = PageIn(*this, each);
        if (!page || !::IsWindow(page->m_hWnd)) return false;
    }
    return true;
}

BOOL CVRNBaseDlg::OnInitDialog() {
    CFilteredDlg::OnInitDialog();
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));

    if (HMENU menu = ::GetSystemMenu(m_hWnd, FALSE)) {
        for (UINT item : {SC_CLOSE, SC_MAXIMIZE, SC_MINIMIZE, SC_SIZE}) {
            ::EnableMenuItem(menu, item, MF_BYCOMMAND | MF_GRAYED);
        }
    }

    try {
        CreatePages();
    } catch (...) {
        LogTagged("CVRNBaseDlg::OnInitDialog", "@@@ ERROR : Create Child Dialogs Throw Error ( LastErro=%d )",
                  static_cast<int>(::GetLastError()));
        return FALSE;
    }
    m_context.texts.SetDlgFont(this, &m_font, kFrameFontHeight);
    return TRUE;
}

BOOL CVRNBaseDlg::SetupTitleBar() {
    if (m_context.values.m_nMode == MODE_2) {
        m_pTitleBar.reset(new CFTitleBarDlg(this, m_context.texts));
        RECT rc;
        ::GetWindowRect(m_hWnd, &rc);
        m_pTitleBar->SetBarRect(rc.left, rc.top, rc.right, rc.bottom);
        if (!m_pTitleBar->Create(IDD_TITLE_BAR, this)) {
            m_pTitleBar.reset();
            return FALSE;
        }
        m_pTitleBar->ShowWindow(SW_SHOW);
        // The caption loses its system menu and its buttons; no frame redraw.
        ::SetWindowLongW(m_hWnd, GWL_STYLE, ::GetWindowLongW(m_hWnd, GWL_STYLE) & ~WS_SYSMENU);
    } else if (m_pTitleBar) {
        m_pTitleBar->DestroyWindow();
        m_pTitleBar.reset();
    }
    return TRUE;
}

void CVRNBaseDlg::SetDlgTitle(const std::wstring& title) {
    if (m_pTitleBar) {
        m_pTitleBar->SetTitleText(title);
        ::InvalidateRect(m_pTitleBar->m_hWnd, nullptr, FALSE);
    }
    SetWindowText(title);
}

void CVRNBaseDlg::ChangeChildDlg(DlgId dlgId) {
    if (!HasPages()) return;
    for (const FramePage& each : kFramePages) PageIn(*this, each)->ShowWindow(SW_HIDE);

    std::wstring title;
    if (CPageDlg* page = PageOf(dlgId)) {
        page->ShowWindow(SW_SHOW);
        page->InitialDspSetup();
        ::SetFocus(page->m_hWnd);
        title = m_context.texts.GetDlgTitle(dlgId);
        SetDlgTitle(title);
    }
    if (m_pTitleBar) m_pTitleBar->ShowWindow(SW_SHOW);

    // After the page's set-up, so the labels it wrote in a new language get the new face.
    m_context.texts.ResetDlgFont(this, &m_font, kFrameFontHeight);
    LogTagged("ChangeChildDlg", "  ::: Dialog Changed => DlgId=%d Title=%s :::", static_cast<int>(dlgId),
              fw::Narrow(title).c_str());
}

BOOL CVRNBaseDlg::OnCommand(UINT id, UINT code, HWND ctl) {
    // Wine's dialog manager sends Enter on a focused page button to the top-level dialog
    // rather than to the page that holds the button: hand the click on to that page.
    if (ctl && ::IsChild(m_hWnd, ctl) && ::GetParent(ctl) != m_hWnd) {
        ::SendMessageW(::GetParent(ctl), WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(ctl));
        return TRUE;
    }
    return CFilteredDlg::OnCommand(id, code, ctl);
}

void CVRNBaseDlg::OnSysCommand(UINT nID, LPARAM lParam) {
    if (IsRefusedSysCommand(nID & 0xFFF0, m_context.values.m_nMode)) return;
    CFilteredDlg::OnSysCommand(nID, lParam);
}

void CVRNBaseDlg::OnPaint() {
    if (!::IsIconic(m_hWnd)) {
        CFilteredDlg::OnPaint();
        return;
    }
    fw::PaintDC dc(m_hWnd);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.Get()));
    RECT rc;
    ::GetClientRect(m_hWnd, &rc);
    int x = (rc.right - rc.left - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
    int y = (rc.bottom - rc.top - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
    ::DrawIcon(dc, x, y, m_hIcon);
}

HCURSOR CVRNBaseDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }

void CVRNBaseDlg::OnClose() {
    for (const FramePage& each : kFramePages)
        if (CPageDlg* page = PageIn(*this, each)) page->SendMessage(WM_CLOSE);
    m_font.DeleteObject();
    DestroyWindow();
}

LRESULT CVRNBaseDlg::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    // WM_QUERYENDSESSION keeps its default (yes): the end itself is handled here.
    if (msg == WM_ENDSESSION && wp) {
        OnEndSession(lp);
        return 0;
    }
    return CFilteredDlg::WindowProc(msg, wp, lp);
}

void CVRNBaseDlg::OnEndSession(LPARAM flags) {
    const bool logoff = (flags & ENDSESSION_LOGOFF) != 0;
    bool ended = false;
    for (const FramePage& each : kFramePages)
        if (CPageDlg* page = PageIn(*this, each); page && page->EndSession(logoff)) ended = true;
    // Closed here, not posted: the process may not see another message.
    if (ended) OnClose();
}

void CVRNBaseDlg::CloseProgram() {
    if (m_hWnd) PostMessage(WM_CLOSE);
}
