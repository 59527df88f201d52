// The folder the running program was started from.
#pragma once
#include <string>

// Folder of the running program, without a trailing backslash (except a drive's top folder).
std::string GetModuleFolder();
