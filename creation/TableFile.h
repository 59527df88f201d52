// Writing the correction table file.
#pragma once
#include <functional>
#include <string>

#include "creation/ScannerLib.h"

typedef std::function<void(const std::string&)> LogLineFn;
typedef BOOL(WINAPI* WriteFileFn)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);

// The copy of the previous table that an overwrite keeps beside the new one: "<path>.bak".
std::string TableBackupPath(const char* path);

// Whether `path` can take a table, proved before anything is scanned: the table's and its
// backup's names fit a path buffer, and a temporary file can be made and removed again in
// the table's folder (the folder must exist). 0 when it can, else the system's error code.
DWORD ProbeTableDestination(const char* path);

// Writes exactly data.DataSize bytes from data.DataPtr to `path`; 1 on success, else 0.
// The bytes go to a temporary file of a name of its own in the same folder (an unrelated
// file there is never touched), which takes the place of `path` only once every byte is
// written and flushed. A table that was there before becomes "<path>.bak" in the same
// step (an older ".bak" is replaced). A failed or short write leaves the table and its
// ".bak" untouched and removes the temporary file. Every failure is logged through `log`
// with the tag "WriteTableFile". `writeFile` stands in for ::WriteFile.
int WriteTableFileAt(const char* path, const TableData& data, const LogLineFn& log,
                     WriteFileFn writeFile = ::WriteFile);
