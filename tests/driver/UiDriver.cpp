/*
 * Starts a program and operates its windows from outside, by process id and window handle. Windows
 * are found by enumeration, and their state is read afresh on each call. Changes to edits and
 * combo boxes are sent, so they return once the target has handled them, while clicks and keys are
 * posted and return at once. The window and box waits poll through WaitUntil, whose limit passes
 * through Scaled. Message boxes are read in layers: Scan collects the controls, WaitBox copies
 * their texts, and WaitLaidOutBox repeats WaitBox until the buttons have settled.
 */
#include "UiDriver.h"

#include <algorithm>
#include <utility>

namespace ui {

DWORD Scaled(DWORD ms) {
    // Read once, at the first call, so a later change of the variable has no effect. An unset,
    // non-numeric, zero or negative value counts as 1.
    static const DWORD scale = [] {
        wchar_t buf[16] = {};
        DWORD n = ::GetEnvironmentVariableW(L"VRN_WAIT_SCALE", buf, 16);
        long v = n ? wcstol(buf, nullptr, 10) : 1;
        return static_cast<DWORD>(v > 0 ? v : 1);
    }();
    // INFINITE must not be multiplied: times 3 it would wrap to 0xFFFFFFFD, a finite limit. With
    // scale 4, 15000 becomes 60000.
    return ms == INFINITE ? ms : ms * scale;
}

Program::~Program() { Kill(); }

// The source is left with a null handle, so its destructor does not end the process that now
// belongs to this object.
Program::Program(Program&& o) noexcept
    : m_process(std::exchange(o.m_process, nullptr)), m_pid(std::exchange(o.m_pid, 0)) {}

std::wstring EnvironmentBlock(const std::vector<std::wstring>& env) {
    std::wstring block;
    wchar_t* own = ::GetEnvironmentStringsW();
    // The block is a run of null-terminated strings closed by an empty one, so each step skips a
    // string and its null.
    for (const wchar_t* p = own; *p; p += wcslen(p) + 1) {
        std::wstring entry = p;
        bool replaced = false;
        for (const auto& e : env) {
            size_t eq = e.find(L'=');
            // The comparison includes the "=" and ignores case: "PATH=x" replaces "Path=..." but
            // leaves "PATHEXT=..." alone.
            if (eq != std::wstring::npos && _wcsnicmp(entry.c_str(), e.c_str(), eq + 1) == 0) replaced = true;
        }
        if (!replaced) block += entry + L'\0';
    }
    ::FreeEnvironmentStringsW(own);
    for (const auto& e : env) block += e + L'\0';
    // This second null in a row marks the end of the block.
    block += L'\0';
    return block;
}

Program Program::Start(const std::wstring& exe, const std::wstring& args, const std::wstring& folder,
                       const std::vector<std::wstring>& env) {
    std::wstring block = env.empty() ? std::wstring() : EnvironmentBlock(env);
    std::wstring cmd = L"\"" + exe + L"\"";
    if (!args.empty()) cmd += L" " + args;
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    Program p;
    // CreateProcessW may write into the command line, hence the modifiable buffer. Without extra
    // variables a null block lets the child inherit this process's environment. If the start
    // fails, the returned Program has a null handle and pid 0, and Running is false.
    if (::CreateProcessW(exe.c_str(), &cmd[0], nullptr, nullptr, FALSE, env.empty() ? 0 : CREATE_UNICODE_ENVIRONMENT,
                         env.empty() ? nullptr : &block[0], folder.empty() ? nullptr : folder.c_str(), &si, &pi)) {
        ::CloseHandle(pi.hThread);
        p.m_process = pi.hProcess;
        p.m_pid = pi.dwProcessId;
    }
    return p;
}

bool Program::Running() const { return m_process && ::WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT; }

// The handle stays open after success or time-out, so the call can be repeated and Kill still
// works.
bool Program::WaitExit(DWORD* code, DWORD timeoutMs) {
    if (!m_process) return false;
    if (::WaitForSingleObject(m_process, Scaled(timeoutMs)) != WAIT_OBJECT_0) return false;
    DWORD c = 0;
    ::GetExitCodeProcess(m_process, &c);
    if (code) *code = c;
    return true;
}

// TerminateProcess only requests the end, so a wait of up to 5 seconds follows. Clearing the
// handle lets the destructor run after an explicit Kill without closing it twice; m_pid keeps its
// value.
void Program::Kill() {
    if (!m_process) return;
    if (::WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT) {
        ::TerminateProcess(m_process, 99);
        ::WaitForSingleObject(m_process, 5000);
    }
    ::CloseHandle(m_process);
    m_process = nullptr;
}

namespace {
struct EnumData {
    DWORD pid;
    std::vector<HWND> out;
};
BOOL CALLBACK CollectTop(HWND h, LPARAM lp) {
    auto* d = reinterpret_cast<EnumData*>(lp);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(h, &pid);
    if (pid == d->pid && ::IsWindowVisible(h)) d->out.push_back(h);
    return TRUE;
}
}  // namespace

std::vector<HWND> TopWindows(DWORD pid) {
    // EnumWindows returns only after its last callback, so a pointer to this local is valid
    // throughout.
    EnumData d{pid, {}};
    ::EnumWindows(&CollectTop, reinterpret_cast<LPARAM>(&d));
    return d.out;
}

// WM_GETTEXT is sent because GetWindowText does not fetch a control's text from another process. A
// hung window yields an empty string instead of blocking the caller; longer texts are cut at 4095
// characters.
std::wstring Text(HWND hwnd) {
    wchar_t buf[4096] = {};
    ::SendMessageTimeoutW(hwnd, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(buf), SMTO_ABORTIFHUNG, 5000, nullptr);
    return buf;
}

std::wstring ClassOf(HWND hwnd) {
    wchar_t buf[256] = {};
    ::GetClassNameW(hwnd, buf, 256);
    return buf;
}

namespace {
std::string Narrow(const std::wstring& w) {
    // The first call measures and the second converts. The length excludes the terminating null,
    // so none ends up inside the string.
    int n = ::WideCharToMultiByte(CP_UTF8, 0, w.c_str(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, w.c_str(), static_cast<int>(w.size()), &out[0], n, nullptr, nullptr);
    return out;
}
}  // namespace

std::string DescribeWindows(DWORD pid) {
    std::string out;
    // Only a pid is known here, so the process is opened just to test it; one that cannot be
    // opened is reported as ended.
    HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, pid);
    bool running = process && ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    if (process) ::CloseHandle(process);
    out += running ? "process running" : "process ended";
    for (HWND h : TopWindows(pid)) {
        out += "; window " + Narrow(ClassOf(h)) + " \"" + Narrow(Text(h)) + "\"";
        // Direct children only. A result reads: process running; window #32770 "Error" [Disk
        // full].
        for (HWND c = ::GetWindow(h, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
            if (ClassOf(c) == L"Static" && !Text(c).empty()) out += " [" + Narrow(Text(c)) + "]";
    }
    return out;
}

HWND WaitWindow(DWORD pid, const wchar_t* title, const wchar_t* cls, DWORD timeoutMs) {
    HWND found = nullptr;
    WaitUntil([&] {
        for (HWND h : TopWindows(pid)) {
            // Testing the class first spares windows of other classes the message that Text sends.
            if (cls && ClassOf(h) != cls) continue;
            if (title && Text(h) != title) continue;
            found = h;
            return true;
        }
        return false;
    }, timeoutMs);
    return found;
}

bool WaitGone(HWND hwnd, DWORD timeoutMs) {
    // A null or destroyed handle counts as gone, so the wait then succeeds at once.
    return WaitUntil([&] { return !::IsWindow(hwnd) || !::IsWindowVisible(hwnd); }, timeoutMs);
}

// Looks at direct children only; FindDescendant searches deeper levels too.
HWND Item(HWND dlg, int id) { return ::GetDlgItem(dlg, id); }

namespace {
struct FindData {
    int id;
    HWND found;
};
BOOL CALLBACK FindChild(HWND h, LPARAM lp) {
    auto* d = reinterpret_cast<FindData*>(lp);
    if (::GetDlgCtrlID(h) == d->id) {
        d->found = h;
        // Stopping here keeps the first match, whether it is visible or not.
        return FALSE;
    }
    return TRUE;
}
}  // namespace

HWND FindDescendant(HWND root, int id) {
    FindData d{id, nullptr};
    ::EnumChildWindows(root, &FindChild, reinterpret_cast<LPARAM>(&d));
    return d.found;
}

bool Enabled(HWND hwnd) { return hwnd && ::IsWindowEnabled(hwnd); }
bool Visible(HWND hwnd) { return hwnd && ::IsWindowVisible(hwnd); }

// GetFocus would see only the calling thread's queue, so the focus is asked of the thread that
// owns the given window.
HWND Focused(HWND anyWindowOfThread) {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    DWORD tid = ::GetWindowThreadProcessId(anyWindowOfThread, nullptr);
    if (!::GetGUIThreadInfo(tid, &info)) return nullptr;
    return info.hwndFocus;
}

void Type(HWND edit, const std::wstring& text) {
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
    ::SendMessageW(edit, WM_CLEAR, 0, 0);
    // Each character passes through the edit's own input handling, in order, and has been
    // processed before the next is sent. An empty text just clears the field.
    for (wchar_t c : text) ::SendMessageW(edit, WM_CHAR, c, 1);
}

void Click(HWND button) {
    // A disabled or hidden button is ignored silently, as it would be under the mouse.
    if (!Enabled(button) || !Visible(button)) return;
    HWND parent = ::GetParent(button);
    ::PostMessageW(parent, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(button), BN_CLICKED),
                   reinterpret_cast<LPARAM>(button));
}

bool Choose(HWND combo, const std::wstring& text) {
    // Starting at -1 searches from the first item. The whole item must match, though this message
    // ignores case.
    LRESULT i = ::SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                               reinterpret_cast<LPARAM>(text.c_str()));
    if (i == CB_ERR) return false;
    ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
    ::SendMessageW(::GetParent(combo), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(combo), CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(combo));
    return true;
}

std::vector<std::wstring> ComboItems(HWND combo) {
    std::vector<std::wstring> items;
    // An error gives -1, so the loop is skipped and the list stays empty.
    int n = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        wchar_t buf[512] = {};
        ::SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
        items.push_back(buf);
    }
    return items;
}

// Gives -1 (CB_ERR) when nothing is selected.
int ComboSelection(HWND combo) { return static_cast<int>(::SendMessageW(combo, CB_GETCURSEL, 0, 0)); }

void Key(HWND hwnd, UINT vk) {
    // The low word is the repeat count and the scan code starts at bit 16; bits 30 and 31 mark a
    // release. Enter, scan code 0x1C, gives 0x001C0001 down and 0xC01C0001 up.
    UINT scan = ::MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
    ::PostMessageW(hwnd, WM_KEYDOWN, vk, 1 | (scan << 16));
    ::PostMessageW(hwnd, WM_KEYUP, vk, 1 | (scan << 16) | (1u << 30) | (1u << 31));
}

void SysKey(HWND hwnd, UINT vk) {
    // Bit 29 says that Alt is held: F4, scan code 0x3E, gives 0x203E0001 down and 0xE03E0001 up.
    UINT scan = ::MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
    ::PostMessageW(hwnd, WM_SYSKEYDOWN, vk, 1 | (scan << 16) | (1u << 29));
    ::PostMessageW(hwnd, WM_SYSKEYUP, vk, 1 | (scan << 16) | (1u << 29) | (1u << 30) | (1u << 31));
}

Accessible AccessibleOf(HWND hwnd) {
    Accessible out;
    // The accessibility layer is loaded by the tests that ask it, not by every program
    // that links the driver.
    using FromWindow = HRESULT(WINAPI*)(HWND, DWORD, REFIID, void**);
    using FreeString = void(WINAPI*)(BSTR);
    // Both libraries load at the first call and stay loaded. If either function is missing, the
    // result keeps found false.
    static HMODULE oleacc = ::LoadLibraryW(L"oleacc.dll");
    static HMODULE oleaut = ::LoadLibraryW(L"oleaut32.dll");
    auto fromWindow = reinterpret_cast<FromWindow>(
        reinterpret_cast<void*>(oleacc ? ::GetProcAddress(oleacc, "AccessibleObjectFromWindow") : nullptr));
    auto freeString =
        reinterpret_cast<FreeString>(reinterpret_cast<void*>(oleaut ? ::GetProcAddress(oleaut, "SysFreeString") : nullptr));
    if (!fromWindow || !freeString) return out;
    // COM for this call, whatever the thread has (a second init only counts up).
    HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IAccessible* acc = nullptr;
    if (SUCCEEDED(fromWindow(hwnd, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible), reinterpret_cast<void**>(&acc))) &&
        acc) {
        out.found = true;
        VARIANT self = {};
        self.vt = VT_I4;
        // Asks about the object itself, not one of its numbered children.
        self.lVal = CHILDID_SELF;
        BSTR text = nullptr;
        if (acc->get_accName(self, &text) == S_OK && text) out.name = text;
        freeString(text);
        // Cleared after the free, so that a failing get_accValue cannot leave the old pointer to
        // be freed again.
        text = nullptr;
        if (acc->get_accValue(self, &text) == S_OK && text) out.value = text;
        freeString(text);
        VARIANT v = {};
        if (SUCCEEDED(acc->get_accRole(self, &v)) && v.vt == VT_I4) out.role = v.lVal;
        v = VARIANT{};
        if (SUCCEEDED(acc->get_accState(self, &v)) && v.vt == VT_I4) out.state = v.lVal;
        acc->Release();
    }
    // Only a successful init may be balanced; it fails when the thread already uses the other COM
    // threading model. The object was released first, while COM was still up.
    if (SUCCEEDED(com)) ::CoUninitialize();
    return out;
}

namespace {
struct BoxScan {
    HWND box = nullptr;
    HWND text = nullptr;
    std::vector<HWND> buttons;
};
BOOL CALLBACK ScanBox(HWND h, LPARAM lp) {
    auto* s = reinterpret_cast<BoxScan*>(lp);
    // Direct children only: a page's separator line is a static with id -1 too.
    if (::GetAncestor(h, GA_PARENT) != s->box) return TRUE;
    // Id -1 and id 0xFFFF look the same once cut to 16 bits, so the mask accepts both.
    if ((::GetDlgCtrlID(h) & 0xFFFF) == 0xFFFF && ClassOf(h) == L"Static") s->text = h;
    if (ClassOf(h) == L"Button" && ::IsWindowVisible(h)) s->buttons.push_back(h);
    return TRUE;
}
BoxScan Scan(HWND box) {
    BoxScan s;
    s.box = box;
    ::EnumChildWindows(box, &ScanBox, reinterpret_cast<LPARAM>(&s));
    // Each button's place is read once, then sorted: the box may move its buttons or go
    // meanwhile, and a comparison that answers differently each time it is asked lets
    // std::sort write outside the vector.
    std::vector<std::pair<LONG, HWND>> placed;
    for (HWND b : s.buttons) {
        RECT rc = {};
        ::GetWindowRect(b, &rc);
        placed.emplace_back(rc.left, b);
    }
    // Buttons with equal left edges keep their enumeration order.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const std::pair<LONG, HWND>& a, const std::pair<LONG, HWND>& b) { return a.first < b.first; });
    for (size_t i = 0; i < placed.size(); ++i) s.buttons[i] = placed[i].second;
    return s;
}
}  // namespace

bool Box::Press(const std::wstring& caption) const {
    // Scans the box again instead of using the stored captions, so it acts on the buttons present
    // now. True means a button was found; Click still ignores a disabled one.
    for (HWND b : Scan(hwnd).buttons) {
        if (Text(b) == caption) {
            Click(b);
            return true;
        }
    }
    return false;
}

Box WaitBox(DWORD pid, DWORD timeoutMs) {
    Box box;
    WaitUntil([&] {
        for (HWND h : TopWindows(pid)) {
            // #32770 is the system's dialog class, which other dialogs share, so a box must also
            // have the text control.
            if (ClassOf(h) != L"#32770") continue;
            BoxScan s = Scan(h);
            if (!s.text) continue;
            // Fields are filled only on a match, so a time-out returns a null hwnd. A limit of 0
            // still checks at least once.
            box.hwnd = h;
            box.caption = Text(h);
            box.text = Text(s.text);
            box.buttons.clear();
            for (HWND b : s.buttons) box.buttons.push_back(Text(b));
            return true;
        }
        return false;
    }, timeoutMs);
    return box;
}

Box WaitLaidOutBox(DWORD pid, DWORD timeoutMs) {
    // Laid out: the buttons side by side in one row (they are moved one at a time).
    auto laidOut = [](HWND hwnd) {
        std::vector<RECT> placed;
        for (HWND c = ::GetWindow(hwnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
            if (ClassOf(c) != L"Button" || !Visible(c)) continue;
            RECT rc;
            ::GetWindowRect(c, &rc);
            // Two buttons at left 100 are still stacked, and different tops mean a move is under
            // way; lefts 100 and 190 with one top pass. A single button always passes.
            for (const RECT& p : placed)
                if (p.left == rc.left || p.top != rc.top) return false;
            placed.push_back(rc);
        }
        return true;
    };
    Box box;
    WaitUntil([&] {
        // The limit of 0 keeps each reading short, leaving the overall time to the outer wait.
        HWND found = WaitBox(pid, 0).hwnd;
        if (!found || !laidOut(found)) return false;
        // Read again: the first reading may have caught the buttons still moving.
        box = WaitBox(pid, 0);
        // If another box took its place between the readings, its layout is unchecked, so the poll
        // goes on.
        return box.hwnd == found;
    }, timeoutMs);
    return box.hwnd ? box : Box();
}

}  // namespace ui
