// The version text of a file's version resource ("10.001.00" for 10.1.0.0).
#pragma once
#include <string>

#include "framework/Win.h"

// "%d.%03d.%02d", or "%d.%03d%c.%02d" when the third part is not 0.
std::string FormatVersionText(DWORD fileVersionMS, DWORD fileVersionLS);
// The file version of a file's version resource (high and low value); false without one.
bool ReadFileVersion(const char* path, DWORD* fileVersionMS, DWORD* fileVersionLS);
// Version text of a file (the program's own when null); empty without a version resource.
std::string GetVersionText(const char* path = nullptr);
