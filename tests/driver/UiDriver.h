// Drives VRNCreator.exe as an engineer would, from another Win32 process in the same
// Wine prefix: finds its windows, reads and types texts, chooses combo items, clicks
// buttons, answers message boxes and sends keys. Every wait has a time limit.
#pragma once
#include <windows.h>

#include <oleacc.h>

#include <string>
#include <vector>

namespace ui {

// Default time limit of the waits, in milliseconds.
constexpr DWORD kWait = 15000;
// A time limit multiplied by the environment's VRN_WAIT_SCALE (default 1): programs run
// under an emulator need far longer to start than the limits assume.
DWORD Scaled(DWORD ms);

// A started program.
// This process's environment block with the variables of `env` ("NAME=value") added or
// replacing its own.
std::wstring EnvironmentBlock(const std::vector<std::wstring>& env);

class Program {
public:
    Program() = default;
    ~Program();  // ends the process if it still runs
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    Program(Program&& o) noexcept;

    // Starts `exe` with `args` (the command line after the program name) in `folder`.
    // Extra environment variables "NAME=value" are added to this process's own.
    static Program Start(const std::wstring& exe, const std::wstring& args, const std::wstring& folder,
                         const std::vector<std::wstring>& env = {});

    bool Running() const;
    DWORD Pid() const { return m_pid; }
    // Waits for the end; false on time-out. `code` receives the exit code.
    bool WaitExit(DWORD* code, DWORD timeoutMs = kWait);
    void Kill();

private:
    HANDLE m_process = nullptr;
    DWORD m_pid = 0;
};

// Visible top-level windows of a process.
std::vector<HWND> TopWindows(DWORD pid);
// Waits for a visible top-level window of `pid` whose title equals `title` (any title when
// null) and, when `cls` is given, whose class is `cls`. Null on time-out.
HWND WaitWindow(DWORD pid, const wchar_t* title, const wchar_t* cls = nullptr, DWORD timeoutMs = kWait);
// Waits until the window is gone or hidden.
bool WaitGone(HWND hwnd, DWORD timeoutMs = kWait);
// Polls `pred` until it returns true.
template <class Pred>
bool WaitUntil(Pred pred, DWORD timeoutMs = kWait) {
    DWORD start = ::GetTickCount();
    DWORD limit = Scaled(timeoutMs);
    for (;;) {
        if (pred()) return true;
        if (::GetTickCount() - start > limit) return false;
        ::Sleep(20);
    }
}

std::wstring Text(HWND hwnd);
std::wstring ClassOf(HWND hwnd);
// What a process shows now, for a failure message: whether it still runs, and each visible
// top-level window's class and title with its static texts (a message box's text).
std::string DescribeWindows(DWORD pid);
HWND Item(HWND dlg, int id);
// First descendant (any depth) with this control id.
HWND FindDescendant(HWND root, int id);
bool Enabled(HWND hwnd);
bool Visible(HWND hwnd);
HWND Focused(HWND anyWindowOfThread);

// Replaces an edit's text as typing would (selects all, then types each character).
void Type(HWND edit, const std::wstring& text);
// Clicks a button without waiting for its handler (which may show a modal box).
void Click(HWND button);
// Chooses a combo box item by its exact text, as a user's selection does (notifies the parent).
bool Choose(HWND combo, const std::wstring& text);
std::vector<std::wstring> ComboItems(HWND combo);
int ComboSelection(HWND combo);
// Posts a key press (down and up) to a window.
void Key(HWND hwnd, UINT vk);
// Posts a system key press (Alt held) to a window, e.g. Alt+F4.
void SysKey(HWND hwnd, UINT vk);

// What the accessibility layer (oleacc, as a screen reader asks it) says of a window's
// client object; `found` false when it gives none.
struct Accessible {
    bool found = false;
    std::wstring name, value;
    long role = 0, state = 0;
    bool Invisible() const { return (state & STATE_SYSTEM_INVISIBLE) != 0; }
};
Accessible AccessibleOf(HWND hwnd);

// A message box of the program (or the system's): caption, text, buttons.
struct Box {
    HWND hwnd = nullptr;
    std::wstring caption;
    std::wstring text;
    std::vector<std::wstring> buttons;  // visible buttons, left to right
    // Clicks the visible button with this caption; false when there is none.
    bool Press(const std::wstring& caption) const;
};
// Waits for a message box of `pid` (any dialog with a text control 0xFFFF).
Box WaitBox(DWORD pid, DWORD timeoutMs = kWait);
// The same, once the box has laid itself out (at its first paint the buttons move, one
// after the other, from their common template place to one row), so that its buttons
// read left to right.
Box WaitLaidOutBox(DWORD pid, DWORD timeoutMs = kWait);

}  // namespace ui
