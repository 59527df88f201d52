// The program's folder, the data root with its log and temporary folders, the version
// text and the event-log report.
#pragma once
#include <cstdarg>
#include <string>
#include <vector>

#include "framework/Win.h"
#include "log/FolderWalk.h"

// Folder of the running program, without a trailing backslash (except a drive's top folder).
std::string GetModuleFolder();

// Access rule of a table file written below the data root: readable by everyone, changed
// only by the administrators and the system. Protected ("P") from what the folder passes
// on; given to the file in the call that makes it.
extern const char kDataFileSddl[];

// The data root on drive 'C' or 'D', walked and made if missing; empty when it cannot be had.
std::string GetDataRoot(char drive);
// Today's log folder "<root>\Log\YYYYMMDD", made if missing; empty when it cannot be had.
std::string GetLogFolder(char drive);
// "<root>\Temp", made if missing; empty when it cannot be had, with the system's error
// of the failed step as the last error.
std::string GetTempFolder(char drive);

// Walks `path` from its drive's top folder, making every missing folder with the protected
// rule; returns it without trailing backslash, or empty when it cannot be had (a link, a
// folder of another owner, a folder that cannot be made). A file in place of the last
// folder is returned unchanged: whoever uses it finds it is no folder.
std::string MakeFolder(const std::string& path);
// Today's log folder and the temporary folder below a data root; empty for an empty root.
std::string LogFolderUnder(const std::string& root);
std::string TempFolderUnder(const std::string& root);

// `path` (a folder, or a file's path) at or below the data root on drive C: or D:, however
// it is spelled (short names, "\\?\", this computer's administrative share, or a link
// that leads there): the path spelled from the data root's drive with long names, which is
// what a walk follows; empty for a path that lies elsewhere.
std::string DataRootSpelling(const std::string& path);
// The text work of DataRootSpelling: "\\?\" and "\\?\UNC\" taken off, and
// "\\<this computer>\X$\..." given as "X:\...". `localNames` are the names this computer
// answers to besides "localhost" and "127.0.0.1".
std::string PlainDrivePath(const std::string& path, const std::vector<std::string>& localNames);
// `path` lies at or below `root` (compared without regard to case, by whole folders).
bool LiesAtOrBelow(const std::string& root, const std::string& path);

// A destination folder opened for writing into it. Below the data root (however spelled)
// it is walked as the data root's own folders are, made with the protected rule where
// missing, and every folder on its way stays held; elsewhere it is made as the engineer
// named it and held itself. `belowRoot` tells which.
WalkResult OpenDestinationFolder(const std::string& folder, CHeldFolders* held, bool* belowRoot);

// Path texts without touching the disk.
std::string DataRootPath(char drive);
std::string LogFolderPath(const std::string& root, const SYSTEMTIME& day);
std::string TempFolderPath(const std::string& root);

// "%d.%03d.%02d", or "%d.%03d%c.%02d" when the third part is not 0.
std::string FormatVersionText(DWORD fileVersionMS, DWORD fileVersionLS);
// The file version of a file's version resource (high and low value); false without one.
bool ReadFileVersion(const char* path, DWORD* fileVersionMS, DWORD* fileVersionLS);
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
