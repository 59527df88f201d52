// Where the table goes: its file name and path, the folder the page shows at set-up, and
// what Create says when the destination cannot take the table. Plain functions, free of
// windows; the page calls them and only shows, focuses and logs what they decide.
#pragma once
#include <functional>
#include <string>

#include "framework/Win.h"
#include "folders/FolderWalk.h"

// The table file's name for a print mode index: "<type>_<serial 8 digits>.VRN" for 0,
// ".VR3" for 2 (at most 255 characters). Index 1 has no table file name; any other index
// is not a print mode at all.
enum class TableNameKind { Named, NoName, NotPrintMode };
struct TableName {
    TableNameKind kind;
    std::string name;
};
TableName MakeTableFileName(const char* machineType, int serialNo, int prtKey);

// The table file's full path: `folder` (at most 259 characters) with `name` appended by the
// system's path-append rule. False when the result does not fit in a path buffer.
bool JoinTablePath(const std::string& folder, const std::string& name, char (&path)[MAX_PATH]);

// Destination folder shown when the page is set up. Level 3 takes the fixed temporary
// folder (`tempFolder('D')` in mode 2, else 'C'); otherwise the folder of the last table
// written (`dataPath` without its last component); otherwise `moduleFolder()`.
bool IsFixedFolderLevel(int level);
std::string ChooseDestFolder(int level, int mode, const std::string& dataPath,
                             const std::function<std::string(char)>& tempFolder,
                             const std::function<std::string()>& moduleFolder);

// A destination Create refuses: the engineer sees MSG_INPUT_DEST_FOLDER, the log gets
// `line` (the reason and "=> interupt correction value creation"), and with `focusFolder`
// the cursor goes to the folder field.
struct DestinationRefusal {
    std::string line;
    bool focusFolder;
};
// The folder field is empty.
DestinationRefusal NoFolderRefusal();
// The table cannot be made at `path`: the system's `error` says why.
DestinationRefusal UnwritableRefusal(const std::string& path, DWORD error);
// The walk to the destination folder of `tablePath` stopped (`walk` not Ok): a link or a
// folder of another account on the way below the data root, or a folder that cannot be
// made or opened.
DestinationRefusal WalkRefusalOf(const WalkResult& walk, const std::string& tablePath);

// The reason of a Create refused at the fixed-folder level because the fixed folder
// `folder` on `drive` cannot be had (its drive missing or not ready); the log line's text
// after the tag, and the event log's when the log is not there.
std::string MissingFixedFolderText(char drive, const std::string& folder, int error);
