// Test programs run with an application object, as the program does.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "app/VRNCreatorApp.h"

CVRNCreatorApp theApp;

namespace {

int g_result = -1;  // what main returned; -1 until it has

// Last of the exit handlers, after every static object's destructor: notes in the file
// that VRN_EXIT_MARK names that the program's own exit is complete, and its exit code.
// Wine's server kills a host process that is slow to leave after its program has ended
// (under qemu on a busy machine); scripts/wine-run.sh then keeps this exit code, while a
// program that crashed or hung on its way out never writes the note.
void MarkExit() {
    wchar_t path[MAX_PATH];
    DWORD n = ::GetEnvironmentVariableW(L"VRN_EXIT_MARK", path, MAX_PATH);
    if (g_result < 0 || n == 0 || n >= MAX_PATH) return;
    HANDLE f = ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return;
    char text[32];
    int len = std::snprintf(text, sizeof text, "exit=%d\n", g_result);
    DWORD written = 0;
    ::WriteFile(f, text, static_cast<DWORD>(len), &written, nullptr);
    ::CloseHandle(f);
}

// Registered before any static object is made, so that it runs after all their destructors.
__attribute__((constructor(101))) void RegisterExitMark() { std::atexit(MarkExit); }

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    g_result = RUN_ALL_TESTS();
    return g_result;
}
