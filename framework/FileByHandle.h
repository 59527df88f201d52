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

// The system's NtCreateFile as OpenByHandle calls it (the attributes are an
// OBJECT_ATTRIBUTES, `io` an IO_STATUS_BLOCK); a test may stand in for it to see what is asked.
typedef LONG(WINAPI* NtCreateFileCall)(PHANDLE handle, ACCESS_MASK access, void* attributes, void* io,
                                       PLARGE_INTEGER size, ULONG fileAttributes, ULONG share, ULONG disposition,
                                       ULONG options, PVOID ea, ULONG eaLength);
// Sets the call OpenByHandle uses (null: the system's); returns the one used before.
NtCreateFileCall SetNtCreateFile(NtCreateFileCall call);
// The options bit that opens a junction or symbolic link itself (FILE_OPEN_REPARSE_POINT).
const ULONG kOpenReparsePointOption = 0x00200000;

// Opens or makes what `request` names; 0, or the system's error code (a missing name gives
// ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND, an existing one for kCreate
// ERROR_ALREADY_EXISTS).
DWORD OpenByHandle(const OpenRequest& request, Handle* out);
// The system's error says that the name, or a folder of its path, is not there.
inline bool IsMissing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }
// The same with the name given as wide text in place of request.name (relative to
// request.folder); takes no heap memory, for a file opened anew for every log line.
DWORD OpenByHandle(const OpenRequest& request, const std::wstring& name, Handle* out);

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
