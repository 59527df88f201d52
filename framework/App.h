// The application object: InitInstance, the message loop, ExitInstance with the exit code.
#pragma once
#include "framework/Win.h"
#include "framework/Window.h"
#include <string>
#include <vector>

namespace fw {

// Receives the command line one argument at a time, through ParseParam.
class CommandLineInfo {
public:
    virtual ~CommandLineInfo() = default;
    // `param` has its "/" or "-" marker removed when `isFlag` is TRUE.
    virtual void ParseParam(const char* param, BOOL isFlag, BOOL isLast);
};

// Splits a command line by the usual Windows rules (blanks separate, double quotes
// group); the first element is the program name. Arguments are ANSI.
std::vector<std::string> SplitCommandLine(const wchar_t* commandLine);
// Feeds arguments (program name excluded) to `info`, as the framework's parser does.
void ParseArguments(const std::vector<std::string>& args, CommandLineInfo& info);

class App {
public:
    // `errorBoxCaption`: the caption of the standard error box (fw::ReportException), the
    // product's name; the framework names none.
    explicit App(const wchar_t* errorBoxCaption);
    virtual ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    virtual BOOL InitInstance() { return TRUE; }
    // Runs the message loop until the main window is destroyed.
    virtual int Run();
    virtual int ExitInstance() { return m_nQuitCode; }

    // Parses this process's command line into `info`.
    void ParseCommandLine(CommandLineInfo& info);
    // Number of command-line arguments, the program name counting as one.
    int ArgCount() const;

    // Walks from the message's window up through its parents, offering the message
    // to each framework window's PreTranslateMessage; TRUE when one consumed it.
    static BOOL PreTranslate(MSG* msg);

    const wchar_t* ErrorBoxCaption() const { return m_errorBoxCaption.c_str(); }

    Wnd* m_pMainWnd = nullptr;
    HINSTANCE m_hInstance = nullptr;

private:
    int m_nQuitCode = 0;
    std::wstring m_errorBoxCaption;
};

// The current application object (the one constructed last), or null.
App* GetApp();

// Drives the application object: InitInstance, Run when it succeeded, ExitInstance.
// Returns the process exit code.
int AppMain(HINSTANCE instance);

}  // namespace fw
