#include "framework/App.h"

#include <shellapi.h>

#include "framework/Raii.h"
#include "framework/Text.h"

namespace fw {

namespace {
App* g_app = nullptr;
}

App* GetApp() { return g_app; }

// The framework knows no option of its own: an application's CommandLineInfo takes each one.
void CommandLineInfo::ParseParam(const char*, BOOL, BOOL) {}

std::vector<std::string> SplitCommandLine(const wchar_t* commandLine) {
    std::vector<std::string> out;
    int argc = 0;
    const LocalMemory<LPWSTR*> argv(::CommandLineToArgvW(commandLine, &argc));
    if (!argv) return out;
    for (int i = 0; i < argc; ++i) out.push_back(Narrow(argv.Get()[i]));
    return out;
}

void ParseArguments(const std::vector<std::string>& args, CommandLineInfo& info) {
    // "app.exe /x file" passes ("x", flag) and then ("file", no flag, last); argument 0 is the
    // program name.
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        bool isFlag = !a.empty() && (a[0] == '/' || a[0] == '-');
        const char* text = isFlag ? a.c_str() + 1 : a.c_str();
        info.ParseParam(text, isFlag ? TRUE : FALSE, i + 1 == args.size() ? TRUE : FALSE);
    }
}

App::App(const wchar_t* errorBoxCaption) : m_errorBoxCaption(errorBoxCaption) { g_app = this; }

App::~App() {
    // A later App may have taken the place; its registration stays.
    if (g_app == this) g_app = nullptr;
}

void App::ParseCommandLine(CommandLineInfo& info) { ParseArguments(SplitCommandLine(::GetCommandLineW()), info); }

int App::ArgCount() const { return static_cast<int>(SplitCommandLine(::GetCommandLineW()).size()); }

BOOL App::PreTranslate(MSG* msg) {
    for (HWND h = msg->hwnd; h;) {
        if (Wnd* w = Wnd::FromHandle(h)) {
            if (w->PreTranslateMessage(msg)) return TRUE;
        }
        // Stops at the first window that is no child, as GetParent would go on to a popup's owner.
        if (!(::GetWindowLongW(h, GWL_STYLE) & WS_CHILD)) break;
        h = ::GetParent(h);
    }
    return FALSE;
}

int App::Run() {
    MSG msg;
    for (;;) {
        BOOL r = ::GetMessageW(&msg, nullptr, 0, 0);
        if (r == 0 || r == -1) break;
        if (!PreTranslate(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    // After WM_QUIT, wParam is the code given to PostQuitMessage.
    m_nQuitCode = static_cast<int>(msg.wParam);
    return ExitInstance();
}

int AppMain(HINSTANCE instance) {
    App* app = GetApp();
    if (!app) return -1;
    app->m_hInstance = instance;
    if (!app->InitInstance()) return app->ExitInstance();
    return app->Run();
}

}  // namespace fw
