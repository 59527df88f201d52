#include "framework/Window.h"

#include <exception>
#include <vector>

#include "framework/App.h"
#include "framework/Exceptions.h"
#include "framework/Text.h"

namespace fw {

namespace {
// The property that links a window to its framework object.
const wchar_t kObjectProp[] = L"fw.Wnd";
}  // namespace

Wnd* Wnd::FromHandle(HWND hwnd) {
    return hwnd ? static_cast<Wnd*>(::GetPropW(hwnd, kObjectProp)) : nullptr;
}

std::wstring Wnd::GetWindowText() const {
    int n = ::GetWindowTextLengthW(m_hWnd);
    // One more for the terminator. The vector starts zeroed, so a failed read gives an empty
    // string.
    std::vector<wchar_t> buf(static_cast<size_t>(n) + 1);
    ::GetWindowTextW(m_hWnd, buf.data(), n + 1);
    return buf.data();
}

void Wnd::SetItemTextA(int id, const std::string& text) const {
    ::SetDlgItemTextW(m_hWnd, id, Widen(text).c_str());
}

std::wstring Wnd::GetItemText(int id) const {
    HWND item = GetDlgItem(id);
    int n = ::GetWindowTextLengthW(item);
    std::vector<wchar_t> buf(static_cast<size_t>(n) + 1);
    ::GetWindowTextW(item, buf.data(), n + 1);
    return buf.data();
}

std::string Wnd::GetItemTextA(int id) const { return Narrow(GetItemText(id)); }

// A child window is centered in its parent's client area and `ref` is ignored; another window is
// centered over `ref`, or in the work area when `ref` is null.
void Wnd::CenterWindow(HWND ref) const {
    RECT rc;
    ::GetWindowRect(m_hWnd, &rc);
    RECT area;
    LONG_PTR style = ::GetWindowLongPtrW(m_hWnd, GWL_STYLE);
    HWND parent = (style & WS_CHILD) ? ::GetParent(m_hWnd) : ref;
    if (style & WS_CHILD) {
        ::GetClientRect(parent, &area);
        ::MapWindowPoints(m_hWnd, parent, reinterpret_cast<POINT*>(&rc), 0);
    } else if (parent) {
        ::GetWindowRect(parent, &area);
    } else {
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    }
    // Only the size of `rc` counts from here on. A width of 400 in an area from 0 to 1000 gives x
    // = 300; a window wider than the area starts left of it.
    int w = rc.right - rc.left, h = rc.bottom - rc.top;
    int x = area.left + (area.right - area.left - w) / 2;
    int y = area.top + (area.bottom - area.top - h) / 2;
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---------------------------------------------------------------------------
// Routing: the dialog procedure only attaches the object at WM_INITDIALOG and then
// subclasses the window, so every later message reaches FrameworkWndProc first and
// the dialog manager's procedure serves as Default(). The object stays attached until
// WM_NCDESTROY, which also removes the subclass: FrameworkWndProc never sees a window
// without its object.

LRESULT CALLBACK FrameworkWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // The object is used again after its handler returns, to restore m_current and to detach, so a
    // handler must not delete it.
    auto* dlg = static_cast<Dialog*>(Wnd::FromHandle(hwnd));
    WNDPROC super = dlg->m_pfnSuper;
    LRESULT result = 0;
    try {
        result = dlg->Dispatch(msg, wp, lp);
    } catch (const std::exception& e) {
        ReportException(&e, hwnd);
    } catch (...) {
        ReportException(nullptr, hwnd);
    }
    // This follows the dispatch because Default needs m_hWnd, which Detach clears.
    if (msg == WM_NCDESTROY) {
        // The window is gone: unhook, and end the message loop if it was the main window.
        dlg->Detach();
        ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(super));
        App* app = GetApp();
        if (app && app->m_pMainWnd == dlg) ::PostQuitMessage(0);
    }
    return result;
}

INT_PTR CALLBACK FrameworkDlgProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // Messages before WM_INITDIALOG have no object yet, and later ones come here only by way of
    // Default. FALSE leaves both to the dialog manager.
    if (msg != WM_INITDIALOG) return FALSE;
    auto* dlg = reinterpret_cast<Dialog*>(lp);
    dlg->Attach(hwnd);
    try {
        // This message comes straight from the dialog manager and not through Dispatch, so
        // m_current is filled here.
        dlg->m_current = MSG{hwnd, msg, wp, lp, 0, {}};
        return dlg->WindowProc(msg, wp, lp);
    } catch (const std::exception& e) {
        ReportException(&e, hwnd);
    } catch (...) {
        ReportException(nullptr, hwnd);
    }
    return TRUE;
}

Dialog::Dialog(UINT templateId, Wnd* parent) : m_pParentWnd(parent), m_nTemplate(templateId) {}

Dialog::~Dialog() {
    // Detach has cleared m_hWnd if the window went first. Messages sent during this call no longer
    // reach the overrides of a derived class, whose part is already destroyed.
    if (m_hWnd && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
}

// The property is set before the procedure is swapped, since FrameworkWndProc looks the object up
// for each message and uses it without a null test.
void Dialog::Attach(HWND hwnd) {
    m_hWnd = hwnd;
    ::SetPropW(hwnd, kObjectProp, this);
    m_pfnSuper = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FrameworkWndProc)));
}

void Dialog::Detach() {
    ::RemovePropW(m_hWnd, kObjectProp);
    m_hWnd = nullptr;
}

// m_hWnd is set by Attach while CreateDialogParamW is still running. The object must live as long
// as the window, which keeps a pointer to it.
BOOL Dialog::Create(UINT templateId, Wnd* parent) {
    m_nTemplate = templateId;
    m_pParentWnd = parent;
    m_bModal = false;
    HWND h = ::CreateDialogParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId),
                                  parent ? parent->m_hWnd : nullptr, &FrameworkDlgProc,
                                  reinterpret_cast<LPARAM>(this));
    return h != nullptr;
}

// Runs its own message loop over a modeless window until EndDialog sets m_bEnded. The result is
// the value given to EndDialog, or -1 when the window cannot be made or the loop stops before
// that.
INT_PTR Dialog::DoModal() {
    HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    if (!owner) {
        // Without a parent the main window owns the box, as long as there is one.
        App* app = GetApp();
        if (app && app->m_pMainWnd && ::IsWindow(app->m_pMainWnd->m_hWnd)) owner = app->m_pMainWnd->m_hWnd;
    }
    // An owner that is already disabled, for instance by another box, is left disabled afterwards.
    bool reenable = owner && ::IsWindowEnabled(owner);
    m_bModal = true;
    // Set before the window is made, because OnInitDialog may already call EndDialog; the box is
    // then not shown here and the loop does not run.
    m_bEnded = false;
    m_nResult = -1;
    HWND h = ::CreateDialogParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(m_nTemplate), owner,
                                  &FrameworkDlgProc, reinterpret_cast<LPARAM>(this));
    if (!h) {
        m_bModal = false;
        return -1;
    }
    // Disabled only now, so a failed creation leaves the owner as it was.
    if (reenable) ::EnableWindow(owner, FALSE);
    if (!m_bEnded && !(::GetWindowLongW(h, GWL_STYLE) & WS_VISIBLE)) ::ShowWindow(h, SW_SHOWNORMAL);

    MSG msg;
    while (!m_bEnded) {
        BOOL r = ::GetMessageW(&msg, nullptr, 0, 0);
        if (r == 0) {  // WM_QUIT belongs to the outer loop
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (r == -1) break;
        if (!App::PreTranslate(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    // Re-enable the owner before the box goes, so activation returns to it.
    if (reenable) ::EnableWindow(owner, TRUE);
    if (owner && ::GetActiveWindow() == h) ::SetActiveWindow(owner);
    if (m_hWnd) ::DestroyWindow(m_hWnd);
    m_bModal = false;
    return m_nResult;
}

// A modal box is only marked as ended: DoModal destroys it after the running handler has returned,
// so the handler can still use the window. A modeless dialog is hidden and its window lives on.
void Dialog::EndDialog(INT_PTR result) {
    if (m_bModal) {
        m_nResult = result;
        m_bEnded = true;
        ::PostMessageW(m_hWnd, WM_NULL, 0, 0);  // wake the modal loop
    } else if (m_hWnd) {
        ::ShowWindow(m_hWnd, SW_HIDE);
    }
}

BOOL Dialog::DestroyWindow() { return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE; }

// Gives keyboard messages of the dialog and its children to the dialog manager, for keys such as
// Tab, Enter and Esc. TRUE means the message is dealt with and must not be dispatched again.
BOOL Dialog::PreTranslateMessage(MSG* msg) {
    if (msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST) return FALSE;
    if (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd)) return FALSE;
    return ::IsDialogMessageW(m_hWnd, msg);
}

LRESULT Dialog::Dispatch(UINT msg, WPARAM wp, LPARAM lp) {
    MSG saved = m_current;  // handlers may send messages to this window again
    m_current = MSG{m_hWnd, msg, wp, lp, 0, {}};
    // A destructor puts the outer message back even when a handler throws.
    struct Restore {
        Dialog* d;
        MSG m;
        ~Restore() { d->m_current = m; }
    } restore{this, saved};
    return WindowProc(msg, wp, lp);
}

LRESULT Dialog::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_INITDIALOG:
        return OnInitDialog();
    case WM_COMMAND:
        if (OnCommand(LOWORD(wp), HIWORD(wp), reinterpret_cast<HWND>(lp))) return 0;
        return Default();
    case WM_TIMER:
        OnTimer(static_cast<UINT_PTR>(wp));
        return 0;
    case WM_CLOSE:
        OnClose();
        return 0;
    // An override of OnPaint must call BeginPaint or Default; otherwise the area stays invalid and
    // WM_PAINT keeps coming.
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_SYSCOMMAND:
        // The system uses the low four bits of `wp` itself, so a handler compares the command
        // after masking with 0xFFF0.
        OnSysCommand(static_cast<UINT>(wp), lp);
        return 0;
    case WM_DESTROY:
        OnDestroy();
        return 0;
    case WM_QUERYDRAGICON:
        return reinterpret_cast<LRESULT>(OnQueryDragIcon());
    default:
        return Default();
    }
}

BOOL Dialog::OnInitDialog() {
    UpdateData(FALSE);
    // TRUE lets the system set the first focus; an override that sets it itself returns FALSE.
    return TRUE;
}

BOOL Dialog::UpdateData(BOOL bSaveAndValidate) {
    DoDataExchange(bSaveAndValidate);
    return TRUE;
}

BOOL Dialog::OnCommand(UINT id, UINT code, HWND) {
    return code == BN_CLICKED && OnButtonClicked(id) ? TRUE : FALSE;
}

bool Dialog::OnButtonClicked(UINT id) {
    if (id == IDOK) { OnOK(); return true; }
    if (id == IDCANCEL) { OnCancel(); return true; }
    return false;
}

void Dialog::OnOK() { EndDialog(IDOK); }
void Dialog::OnCancel() { EndDialog(IDCANCEL); }
void Dialog::OnTimer(UINT_PTR) { Default(); }
// The dialog manager answers WM_CLOSE with an IDCANCEL command, so closing ends in OnCancel.
void Dialog::OnClose() { Default(); }
void Dialog::OnPaint() { Default(); }
void Dialog::OnSysCommand(UINT, LPARAM) { Default(); }
void Dialog::OnDestroy() { Default(); }
HCURSOR Dialog::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(Default()); }

// Passes on the message as it arrived; a handler that wants other parameters calls DefWindowProc.
LRESULT Dialog::Default() { return DefWindowProc(m_current.message, m_current.wParam, m_current.lParam); }

LRESULT Dialog::DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    return ::CallWindowProcW(m_pfnSuper, m_hWnd, msg, wp, lp);
}

// ---------------------------------------------------------------------------

int ComboBox::AppendString(const std::string& ansi) const {
    // CB_INSERTSTRING at -1 appends even in a sorted list, where CB_ADDSTRING would sort the text
    // in. Returns the new index, or a negative error value.
    return static_cast<int>(::SendMessageW(m_hWnd, CB_INSERTSTRING, static_cast<WPARAM>(-1),
                                           reinterpret_cast<LPARAM>(Widen(ansi).c_str())));
}

std::string ComboBox::GetLBText(int i) const {
    LRESULT n = ::SendMessageW(m_hWnd, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
    // CB_ERR is -1 and comes for an index out of range; without this test the buffer would get
    // size 0.
    if (n == CB_ERR) return std::string();
    std::vector<wchar_t> buf(static_cast<size_t>(n) + 1);
    ::SendMessageW(m_hWnd, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf.data()));
    return Narrow(buf.data());
}

}  // namespace fw
