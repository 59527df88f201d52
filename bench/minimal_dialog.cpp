// The reference program of the start-up and memory benchmarks: the smallest Win32
// program that shows a dialog page like the settings page, built with the same toolchain.
#include "minimal_dialog.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) { return RunMinimalDialog(instance); }
