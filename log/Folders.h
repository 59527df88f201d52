// The program's folder, the data root with its log and temporary folders, the version
// text and the event-log report.
#pragma once
#include <cstdarg>
#include <string>
#include <vector>

#include "framework/Win.h"

// Folder of the running program, without a trailing backslash (except a drive's top folder).
std::string GetModuleFolder();

// Access rule of the folders made under the data root: administrators and the system
// have full control; every account may read, write, create, delete and run, but not
// change permissions or ownership. Inherited by what is made inside.
extern const char kFolderAccessSddl[];

// Sets kFolderAccessSddl as the folder's access list; nonzero on success.
BOOL SetEveryoneAccess(const char* folder);

// Access rule of a file the program writes below the data root (a table in the temporary
// folder): the folders' rule for this one file, protected ("P") from the entries the folder
// passes on, so that what the folder allows later does not reach it.
extern const char kDataFileSddl[];
// Sets kDataFileSddl as the file's protected access list; nonzero on success.
BOOL SetDataFileAccess(const char* path);
// `path` lies below the data root on drive C: or D:.
bool IsBelowDataRoot(const std::string& path);

// A folder made whose access rule could not be set (a FAT32 or network drive): it is used
// all the same, and the caller logs it once its log runs.
struct FolderNote {
    std::string folder;
    DWORD error;
};
typedef std::vector<FolderNote> FolderNotes;

// The data root on drive 'C' or 'D', made if missing; empty when it cannot be had. A
// failure of its access rule is added to `notes` (when given).
std::string GetDataRoot(char drive, FolderNotes* notes = nullptr);
// Today's log folder "<root>\Log\YYYYMMDD", made if missing; empty when it cannot be had.
std::string GetLogFolder(char drive);
// "<root>\Temp", made if missing; empty when it cannot be had, with the system's error
// of the failed step as the last error.
std::string GetTempFolder(char drive);

// Makes `path` with every missing folder and gives it the access rule; returns it without
// trailing backslash, unchanged when it exists (folder or file), empty when it cannot be made.
// The access rule is best effort: a failure is added to `notes` (when given).
std::string MakeFolder(const std::string& path, FolderNotes* notes = nullptr);
// Today's log folder and the temporary folder below a data root; empty for an empty root.
std::string LogFolderUnder(const std::string& root, FolderNotes* notes = nullptr);
std::string TempFolderUnder(const std::string& root);

// The first entry on `path` below `root` (the folders after the root, and `path` itself
// when it exists) that is a junction or a symbolic link: what the program writes there could
// be sent anywhere by whoever made it. Empty when there is none. A path outside `root` is
// given back whole.
std::string FindRedirection(const std::string& root, const std::string& path);
// FindRedirection below the data root on drive C: or D: that `path` lies in; empty for a
// path outside both.
std::string FindDataRootRedirection(const std::string& path);

// Path texts without touching the disk.
std::string DataRootPath(char drive);
std::string LogFolderPath(const std::string& root, const SYSTEMTIME& day);
std::string TempFolderPath(const std::string& root);

// "%d.%03d.%02d", or "%d.%03d%c.%02d" when the third part is not 0.
std::string FormatVersionText(DWORD fileVersionMS, DWORD fileVersionLS);
// Version text of a file (the program's own when null); empty without a version resource.
std::string GetVersionText(const char* path = nullptr);

// Source name of the event-log reports.
extern const char kEventSourceName[];
// Event identifier of every report.
const DWORD kEventId = 100;
// Category of a report for a category index 0 to 3; 0 for any other index (no report).
WORD EventCategoryFor(int categoryIndex);
// Formats an event message into buf (1024 bytes, at most 1023 characters).
void FormatEventMessage(char (&buf)[1024], const char* format, va_list args);
// Reports one event; silent on every failure.
void ReportEventLog(WORD type, int categoryIndex, const char* format, va_list args);
