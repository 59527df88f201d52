// Writing the correction table file.
#pragma once
#include <functional>
#include <string>

#include "creation/ScannerLib.h"

typedef std::function<void(const std::string&)> LogLineFn;
typedef BOOL(WINAPI* WriteFileFn)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);

// Writes exactly data.DataSize bytes from data.DataPtr to `path`; 1 on success, else 0.
// The bytes go to the temporary file "<path>.tmp" beside it, which replaces `path` only
// once every byte is written and flushed: a failed or short write leaves the table that
// was there before untouched and removes the temporary file. Every failure is logged
// through `log` with the tag "WriteTableFile". `writeFile` stands in for ::WriteFile.
int WriteTableFileAt(const char* path, const TableData& data, const LogLineFn& log,
                     WriteFileFn writeFile = ::WriteFile);
