// The framework layer on its own: a throwing handler, WM_QUIT inside a modal loop,
// EndDialog of modal and modeless dialogs, a button's click, and a template that does not
// exist. The program's dialogs all stand on these paths. Also COM's owner and the critical
// section's scope guard.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "driver/UiDriver.h"
#include "framework/App.h"
#include "framework/ComInit.h"
#include "framework/Exceptions.h"
#include "framework/Raii.h"
#include "framework/Window.h"
#include "unit/framework_tests_ids.h"
#include "unit/ui_support.h"

namespace {

// The application object of this program: the framework's loop and exit code and the
// error box's caption, nothing more.
class TestApp : public fw::App {
public:
    TestApp() : fw::App(L"VRNCreator") {}
};

constexpr UINT kRunStart = WM_APP + 1;    // the outer loop is running: do the case's step
constexpr UINT kDestroySelf = WM_APP + 2;  // destroy this window

enum class Throw { None, InvalidArg, StdError, NonStd };

void Raise(Throw t) {
    switch (t) {
    case Throw::None: return;
    case Throw::InvalidArg: fw::ThrowInvalidArgException();
    case Throw::StdError: throw std::runtime_error("handler failed");
    case Throw::NonStd: throw 7;
    }
}

// A dialog of the test template whose handlers do what a case asks.
class TestDlg : public fw::Dialog {
public:
    explicit TestDlg(UINT templateId = IDD_FW_PLAIN, fw::Wnd* parent = nullptr) : fw::Dialog(templateId, parent) {}

    Throw initThrows = Throw::None;
    Throw actThrows = Throw::None;
    std::function<void(TestDlg&)> onInit, onAct, onRunStart;
    int acts = 0;
    HWND made = nullptr;  // the window, kept after it is gone

    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
        if (msg == kRunStart) {
            if (onRunStart) onRunStart(*this);
            return 0;
        }
        if (msg == kDestroySelf) {
            DestroyWindow();
            return 0;
        }
        return fw::Dialog::WindowProc(msg, wp, lp);
    }

protected:
    BOOL OnInitDialog() override {
        fw::Dialog::OnInitDialog();
        made = m_hWnd;
        if (onInit) onInit(*this);
        Raise(initThrows);
        return TRUE;
    }
    bool OnButtonClicked(UINT id) override {
        if (id == IDC_FW_ACT) {
            ++acts;
            if (onAct) onAct(*this);
            Raise(actThrows);
            return true;
        }
        return fw::Dialog::OnButtonClicked(id);
    }
};

void Click(const fw::Wnd& dlg) {
    ::SendMessageW(dlg.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_FW_ACT, BN_CLICKED),
                   reinterpret_cast<LPARAM>(dlg.GetDlgItem(IDC_FW_ACT)));
}

using uitest::Pump;

// Answers with OK every message box this process shows, from another thread, and keeps
// what each one said.
class BoxWatcher {
public:
    BoxWatcher() : m_thread([this] { Watch(); }) {}
    ~BoxWatcher() { Stop(); }
    // Called on the windows' thread: the watcher reads those windows with sent messages,
    // so they are handled while it finishes.
    std::vector<ui::Box> Stop() {
        m_stop = true;
        while (!m_done) Pump();
        if (m_thread.joinable()) m_thread.join();
        return m_seen;
    }

private:
    void Watch() {
        while (!m_stop) {
            ui::Box box = ui::WaitBox(::GetCurrentProcessId(), 100);
            if (!box.hwnd) continue;
            // A box found while it is still being made may lack its text or button: it is
            // read and pressed again until it goes, and counted once.
            if (!m_seen.empty() && m_seen.back().hwnd == box.hwnd)
                m_seen.back() = box;
            else
                m_seen.push_back(box);
            box.Press(L"OK");
            ui::WaitGone(box.hwnd, 500);
        }
        m_done = true;
    }
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_done{false};
    std::vector<ui::Box> m_seen;
    std::thread m_thread;
};

// Ends a loop that a broken case would leave running, with a code no case expects.
constexpr int kStuck = 99;
void CALLBACK EndStuckLoop(HWND, UINT, UINT_PTR, DWORD) { ::PostQuitMessage(kStuck); }

// Runs the application's loop with `main` as the main window; `main.onRunStart` runs
// once the loop is running. The loop's exit code.
int RunProgram(TestDlg& main) {
    fw::App* app = fw::GetApp();
    app->m_pMainWnd = &main;
    main.ShowWindow(SW_SHOW);
    main.PostMessage(kRunStart);
    UINT_PTR guard = ::SetTimer(nullptr, 0, ui::Scaled(20000), &EndStuckLoop);
    int code = app->Run();
    ::KillTimer(nullptr, guard);
    app->m_pMainWnd = nullptr;
    return code;
}

bool QuitWaiting() {
    MSG msg;
    return ::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
}

}  // namespace

TestApp theApp;

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// ---------------------------------------------------------------------------
// Exceptions: one standard error box per throw, and the window goes on working.

TEST(FrameworkExceptions, AThrowingHandlerShowsOneBoxAndTheWindowStaysUsable) {
    struct Case {
        const char* name;
        bool inInit;  // thrown by OnInitDialog, else by a button's handler
        Throw kind;
        const wchar_t* text;
    } cases[] = {
        {"handler, invalid argument", false, Throw::InvalidArg, L"Encountered an improper argument."},
        {"handler, standard exception", false, Throw::StdError, L"An unexpected error occurred."},
        {"handler, not an exception class", false, Throw::NonStd, L"An unexpected error occurred."},
        {"initialisation, invalid argument", true, Throw::InvalidArg, L"Encountered an improper argument."},
        {"initialisation, standard exception", true, Throw::StdError, L"An unexpected error occurred."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDlg dlg;
        (c.inInit ? dlg.initThrows : dlg.actThrows) = c.kind;
        std::vector<ui::Box> boxes;
        {
            BoxWatcher watcher;
            ASSERT_TRUE(dlg.Create(IDD_FW_PLAIN, nullptr));
            dlg.ShowWindow(SW_SHOW);
            if (!c.inInit) Click(dlg);
            Pump();
            boxes = watcher.Stop();
        }
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, L"VRNCreator");
        EXPECT_EQ(boxes[0].text, c.text);

        // Still there, enabled and handling messages, without another box.
        ASSERT_TRUE(::IsWindow(dlg.m_hWnd));
        EXPECT_TRUE(::IsWindowEnabled(dlg.m_hWnd));
        dlg.initThrows = dlg.actThrows = Throw::None;
        const int before = dlg.acts;
        {
            BoxWatcher watcher;
            Click(dlg);
            Pump();
            EXPECT_TRUE(watcher.Stop().empty());
        }
        EXPECT_EQ(dlg.acts, before + 1);
        dlg.SetItemText(IDC_FW_EDIT, L"typed");
        EXPECT_EQ(dlg.GetItemText(IDC_FW_EDIT), L"typed");
    }
}

// ---------------------------------------------------------------------------
// WM_QUIT inside a modal loop belongs to the outer loop: the box ends and the program ends.

TEST(FrameworkModalLoop, AQuitDuringAModalLoopEndsTheProgram) {
    struct Case {
        const char* name;
        std::function<void(TestDlg& main, TestDlg& box)> step;  // done while the box is up
        int exitCode;
        bool mainSurvives;
    } cases[] = {
        {"quit posted", [](TestDlg&, TestDlg&) { ::PostQuitMessage(5); }, 5, true},
        // The real way out: the main window goes while a box is up.
        {"main window destroyed", [](TestDlg& main, TestDlg&) { main.PostMessage(kDestroySelf); }, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDlg main;
        ASSERT_TRUE(main.Create(IDD_FW_PLAIN, nullptr));
        TestDlg box(IDD_FW_PLAIN, &main);
        INT_PTR boxResult = 0;
        bool ownerDisabled = false;
        // Done from the box's own loop, once DoModal has disabled the owner.
        box.onInit = [](TestDlg& self) { self.PostMessage(kRunStart); };
        box.onRunStart = [&](TestDlg& self) {
            ownerDisabled = !::IsWindowEnabled(main.m_hWnd);
            c.step(main, self);
        };
        main.onRunStart = [&](TestDlg&) { boxResult = box.DoModal(); };

        EXPECT_EQ(RunProgram(main), c.exitCode);
        EXPECT_EQ(boxResult, -1);  // never ended through EndDialog
        EXPECT_FALSE(::IsWindow(box.made));
        EXPECT_FALSE(box.m_hWnd);
        EXPECT_EQ(::IsWindow(main.made) != FALSE, c.mainSurvives);
        if (c.mainSurvives) {
            EXPECT_TRUE(::IsWindowEnabled(main.m_hWnd));
        }
        EXPECT_TRUE(ownerDisabled);
        EXPECT_FALSE(QuitWaiting());  // taken by the outer loop, not left behind
        main.DestroyWindow();
        Pump();
    }
}

// ---------------------------------------------------------------------------
// EndDialog

TEST(FrameworkEndDialog, ModalReturnsTheResultAndDestroysTheWindow) {
    struct Case {
        const char* name;
        std::function<void(TestDlg&)> end;
        INT_PTR result;
    } cases[] = {
        {"EndDialog", [](TestDlg& d) { d.EndDialog(42); }, 42},
        {"OK command", [](TestDlg& d) { d.PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED)); }, IDOK},
        {"Cancel command", [](TestDlg& d) { d.PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED)); }, IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDlg owner;
        ASSERT_TRUE(owner.Create(IDD_FW_PLAIN, nullptr));
        owner.ShowWindow(SW_SHOW);
        TestDlg box(IDD_FW_PLAIN, &owner);
        bool ownerDisabled = false;
        // Ended from a button's handler in the box's own loop.
        box.onInit = [](TestDlg& self) {
            self.PostMessage(WM_COMMAND, MAKEWPARAM(IDC_FW_ACT, BN_CLICKED),
                             reinterpret_cast<LPARAM>(self.GetDlgItem(IDC_FW_ACT)));
        };
        box.onAct = [&](TestDlg& self) {
            ownerDisabled = !::IsWindowEnabled(owner.m_hWnd);
            c.end(self);
        };
        EXPECT_EQ(box.DoModal(), c.result);
        EXPECT_TRUE(ownerDisabled);
        EXPECT_TRUE(::IsWindowEnabled(owner.m_hWnd));
        EXPECT_FALSE(::IsWindow(box.made));
        EXPECT_FALSE(box.m_hWnd);
        EXPECT_FALSE(box.IsModal());
        EXPECT_FALSE(QuitWaiting());
        owner.DestroyWindow();
        Pump();
    }
}

TEST(FrameworkEndDialog, ModelessIsOnlyHidden) {
    TestDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_FW_PLAIN, nullptr));
    dlg.ShowWindow(SW_SHOW);
    HWND h = dlg.m_hWnd;
    dlg.EndDialog(7);
    Pump();
    EXPECT_EQ(dlg.m_hWnd, h);
    EXPECT_TRUE(::IsWindow(h));
    EXPECT_FALSE(::IsWindowVisible(h));
    EXPECT_FALSE(dlg.IsModal());
    // It can be shown again and still works.
    dlg.ShowWindow(SW_SHOW);
    Click(dlg);
    EXPECT_EQ(dlg.acts, 1);
}

// ---------------------------------------------------------------------------
// Commands: a button's click reaches the dialog's OnButtonClicked with the button's id;
// any other notification of the same control is no click.

TEST(FrameworkCommands, AClickReachesTheButtonsHandlerAndNoOtherNotificationDoes) {
    TestDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_FW_PLAIN, nullptr));
    dlg.ShowWindow(SW_SHOW);
    HWND button = dlg.GetDlgItem(IDC_FW_ACT);
    // The button's own click, as the mouse or Space makes it.
    ::SendMessageW(button, BM_CLICK, 0, 0);
    Pump();
    EXPECT_EQ(dlg.acts, 1);
    ::SendMessageW(dlg.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_FW_ACT, BN_DBLCLK), reinterpret_cast<LPARAM>(button));
    ::SendMessageW(dlg.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_FW_ACT, BN_SETFOCUS), reinterpret_cast<LPARAM>(button));
    Pump();
    EXPECT_EQ(dlg.acts, 1);
    dlg.DestroyWindow();
}

// ---------------------------------------------------------------------------
// A template that does not exist: creation fails where the caller sees it.

TEST(FrameworkCreation, AMissingTemplateFailsVisibly) {
    TestDlg modeless;
    ::SetLastError(0);
    EXPECT_FALSE(modeless.Create(IDD_FW_MISSING, nullptr));
    EXPECT_NE(::GetLastError(), 0u);  // what the caller logs
    EXPECT_FALSE(modeless.m_hWnd);

    TestDlg owner;
    ASSERT_TRUE(owner.Create(IDD_FW_PLAIN, nullptr));
    TestDlg modal(IDD_FW_MISSING, &owner);
    EXPECT_EQ(modal.DoModal(), -1);
    EXPECT_FALSE(modal.m_hWnd);
    EXPECT_FALSE(modal.IsModal());
    EXPECT_TRUE(::IsWindowEnabled(owner.m_hWnd));  // the owner is not left disabled
}

// COM's owner answers its own successful initialisation once and a failed one never. Each
// step's result shows the thread's apartment afterwards: entering the multithreaded one
// fails while a single-threaded one is left over, and says S_FALSE while it is still held.
TEST(FrameworkComInit, UninitialisesOnlyWhatItInitialised) {
    struct Results {
        HRESULT init = E_FAIL, afterOwner = E_FAIL, inMta = E_FAIL, mtaKept = E_FAIL;
        HRESULT again = E_FAIL, stillSta = E_FAIL, afterAll = E_FAIL;
        bool failedHeld = true, againHeld = false;
    } r;
    std::thread([&r] {
        {
            fw::ComInit com;
            r.init = com.Init();
        }
        r.afterOwner = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);  // nothing left: S_OK
        {
            fw::ComInit com;
            r.inMta = com.Init();  // another apartment: fails
            r.failedHeld = com.Initialised();
        }
        r.mtaKept = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);  // still entered: S_FALSE
        ::CoUninitialize();
        ::CoUninitialize();

        ::CoInitialize(nullptr);
        {
            fw::ComInit com;
            r.again = com.Init();  // already initialised: S_FALSE, and balanced as well
            r.againHeld = com.Initialised();
        }
        r.stillSta = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        ::CoUninitialize();
        r.afterAll = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        if (SUCCEEDED(r.afterAll)) ::CoUninitialize();
    }).join();
    EXPECT_EQ(r.init, S_OK);
    EXPECT_EQ(r.afterOwner, S_OK);
    EXPECT_EQ(r.inMta, RPC_E_CHANGED_MODE);
    EXPECT_FALSE(r.failedHeld);
    EXPECT_EQ(r.mtaKept, S_FALSE);
    EXPECT_EQ(r.again, S_FALSE);
    EXPECT_TRUE(r.againHeld);
    EXPECT_EQ(r.stillSta, RPC_E_CHANGED_MODE);
    EXPECT_EQ(r.afterAll, S_OK);
}

namespace {

bool HeldElsewhere(CRITICAL_SECTION* cs) {
    bool entered = false;
    std::thread([&] {
        entered = ::TryEnterCriticalSection(cs);
        if (entered) ::LeaveCriticalSection(cs);
    }).join();
    return !entered;
}

}  // namespace

TEST(StCriticalSection, HoldsForItsScopeAndLeavesWhenAnExceptionPasses) {
    CRITICAL_SECTION cs;
    ::InitializeCriticalSection(&cs);
    {
        fw::StCriticalSection guard(&cs);
        EXPECT_TRUE(HeldElsewhere(&cs));
    }
    EXPECT_FALSE(HeldElsewhere(&cs));
    try {
        fw::StCriticalSection guard(&cs);
        throw std::runtime_error("passes");
    } catch (const std::runtime_error&) {
        EXPECT_FALSE(HeldElsewhere(&cs));
    }
    ::DeleteCriticalSection(&cs);
}
