// The platform floor of the start-up benchmark: the minimal dialog program, but importing
// the same system libraries as VRNCreator.exe and initialising COM as it does. What start-up
// costs beyond this program is VRNCreator's own work; what this program costs beyond the
// minimal one is the platform's (under Wine the shell and COM libraries cost far more than
// on Windows). scripts/bench.sh checks that the two import the same libraries.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlwapi.h>

#include "minimal_dialog.h"

namespace {

// One call into each library the program imports, so that each is loaded at start as the
// program's are; the results are not needed.
void TouchTheProgramsLibraries() {
    int argc = 0;
    if (LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc)) ::LocalFree(argv);  // shell32
    ::PathFileExistsA("C:\\");                                                                 // shlwapi
    if (HANDLE source = ::RegisterEventSourceA(nullptr, "VRN bench floor")) ::DeregisterEventSource(source);  // advapi32
    HDC dc = ::GetDC(nullptr);                                                                 // user32
    ::GetDeviceCaps(dc, LOGPIXELSY);                                                           // gdi32
    ::ReleaseDC(nullptr, dc);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    TouchTheProgramsLibraries();
    ::CoInitialize(nullptr);
    int result = RunMinimalDialog(instance);
    ::CoUninitialize();
    return result;
}
