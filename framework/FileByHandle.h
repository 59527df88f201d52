// Files and folders reached through an open folder instead of a path text. A folder held
// open this way cannot be swapped for another between a check and the write that follows:
// what is made or renamed relative to it lands in the folder that was checked, whatever
// has become of its name meanwhile.
#pragma once
#include <string>

#include "framework/Raii.h"

namespace fw {

// What NtCreateFile is asked; `folder` null means `name` is a full path ("C:\...").
struct OpenRequest {
    HANDLE folder = nullptr;
    std::string name;
    ACCESS_MASK access = 0;
    ULONG share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    ULONG disposition = 0;  // kOpen, kCreate or kOpenIf
    int kind = 0;  // kAnyKind, kFolderOnly or kFileOnly
    // Opens a junction or symbolic link itself instead of what it names.
    bool openLink = true;
    PSECURITY_DESCRIPTOR security = nullptr;  // for a file or folder made by the call
};
// The dispositions of OpenRequest.
const ULONG kOpen = 1, kCreate = 2, kOpenIf = 3;
// What OpenRequest may open.
const int kAnyKind = 0, kFolderOnly = 1, kFileOnly = 2;

// Opens or makes what `request` names; 0, or the system's error code (a missing name gives
// ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND, an existing one for kCreate
// ERROR_ALREADY_EXISTS).
DWORD OpenByHandle(const OpenRequest& request, Handle* out);

// Renames the open `file` (opened with DELETE access) to `name` in `folder`; an existing
// file of that name is replaced only when `replace`. 0 or the system's error code.
DWORD RenameByHandle(HANDLE file, HANDLE folder, const std::string& name, bool replace);

// Marks the open `file` (opened with DELETE access) to be deleted when its last handle closes.
DWORD DeleteByHandle(HANDLE file);

// The path of an open file or folder as the system resolves it (links followed, short
// names expanded, "\\?\" taken off); empty when it cannot be had. A folder of a share is
// given as "\\server\share\...".
std::string FinalPathOf(HANDLE file);

}  // namespace fw
