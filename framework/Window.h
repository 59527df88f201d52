// Window objects: a thin HWND holder, and dialogs made from resource templates.
//
// Every dialog's window procedure is routed the same way: the object arrives with
// WM_INITDIALOG, is remembered in a window property, and from then on one virtual,
// WindowProc, receives every message. WindowProc unpacks the message once and calls
// the On* handlers; a handler that wants the system's own processing calls Default().
#pragma once
#include "framework/Win.h"
#include <string>

namespace fw {

class Wnd {
public:
    Wnd() = default;
    virtual ~Wnd() = default;
    Wnd(const Wnd&) = delete;
    Wnd& operator=(const Wnd&) = delete;

    HWND m_hWnd = nullptr;

    // The framework object of a window, or null for windows without one.
    static Wnd* FromHandle(HWND hwnd);

    // Keyboard filtering before dispatch; TRUE means the message was consumed.
    virtual BOOL PreTranslateMessage(MSG*) { return FALSE; }

    HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }
    void SetWindowText(const std::wstring& text) const { ::SetWindowTextW(m_hWnd, text.c_str()); }
    std::wstring GetWindowText() const;
    void SetItemText(int id, const std::wstring& text) const { ::SetDlgItemTextW(m_hWnd, id, text.c_str()); }
    void SetItemTextA(int id, const std::string& text) const;
    std::wstring GetItemText(int id) const;
    std::string GetItemTextA(int id) const;
    void ShowItem(int id, bool show) const { ::ShowWindow(GetDlgItem(id), show ? SW_SHOW : SW_HIDE); }
    void EnableItem(int id, bool enable) const { ::EnableWindow(GetDlgItem(id), enable ? TRUE : FALSE); }
    bool IsItemEnabled(int id) const { return ::IsWindowEnabled(GetDlgItem(id)) != FALSE; }
    bool IsItemVisible(int id) const { return (::GetWindowLongW(GetDlgItem(id), GWL_STYLE) & WS_VISIBLE) != 0; }
    void FocusItem(int id) const { ::SetFocus(GetDlgItem(id)); }
    BOOL ShowWindow(int cmd) const { return ::ShowWindow(m_hWnd, cmd); }
    BOOL PostMessage(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const { return ::PostMessageW(m_hWnd, msg, wp, lp); }
    LRESULT SendMessage(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const { return ::SendMessageW(m_hWnd, msg, wp, lp); }
    // Centres the window on `ref` (its parent's client area for a child, the screen for null top-levels).
    void CenterWindow(HWND ref = nullptr) const;
};

class Dialog : public Wnd {
public:
    Dialog(UINT templateId, Wnd* parent);
    ~Dialog() override;

    // Modeless: creates the window from a template; FALSE when it cannot be made.
    virtual BOOL Create(UINT templateId, Wnd* parent);
    // Modal: runs its own message loop, so PreTranslateMessage sees every message.
    // Returns the value given to EndDialog, or -1 when the window cannot be made.
    virtual INT_PTR DoModal();
    void EndDialog(INT_PTR result);
    BOOL DestroyWindow();

    // Dialog keyboard navigation (Tab, arrows, Enter on the default button).
    BOOL PreTranslateMessage(MSG* msg) override;
    // The one entry point of every message; unpacks it and calls the handlers.
    virtual LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp);
    virtual BOOL OnInitDialog();

    // Reads (save TRUE) or writes (FALSE) the members bound to controls.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    bool IsModal() const { return m_bModal; }
    UINT TemplateId() const { return m_nTemplate; }

protected:
    virtual void DoDataExchange(BOOL /*bSaveAndValidate*/) {}
    // WM_COMMAND: return TRUE when handled. The default hands a button's click
    // (BN_CLICKED) to OnButtonClicked and leaves every other command to the system.
    virtual BOOL OnCommand(UINT id, UINT code, HWND ctl);
    // The click of button `id` (by mouse, Space, or Enter on the default button): true
    // when handled. The default handles IDOK and IDCANCEL (OnOK / OnCancel).
    virtual bool OnButtonClicked(UINT id);
    virtual void OnOK();
    virtual void OnCancel();
    virtual void OnTimer(UINT_PTR id);
    virtual void OnClose();
    virtual void OnPaint();
    virtual void OnSysCommand(UINT id, LPARAM lp);
    virtual void OnDestroy();
    virtual HCURSOR OnQueryDragIcon();

    // The system's processing of the message being handled. Handlers only: there is
    // none once the handler destroyed the window.
    LRESULT Default();
    // The system's processing of any message (the dialog manager's procedure), for a
    // window that exists.
    LRESULT DefWindowProc(UINT msg, WPARAM wp, LPARAM lp);

    Wnd* m_pParentWnd;

private:
    friend LRESULT CALLBACK FrameworkWndProc(HWND, UINT, WPARAM, LPARAM);
    friend INT_PTR CALLBACK FrameworkDlgProc(HWND, UINT, WPARAM, LPARAM);
    void Attach(HWND hwnd);
    void Detach();
    LRESULT Dispatch(UINT msg, WPARAM wp, LPARAM lp);

    UINT m_nTemplate;
    WNDPROC m_pfnSuper = nullptr;
    bool m_bModal = false;
    bool m_bEnded = false;
    INT_PTR m_nResult = -1;
    MSG m_current{};  // message being handled, for Default()
};

// A combo box attached by control id; one-line forwarding methods.
class ComboBox {
public:
    HWND m_hWnd = nullptr;
    void Attach(HWND hwnd) { m_hWnd = hwnd; }
    // Inserts at the end whatever the sorted style says; returns the index.
    int AppendString(const std::string& ansi) const;
    int GetCount() const { return static_cast<int>(::SendMessageW(m_hWnd, CB_GETCOUNT, 0, 0)); }
    int GetCurSel() const { return static_cast<int>(::SendMessageW(m_hWnd, CB_GETCURSEL, 0, 0)); }
    int SetCurSel(int i) const { return static_cast<int>(::SendMessageW(m_hWnd, CB_SETCURSEL, static_cast<WPARAM>(i), 0)); }
    std::string GetLBText(int i) const;  // ANSI
};

}  // namespace fw
