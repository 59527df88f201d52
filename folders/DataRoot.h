// The shared data root "<drive>:\Velmarintek\Printer\IJCommon" and its temporary folder:
// made with their protected rules, walked without following links, and recognised
// however a path below them is spelled.
#pragma once
#include <string>
#include <vector>

#include "folders/FolderWalk.h"

// Access rule of a table file written below the data root: readable by everyone, changed
// only by the administrators and the system. Protected ("P") from what the folder passes
// on; given to the file in the call that makes it.
extern const char kDataFileSddl[];

// The data root on drive 'C' or 'D', walked and made if missing; empty when it cannot be had.
std::string GetDataRoot(char drive);
// "<root>\Temp", made if missing; empty when it cannot be had, with the system's error
// of the failed step as the last error.
std::string GetTempFolder(char drive);

// Walks `path` from its drive's top folder, making every missing folder with the protected
// rule; returns it without trailing backslash, or empty when it cannot be had (a link, a
// folder of another owner, a folder that cannot be made). A file in place of the last
// folder is returned unchanged: whoever uses it finds it is no folder.
std::string MakeFolder(const std::string& path);
// The temporary folder below a data root; empty for an empty root.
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
std::string TempFolderPath(const std::string& root);
