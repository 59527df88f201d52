// The clean-up batch file "del_debug2.bat" that the program starts, hidden, at every exit.
#pragma once
#include <string>

#include "framework/Win.h"

// Path of the batch file in `folder`: the folder cut to 259 characters, the name
// appended with the system's path-append rule.
std::string CleanupBatchPath(const std::string& folder);

// Start-up information asking for a hidden window.
STARTUPINFOA HiddenStartupInfo();

// The system's command interpreter: "<system folder>\cmd.exe", never looked up elsewhere.
std::string SystemCommandInterpreter();

// Command line that runs `batch` through `cmdExe`: /d skips the registry's AutoRun
// commands, /v:off keeps a delayed-expansion setting of the registry off the path, and the extra pair of quotes around the quoted path is what /c strips.
std::string CleanupBatchCommandLine(const std::string& cmdExe, const std::string& batch);

// Starts the batch file through the system's command interpreter with `folder` as its
// current folder, without waiting for it; false with the system's error otherwise (a
// missing batch file included).
bool StartCleanupBatch(const std::string& path, const std::string& folder, DWORD* error);

// The log line of a batch file that could not be started (`error`, the system's).
std::string CleanupBatchFailedLine(DWORD error, const std::string& path);
