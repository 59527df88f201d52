// The program's entry point: hands control to the application object.
#include "framework/App.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) { return fw::AppMain(instance); }
