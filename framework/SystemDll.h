// DLL loading of an elevated program: only the system folder and the program's folder
// are searched, and the system DLLs that Windows does not protect as known DLLs are
// loaded by their full path in the system folder instead of being imported by name
// (an import by name is looked up beside the program first).
#pragma once
#include <string>

#include "framework/Win.h"

namespace fw {

// Restricts the process's DLL search to the system folder and the program's folder and
// takes the current folder out of it. Returns false on a system without the call for
// default DLL directories (the current folder is then still taken out).
bool RestrictDllSearch();

// Loads a DLL by its full path, its own dependencies searched in its folder and the
// system folder only (where the system knows that flag).
HMODULE LoadLibraryFromFolder(const char* fullPath);

// Full path of `name` in the system folder; empty when it does not fit a path buffer.
std::string SystemFolderPath(const char* name);

// Loads `name` from the system folder by its full path (kept for the process's life).
HMODULE LoadSystemDll(const char* name);

// MakeSureDirectoryPathExists of the image help library in the system folder; FALSE with
// ERROR_MOD_NOT_FOUND when it cannot be had.
BOOL MakeSureDirectoryPathExists(const char* path);

// The version information functions of the system's version library.
DWORD GetFileVersionInfoSizeA(const char* path, DWORD* handle);
BOOL GetFileVersionInfoA(const char* path, DWORD handle, DWORD size, void* data);
BOOL VerQueryValueA(const void* block, const char* subBlock, void** buffer, UINT* length);

}  // namespace fw
