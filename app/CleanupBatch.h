// The clean-up batch file "del_debug2.bat" that the program starts, hidden, at every exit.
#pragma once
#include <string>

#include "framework/Win.h"

// Path of the batch file in `folder`: the folder cut to 259 characters, the name
// appended with the system's path-append rule.
std::string CleanupBatchPath(const std::string& folder);

// Start-up information asking for a hidden window.
STARTUPINFOA HiddenStartupInfo();

// Starts the batch file without waiting for it; false with the system's error otherwise.
bool StartCleanupBatch(const std::string& path, DWORD* error);
