#include "ui/MainFrame.h"

#include "app/VRNCreatorApp.h"
#include "creation/CreatorDlg.h"
#include "framework/Text.h"
#include "log/LogMgr.h"
#include "res/resource.h"
#include "settings/SelectDlg.h"
#include "ui/TitleBar.h"

namespace {
constexpr int kFrameFontHeight = -16;
}

bool IsRefusedSysCommand(UINT command, int mode) {
    if (command == SC_CLOSE) return true;
    return mode == 2 && (command == SC_MOVE || command == SC_MINIMIZE);
}

CVRNBaseDlg::CVRNBaseDlg(fw::Wnd* pParent)
    : CFilteredDlg(IDD_MAIN_FRAME, pParent),
      // A shared resource icon: never destroyed.
      m_hIcon(static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME),
                                              IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED))) {}

CVRNBaseDlg::~CVRNBaseDlg() {
    delete m_pSelectDlg;
    m_pSelectDlg = nullptr;
    delete m_pCreatorDlg;
    m_pCreatorDlg = nullptr;
    delete m_pTitleBar;
    m_pTitleBar = nullptr;
}

namespace {

// Creates a page's window; a page without one is logged and deleted, so that the frame
// treats it as missing.
template <class Page>
void CreatePage(Page*& page, UINT templateId, CVRNBaseDlg* frame) {
    if (page->Create(templateId, frame)) {
        page->CenterWindow();
        return;
    }
    GetLogMgr()->Print(1, "[%-30s] @@@ ERROR : Failed to create child dialog ( TemplateId=%u LastError=%d ) @@@",
                       "CVRNBaseDlg::OnInitDialog", templateId, static_cast<int>(::GetLastError()));
    delete page;
    page = nullptr;
}

}  // namespace

void CVRNBaseDlg::CreatePages() {
    m_pSelectDlg = new CVRNSelectDlg(this);
    CreatePage(m_pSelectDlg, IDD_SELECT_PAGE, this);
    m_pCreatorDlg = new CVRNCreatorDlg(this);
    CreatePage(m_pCreatorDlg, IDD_CREATOR_PAGE, this);
}

bool CVRNBaseDlg::HasPages() const {
    return m_pSelectDlg && m_pCreatorDlg && ::IsWindow(m_pSelectDlg->m_hWnd) && ::IsWindow(m_pCreatorDlg->m_hWnd);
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
        GetLogMgr()->Print(1, "[%-30s] @@@ ERROR : Create Child Dialogs Throw Error ( LastErro=%d )",
                           "CVRNBaseDlg::OnInitDialog", static_cast<int>(::GetLastError()));
        return FALSE;
    }
    GetVRNApp()->SetDlgFont(this, &m_font, kFrameFontHeight);
    return TRUE;
}

BOOL CVRNBaseDlg::SetupTitleBar() {
    CVRNCreatorApp* app = GetVRNApp();
    if (app->m_nMode == 2) {
        m_pTitleBar = new CFTitleBarDlg(this);
        RECT rc;
        ::GetWindowRect(m_hWnd, &rc);
        m_pTitleBar->SetBarRect(rc.left, rc.top, rc.right, rc.bottom);
        if (!m_pTitleBar->Create(IDD_TITLE_BAR, this)) {
            delete m_pTitleBar;
            m_pTitleBar = nullptr;
            return FALSE;
        }
        m_pTitleBar->ShowWindow(SW_SHOW);
        // The caption loses its system menu and its buttons; no frame redraw.
        HWND main = app->m_pMainWnd ? app->m_pMainWnd->m_hWnd : m_hWnd;
        ::SetWindowLongW(main, GWL_STYLE, ::GetWindowLongW(main, GWL_STYLE) & ~WS_SYSMENU);
    } else if (m_pTitleBar) {
        m_pTitleBar->DestroyWindow();
        delete m_pTitleBar;
        m_pTitleBar = nullptr;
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

void CVRNBaseDlg::ChangeChildDlg(int dlgId) {
    if (!HasPages()) return;
    CVRNCreatorApp* app = GetVRNApp();
    m_pSelectDlg->ShowWindow(SW_HIDE);
    m_pCreatorDlg->ShowWindow(SW_HIDE);

    std::wstring title;
    if (dlgId == 0) {
        m_pSelectDlg->ShowWindow(SW_SHOW);
        m_pSelectDlg->InitialDspSetup();
        ::SetFocus(m_pSelectDlg->m_hWnd);
        title = app->GetDlgTitle(0);
    } else if (dlgId == 1) {
        m_pCreatorDlg->ShowWindow(SW_SHOW);
        m_pCreatorDlg->InitialDspSetup();
        ::SetFocus(m_pCreatorDlg->m_hWnd);
        title = app->GetDlgTitle(1);
    }
    if (dlgId == 0 || dlgId == 1) SetDlgTitle(title);
    if (m_pTitleBar) m_pTitleBar->ShowWindow(SW_SHOW);

    // After the page's set-up, so the labels it wrote in a new language get the new face.
    app->ResetDlgFont(this, &m_font, kFrameFontHeight);
    GetLogMgr()->Print(1, "[%-30s]   ::: Dialog Changed => DlgId=%d Title=%s :::", "ChangeChildDlg", dlgId,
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
    if (IsRefusedSysCommand(nID & 0xFFF0, GetVRNApp()->m_nMode)) return;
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
    if (m_pSelectDlg) m_pSelectDlg->SendMessage(WM_CLOSE);
    if (m_pCreatorDlg) m_pCreatorDlg->SendMessage(WM_CLOSE);
    m_font.DeleteObject();
    DestroyWindow();
}
