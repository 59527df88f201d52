// Writing the correction table file.
#pragma once
#include <functional>
#include <string>

#include "creation/ScannerLib.h"
#include "framework/FileByHandle.h"

typedef std::function<void(const std::string&)> LogLineFn;
typedef BOOL(WINAPI* WriteFileFn)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);
// Stands in for fw::RenameByHandle.
typedef DWORD (*RenameByHandleFn)(HANDLE file, HANDLE folder, const std::string& name, bool replace);

// The copy of the previous table that an overwrite keeps beside the new one: "<path>.bak".
std::string TableBackupPath(const char* path);

// Where a table goes: its folder, held open by the caller (so the table lands in the
// folder that was checked, whatever happens to its name meanwhile), the folder's path
// text and the table's name in it.
struct TablePlace {
    HANDLE folder = nullptr;
    std::string folderPath;
    std::string name;
    std::string Path() const { return folderPath + "\\" + name; }
    // Sets folderPath to the text of `folder` (as fw::SplitPath gives a table path's
    // folder): a drive's top folder ("C:\") without its backslash, since Path() adds one.
    void SetFolderPath(const std::string& folder);
};

// Whether `place` can take the table, proved before anything is scanned: a temporary file
// can be made and removed again in the folder, and what the write will replace can be
// replaced: an existing table or "<table>.bak" that is a folder, read-only or open in
// another program without leave to delete it is refused, and with an existing table the
// backup's name must fit a path buffer. 0 when it can, else the system's error code, with
// the file that failed in `failed`.
DWORD ProbeTableIn(const TablePlace& place, std::string* failed);

// Clears the read-only and hidden marks of an existing table in `place` (before it is
// replaced); false with the system's error when they stay.
bool ClearTableMarks(const TablePlace& place);

// Writes exactly data.DataSize bytes from data.DataPtr as the table of `place`; 1 on
// success, else 0. The bytes go to a temporary file of a name of its own in the folder (an
// unrelated file there is never touched), made with `security` (null: the folder's
// inherited rule), which takes the table's name only once every byte is written and
// flushed. A table that was there before becomes "<table>.bak" (an older ".bak" is
// replaced). A failed or short write leaves the table and its ".bak" untouched and removes
// the temporary file. Every failure is logged through `log` with the tag
// "WriteTableFile". `writeFile` stands in for ::WriteFile, `rename` for the renames that
// put the table in place (when the new table cannot take the name, the old one gets it back).
int WriteTableFileIn(const TablePlace& place, const TableData& data, const LogLineFn& log,
                     PSECURITY_DESCRIPTOR security = nullptr, WriteFileFn writeFile = ::WriteFile,
                     RenameByHandleFn rename = fw::RenameByHandle);

// The same for a table path whose folder is opened here by its name.
DWORD ProbeTableDestination(const char* path);
int WriteTableFileAt(const char* path, const TableData& data, const LogLineFn& log,
                     WriteFileFn writeFile = ::WriteFile, RenameByHandleFn rename = fw::RenameByHandle);
