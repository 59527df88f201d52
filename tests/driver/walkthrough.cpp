// Walks VRNCreator.exe through one complete correction value creation as an engineer
// would (serial number typed, Next, Create, the success message, Quit), printing each
// step, and optionally saving a picture of the screen at each step. Used by the demo and
// the screenshot script; also answers small questions about the program's windows for
// the keyboard test.
//
//   demo_walkthrough --folder <program folder> [--lang ENGLISH|JAPANESE] [--dest <folder>]
//                    [--shots <folder>] [--suffix <text>]
//       the walk-through; exit code 0 when the program ended with 1 and wrote its table
//   demo_walkthrough --where <control id>   screen centre of a visible control: "X Y"
//   demo_walkthrough --focus                id of the focused control of the program
//   demo_walkthrough --text <control id>    text of a visible control (UTF-8)
//   demo_walkthrough --style <control id>   window style of a visible control, in hex
//   demo_walkthrough --box                  caption, text and buttons of an open message box
// and about what a screen reader is told (through oleacc and the accessibility events):
//   demo_walkthrough --name <control id>    the accessible name of a visible control
//   demo_walkthrough --label <control id>   the text of the control before it in the window
//                                           order when that is a visible label, else nothing
//   demo_walkthrough --box-read             the accessible name of an open message box's text
//                                           control, with "(hidden)" after it when it is not shown
//   demo_walkthrough --listen <file>        writes "listening" to the file once it hears the
//                                           program's accessibility events, then the status
//                                           field's text at each of its value changes, one a
//                                           line, until the program ends
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "driver/UiDriver.h"
#include "res/resource.h"

namespace {

std::string Utf8(const std::wstring& s) {
    if (s.empty()) return std::string();
    int n = ::WideCharToMultiByte(CP_UTF8, 0, s.c_str(), static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, s.c_str(), static_cast<int>(s.size()), &out[0], n, nullptr, nullptr);
    return out;
}

void Say(const std::string& line) {
    std::printf("walkthrough: %s\n", line.c_str());
    std::fflush(stdout);
}

struct FindData {
    int id;
    HWND found, top;
};

BOOL CALLBACK FindVisibleChild(HWND h, LPARAM lp) {
    auto* f = reinterpret_cast<FindData*>(lp);
    if (::GetDlgCtrlID(h) != f->id || !::IsWindowVisible(h)) return TRUE;
    f->found = h;
    return FALSE;
}

// The visible control `id` below `root` (on the page that is shown: both pages number
// their controls from 1000 on), or null.
HWND VisibleDescendant(HWND root, int id) {
    FindData f{id, nullptr, nullptr};
    ::EnumChildWindows(root, &FindVisibleChild, reinterpret_cast<LPARAM>(&f));
    return f.found;
}

BOOL CALLBACK FindInTopWindow(HWND h, LPARAM lp) {
    auto* f = reinterpret_cast<FindData*>(lp);
    if (!::IsWindowVisible(h)) return TRUE;
    if (HWND c = VisibleDescendant(h, f->id)) {
        f->found = c;
        f->top = h;
        return FALSE;
    }
    return TRUE;
}

// The visible control `id` of any visible top-level window, and that window.
HWND FindControl(int id, HWND* top = nullptr) {
    FindData f{id, nullptr, nullptr};
    ::EnumWindows(&FindInTopWindow, reinterpret_cast<LPARAM>(&f));
    if (top) *top = f.top;
    return f.found;
}

// Saves the screen's pixels inside `rc` as a 24-bit BMP file.
bool SaveScreen(const RECT& rc, const std::wstring& path) {
    int w = rc.right - rc.left, h = rc.bottom - rc.top;
    if (w <= 0 || h <= 0) return false;
    HDC screen = ::GetDC(nullptr);
    HDC mem = ::CreateCompatibleDC(screen);
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ old = ::SelectObject(mem, bmp);
    ::BitBlt(mem, 0, 0, w, h, screen, rc.left, rc.top, SRCCOPY | CAPTUREBLT);
    ::SelectObject(mem, old);

    BITMAPINFOHEADER info = {};
    info.biSize = sizeof info;
    info.biWidth = w;
    info.biHeight = h;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    DWORD stride = ((static_cast<DWORD>(w) * 3 + 3) / 4) * 4;
    std::vector<BYTE> pixels(stride * static_cast<DWORD>(h));
    ::GetDIBits(mem, bmp, 0, static_cast<UINT>(h), pixels.data(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    ::DeleteObject(bmp);
    ::DeleteDC(mem);
    ::ReleaseDC(nullptr, screen);

    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
    HANDLE f = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD n = 0;
    bool ok = ::WriteFile(f, &file, sizeof file, &n, nullptr) && ::WriteFile(f, &info, sizeof info, &n, nullptr) &&
              ::WriteFile(f, pixels.data(), static_cast<DWORD>(pixels.size()), &n, nullptr);
    ::CloseHandle(f);
    return ok;
}

RECT WindowRect(HWND h) {
    RECT rc = {};
    ::GetWindowRect(h, &rc);
    return rc;
}

RECT Union(RECT a, const RECT& b) {
    a.left = b.left < a.left ? b.left : a.left;
    a.top = b.top < a.top ? b.top : a.top;
    a.right = b.right > a.right ? b.right : a.right;
    a.bottom = b.bottom > a.bottom ? b.bottom : a.bottom;
    return a;
}

struct Options {
    std::wstring folder, lang = L"ENGLISH", dest, shots, suffix;
};

class Walk {
public:
    explicit Walk(const Options& o) : m_o(o) {}

    int Run() {
        std::wstring args = L"/LANG=" + m_o.lang + L" /M=0 /LV=0 /TYPE=VRN-DEMO /PRT=0";
        Say("starting VRNCreator.exe " + Utf8(args) + " in " + Utf8(m_o.folder));
        m_program.reset(new ui::Program(ui::Program::Start(m_o.folder + L"\\VRNCreator.exe", args, m_o.folder)));
        if (!m_program->Running()) return Fail("the program did not start");

        HWND serial = nullptr;
        if (!ui::WaitUntil([&] { return (serial = OwnControl(IDC_SEL_SERIALNO)) != nullptr; }, 30000))
            return Fail("no settings page");
        Say("settings page: typing the serial number 12345678");
        ui::Type(serial, L"12345678");
        Shot(L"settings", WindowRect(m_frame));
        Say("settings page: Next");
        ui::Click(OwnControl(IDC_SEL_NEXT));

        HWND create = nullptr;
        if (!ui::WaitUntil([&] { return (create = OwnControl(IDC_CRE_CREATE)) != nullptr; })) return Fail("no creation page");
        m_page = ::GetParent(create);
        if (!m_o.dest.empty()) ui::Type(ui::Item(m_page, IDC_CRE_FOLDER), m_o.dest);
        Say("creation page: serial number " + Utf8(ui::Text(ui::Item(m_page, IDC_CRE_SERIALNO))) + ", print mode " +
            Utf8(ui::Text(ui::Item(m_page, IDC_CRE_PRTMODE))) + ", destination folder " +
            Utf8(ui::Text(ui::Item(m_page, IDC_CRE_FOLDER))));
        Shot(L"idle", WindowRect(m_frame));
        Say("creation page: Create");
        ui::Click(create);

        // The status line until the run's message; an existing table is overwritten.
        HWND status = ui::Item(m_page, IDC_CRE_STATUS);
        std::wstring last;
        bool shotRunning = false;
        ui::Box box;
        bool done = ui::WaitUntil([&] {
            std::wstring line = ui::Text(status);
            if (line != last) {
                Say("status: " + Utf8(line));
                last = line;
                // The pattern scan half done: the indicator, its text and the progress.
                if (!shotRunning && line.find(L'[') == 0 && IsPatternPhase(line) && ProgressOf(line) >= 40) {
                    Shot(L"running", WindowRect(m_frame));
                    shotRunning = true;
                }
            }
            box = ui::WaitLaidOutBox(m_program->Pid(), 0);
            if (!box.hwnd) return false;
            if (box.buttons.size() == 2) {
                Say("message: " + Utf8(box.text) + " -> " + Utf8(box.buttons[0]));
                box.Press(box.buttons[0]);
                ui::WaitGone(box.hwnd);
                return false;
            }
            return true;
        }, 120000);
        if (!done) return Fail("the run did not end");
        ::Sleep(300);  // the box paints its text
        Shot(L"success", Union(WindowRect(m_frame), WindowRect(box.hwnd)));
        Say("message: " + Utf8(box.caption) + " " + Utf8(box.text));
        box.Press(L"OK");
        ui::WaitGone(box.hwnd);
        if (!ui::WaitUntil([&] { return ui::Enabled(create); })) return Fail("the page stayed disabled");
        Shot(L"done", WindowRect(m_frame));

        Say("creation page: Quit");
        ui::Click(ui::Item(m_page, IDC_CRE_QUIT));
        DWORD code = 77;
        if (!m_program->WaitExit(&code)) return Fail("the program did not end");
        Say("VRNCreator.exe ended with exit code " + std::to_string(code));

        wchar_t table[MAX_PATH] = {};
        ::GetPrivateProfileStringW(L"DATA_PATH", L"PATH", L"", table, MAX_PATH,
                                   (m_o.folder + L"\\VRNCreator.ini").c_str());
        WIN32_FILE_ATTRIBUTE_DATA data = {};
        bool written = table[0] && ::GetFileAttributesExW(table, GetFileExInfoStandard, &data);
        if (written)
            std::printf("table: %s (%lu bytes)\n", Utf8(table).c_str(), static_cast<unsigned long>(data.nFileSizeLow));
        else
            std::printf("table: none\n");
        std::printf("log: %s\n", Utf8(LastRunEndLine()).c_str());
        std::fflush(stdout);
        return code == 1 && written ? 0 : 1;
    }

private:
    int Fail(const char* what) {
        Say(std::string("FAILED: ") + what);
        m_program->Kill();
        return 1;
    }

    // A visible control of this program's main frame.
    HWND OwnControl(int id) {
        for (HWND h : ui::TopWindows(m_program->Pid())) {
            if (HWND c = VisibleDescendant(h, id)) {
                m_frame = h;
                return c;
            }
        }
        return nullptr;
    }

    static int ProgressOf(const std::wstring& line) {
        size_t end = line.rfind(L" %");
        if (end == std::wstring::npos) return -1;
        size_t start = line.rfind(L' ', end - 1);
        return _wtoi(line.substr(start + 1, end - start - 1).c_str());
    }

    // Order in which the status texts of the run appeared (ID, linear scale, pattern
    // scan, correction value); the third one on belongs to the pattern scan.
    bool IsPatternPhase(const std::wstring& line) {
        size_t end = line.rfind(L" %");
        std::wstring text = line.substr(7, line.rfind(L' ', end - 1) - 7);
        size_t i = 0;
        while (i < m_texts.size() && m_texts[i] != text) ++i;
        if (i == m_texts.size()) m_texts.push_back(text);
        return i >= 2;
    }

    void Shot(const wchar_t* step, const RECT& rc) {
        if (m_o.shots.empty()) return;
        ::Sleep(400);  // let the last change paint
        std::wstring path = m_o.shots + L"\\" + step + m_o.suffix + L".bmp";
        if (SaveScreen(rc, path))
            Say("picture " + Utf8(path));
        else
            Say("could not save " + Utf8(path));
    }

    // The end line of the last run in today's log on drive C:.
    static std::wstring LastRunEndLine() {
        SYSTEMTIME t;
        ::GetLocalTime(&t);
        wchar_t path[MAX_PATH];
        swprintf(path, MAX_PATH, L"C:\\Velmarintek\\Printer\\IJCommon\\Log\\%04d%02d%02d\\VRNCreator.txt", t.wYear,
                 t.wMonth, t.wDay);
        HANDLE f = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                 nullptr);
        if (f == INVALID_HANDLE_VALUE) return L"(no log)";
        std::string text;
        char buf[65536];
        DWORD n = 0;
        while (::ReadFile(f, buf, sizeof buf, &n, nullptr) && n) text.append(buf, n);
        ::CloseHandle(f);
        size_t at = text.rfind("End  Correction Value Creation");
        if (at == std::string::npos) return L"(no end line)";
        size_t start = text.rfind('\n', at);
        start = start == std::string::npos ? 0 : start + 1;
        size_t end = text.find_first_of("\r\n", at);
        std::string line = text.substr(start, end - start);
        return std::wstring(line.begin(), line.end());
    }

    Options m_o;
    std::unique_ptr<ui::Program> m_program;
    HWND m_frame = nullptr;
    HWND m_page = nullptr;
    std::vector<std::wstring> m_texts;
};

// The control that comes before `h` among its siblings (window order).
HWND PreviousSibling(HWND h) { return ::GetWindow(h, GW_HWNDPREV); }

// The file the listener writes to.
HANDLE g_heard = INVALID_HANDLE_VALUE;

void Append(const std::string& line) {
    DWORD n = 0;
    std::string text = line + "\n";
    ::WriteFile(g_heard, text.data(), static_cast<DWORD>(text.size()), &n, nullptr);
}

void CALLBACK OnValueChange(HWINEVENTHOOK, DWORD, HWND hwnd, LONG object, LONG child, DWORD, DWORD) {
    if (object != OBJID_CLIENT || child != CHILDID_SELF || ::GetDlgCtrlID(hwnd) != IDC_CRE_STATUS) return;
    Append(Utf8(ui::Text(hwnd)));
}

// Hears the value changes of the program's windows (out of its process, as a screen
// reader does) until it ends.
int Listen(const std::wstring& file) {
    HWND top = nullptr;
    if (!ui::WaitUntil([&] { return FindControl(IDC_SEL_NEXT, &top) || FindControl(IDC_CRE_CREATE, &top); }))
        return 1;
    DWORD pid = 0;
    ::GetWindowThreadProcessId(top, &pid);
    HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, pid);
    g_heard = ::CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (!process || g_heard == INVALID_HANDLE_VALUE) return 1;
    HWINEVENTHOOK hook = ::SetWinEventHook(EVENT_OBJECT_VALUECHANGE, EVENT_OBJECT_VALUECHANGE, nullptr, OnValueChange,
                                           pid, 0, WINEVENT_OUTOFCONTEXT);
    if (!hook) return 1;
    Append("listening");
    while (::MsgWaitForMultipleObjects(1, &process, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
    }
    ::UnhookWinEvent(hook);
    ::CloseHandle(g_heard);
    ::CloseHandle(process);
    return 0;
}

int Probe(const std::wstring& what, int id) {
    HWND top = nullptr;
    if (what == L"--where") {
        HWND c = FindControl(id, &top);
        if (!c) return 1;
        RECT rc = WindowRect(c);
        std::printf("%ld %ld\n", (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    } else if (what == L"--style") {
        HWND c = FindControl(id, &top);
        if (!c) return 1;
        std::printf("%08lx\n", static_cast<unsigned long>(::GetWindowLongW(c, GWL_STYLE)));
    } else if (what == L"--text") {
        HWND c = FindControl(id, &top);
        if (!c) return 1;
        std::printf("%s\n", Utf8(ui::Text(c)).c_str());
    } else if (what == L"--focus") {
        // Any control of the program's frame names its thread.
        if (!FindControl(IDC_CRE_CREATE, &top) && !FindControl(IDC_SEL_NEXT, &top)) return 1;
        HWND f = ui::Focused(top);
        if (!f) return 1;
        std::printf("%d\n", ::GetDlgCtrlID(f));
    } else if (what == L"--name") {
        HWND c = FindControl(id, &top);
        if (!c) return 1;
        ui::Accessible read = ui::AccessibleOf(c);
        if (!read.found) return 1;
        std::printf("%s\n", Utf8(read.name).c_str());
    } else if (what == L"--label") {
        HWND c = FindControl(id, &top);
        if (!c) return 1;
        HWND label = PreviousSibling(c);
        if (label && ui::ClassOf(label) == L"Static" && ::IsWindowVisible(label))
            std::printf("%s\n", Utf8(ui::Text(label)).c_str());
        else
            std::printf("\n");
    } else if (what == L"--box-read") {
        if (!FindControl(IDC_CRE_CREATE, &top) && !FindControl(IDC_SEL_NEXT, &top)) return 1;
        DWORD pid = 0;
        ::GetWindowThreadProcessId(top, &pid);
        ui::Box box = ui::WaitLaidOutBox(pid, 0);
        if (!box.hwnd) return 1;
        ui::Accessible read = ui::AccessibleOf(::GetDlgItem(box.hwnd, IDC_BOX_TEXT));
        if (!read.found) return 1;
        std::printf("%s%s\n", Utf8(read.name).c_str(), read.Invisible() ? " (hidden)" : "");
    } else if (what == L"--box") {
        if (!FindControl(IDC_CRE_CREATE, &top) && !FindControl(IDC_SEL_NEXT, &top)) return 1;
        DWORD pid = 0;
        ::GetWindowThreadProcessId(top, &pid);
        ui::Box box = ui::WaitLaidOutBox(pid, 0);
        if (!box.hwnd) return 1;
        std::string buttons;
        for (const std::wstring& b : box.buttons) buttons += (buttons.empty() ? "" : ",") + Utf8(b);
        HWND f = ui::Focused(box.hwnd);
        std::printf("%s|%s|%s|%s\n", Utf8(box.caption).c_str(), Utf8(box.text).c_str(), buttons.c_str(),
                    f ? Utf8(ui::Text(f)).c_str() : "");
    } else {
        return 2;
    }
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main() {
    int argc = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    std::vector<std::wstring> args(argv + 1, argv + argc);
    ::LocalFree(argv);

    if (!args.empty() && (args[0] == L"--where" || args[0] == L"--text" || args[0] == L"--style" ||
                          args[0] == L"--name" || args[0] == L"--label"))
        return args.size() == 2 ? Probe(args[0], _wtoi(args[1].c_str())) : 2;
    if (args.size() == 1 && (args[0] == L"--focus" || args[0] == L"--box" || args[0] == L"--box-read"))
        return Probe(args[0], 0);
    if (args.size() == 2 && args[0] == L"--listen") return Listen(args[1]);

    Options o;
    for (size_t i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == L"--folder") o.folder = args[i + 1];
        else if (args[i] == L"--lang") o.lang = args[i + 1];
        else if (args[i] == L"--dest") o.dest = args[i + 1];
        else if (args[i] == L"--shots") o.shots = args[i + 1];
        else if (args[i] == L"--suffix") o.suffix = args[i + 1];
        else {
            std::fprintf(stderr, "unknown option\n");
            return 2;
        }
    }
    if (o.folder.empty()) {
        std::fprintf(stderr, "usage: demo_walkthrough --folder <program folder> [--lang L] [--dest F] [--shots D] "
                             "[--suffix S]\n");
        return 2;
    }
    return Walk(o).Run();
}
