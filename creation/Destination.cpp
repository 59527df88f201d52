/*
 * Words and places the table for Create without touching the page: it forms the table's file name,
 * joins it to the folder, picks the folder first shown, and builds the log line of a refusal. The
 * page needs the name before the path and the path before it opens the folder; a walk that stops
 * there comes back to be put into words. Nothing is kept between calls, so each result depends on
 * the arguments and, for the starting folder, on the two functions passed in.
 */
#include "creation/Destination.h"

#include <shlwapi.h>

#include "creation/CreationRun.h"
#include "framework/Text.h"
#include "log/LogLine.h"
#include "ui/RunValues.h"

namespace {

// Longest file name the page keeps.
const size_t kMaxNameLength = 255;

}  // namespace

TableName MakeTableFileName(const char* machineType, int serialNo, int prtKey) {
    const char* format = nullptr;
    if (prtKey == PRT_KEY_T1)
        format = "%s_%08d.VRN";
    else if (prtKey == PRT_KEY_T3)
        format = "%s_%08d.VR3";
    else
        return {prtKey == PRT_KEY_T2 ? TableNameKind::NoName : TableNameKind::NotPrintMode, std::string()};
    // The serial number is padded with zeros: type "AB" and serial 123 give "AB_00000123.VRN".
    std::string name = fw::Format(format, machineType, serialNo);
    // Cut from the end, so the extension goes first. With an 8-digit serial the fixed part takes
    // 13 characters, which leaves room for a type name of 242.
    if (name.size() > kMaxNameLength) name.resize(kMaxNameLength);
    return {TableNameKind::Named, name};
}

bool JoinTablePath(const std::string& folder, const std::string& name, char (&path)[MAX_PATH]) {
    fw::CopyTruncated(path, sizeof path, folder.c_str());
    // PathAppendA adds a backslash only where the folder lacks one, so "C:\Data" and "C:\Data\"
    // lead to the same path.
    return ::PathAppendA(path, name.c_str()) != FALSE;
}

bool IsFixedFolderLevel(int level) { return level == LEVEL_SP_FIXED_FOLDER; }

std::string ChooseDestFolder(int level, int mode, const std::string& dataPath,
                             const std::function<std::string(char)>& tempFolder,
                             const std::function<std::string()>& moduleFolder) {
    // An empty result is passed on as it is; the page then shows the folder's name all the same.
    if (IsFixedFolderLevel(level)) return tempFolder(DataDrive(mode));
    if (!dataPath.empty()) {
        char folder[MAX_PATH] = {};
        // Copied because PathRemoveFileSpecA shortens the text in place: "C:\Out\AB_00000123.VRN"
        // becomes "C:\Out".
        fw::CopyTruncated(folder, sizeof folder, dataPath.c_str());
        ::PathRemoveFileSpecA(folder);
        return folder;
    }
    return moduleFolder();
}

DestinationRefusal NoFolderRefusal() {
    return {TaggedLine(kCreateTag, "Destination folder was not input => interupt correction value creation"), true};
}

DestinationRefusal UnwritableRefusal(const std::string& path, DWORD error) {
    return {TaggedLine(kCreateTag,
                       "Could not create destination file ( FilePath=%s LastError=%d ) => interupt correction value "
                       "creation",
                       path.c_str(), static_cast<int>(error)),
            true};
}

DestinationRefusal WalkRefusalOf(const WalkResult& walk, const std::string& tablePath) {
    switch (walk.refusal) {
    // The shared data root is open to every account: below it, a junction or symbolic link
    // on the table's way would let anyone send the elevated program's write elsewhere, and a
    // folder someone else made is theirs to redirect.
    case WalkRefusal::Link:
        return {TaggedLine(kCreateTag,
                           "Destination is redirected by a junction or symbolic link ( Path=%s ) => interupt "
                           "correction value creation",
                           walk.path.c_str()),
                false};
    case WalkRefusal::ForeignOwner:
        return {TaggedLine(kCreateTag,
                           "Destination folder belongs to another account ( Path=%s ) => interupt correction value "
                           "creation",
                           walk.path.c_str()),
                false};
    case WalkRefusal::Held:
        return {TaggedLine(kCreateTag,
                           "Destination folder is held by another program ( Path=%s LastError=%d ) => interupt "
                           "correction value creation",
                           walk.path.c_str(), static_cast<int>(walk.error)),
                false};
    default:
        // Other refusals name the whole table path, not the place where the walk stopped, and move
        // the cursor to the folder field, which the three cases above leave alone.
        return UnwritableRefusal(tablePath, walk.error);
    }
}

std::string MissingFixedFolderText(char drive, const std::string& folder, int error) {
    return fw::Format(
        "Fixed destination folder is not available, drive %c: is missing or not ready ( Folder=%s LastError=%d ) "
        "=> interupt correction value creation",
        drive, folder.c_str(), error);
}
