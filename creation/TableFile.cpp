#include "creation/TableFile.h"

#include <cstdint>
#include <cstring>

#include "framework/FileByHandle.h"
#include "framework/Raii.h"
#include "framework/Text.h"
#include "log/LogLine.h"

namespace {

const char kTag[] = "WriteTableFile";
const char kBackupSuffix[] = ".bak";
const char kTempPrefix[] = "vrn";
// Temporary names tried before giving up (four hex digits).
const DWORD kTempNames = 0x10000;

// The attributes of an open file, and only those: GetFileInformationByHandle also reads
// the volume's serial number, under Wine a round trip to its mount manager that cost the
// table write milliseconds beside the bare calls on a busy machine. 0 or the error.
DWORD AttributesOf(HANDLE h, DWORD* attributes) {
    FILE_BASIC_INFO info = {};
    if (!::GetFileInformationByHandleEx(h, FileBasicInfo, &info, sizeof info)) return ::GetLastError();
    *attributes = info.FileAttributes;
    return 0;
}

// Makes a temporary file of a name no other file has in the held folder (same volume, so
// putting it in place is a rename); an existing file is never opened. 0 or the error.
DWORD CreateTempIn(const TablePlace& place, PSECURITY_DESCRIPTOR security, fw::Handle* file, std::string* name) {
    const DWORD seed = ::GetTickCount() ^ (::GetCurrentProcessId() << 16);
    for (DWORD i = 0; i < kTempNames; ++i) {
        *name = fw::Format("%s%04X.tmp", kTempPrefix, static_cast<unsigned>((seed + i) % kTempNames));
        if (place.folderPath.size() + 1 + name->size() >= MAX_PATH) return ERROR_FILENAME_EXCED_RANGE;
        fw::OpenRequest r;
        r.folder = place.folder;
        r.name = *name;
        r.access = GENERIC_WRITE | DELETE;
        r.share = 0;
        r.disposition = fw::kCreate;
        r.kind = fw::kFileOnly;
        r.security = security;
        DWORD error = fw::OpenByHandle(r, file);
        if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) return error;
    }
    return ERROR_FILE_EXISTS;
}

// Opens `name` in the held folder to rename it, the file itself and not what a link names.
DWORD OpenToReplace(const TablePlace& place, const std::string& name, ACCESS_MASK access, fw::Handle* out) {
    fw::OpenRequest r;
    r.folder = place.folder;
    r.name = name;
    r.access = access | FILE_READ_ATTRIBUTES;
    r.share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    r.disposition = fw::kOpen;
    return fw::OpenByHandle(r, out);
}

// An existing `name` that a rename could not replace: a folder, read-only, or held open by
// another program without leave to delete it. 0 when there is none or it can be replaced.
DWORD CheckReplaceable(const TablePlace& place, const std::string& name, bool* exists) {
    fw::Handle h;
    DWORD error = OpenToReplace(place, name, DELETE, &h);
    *exists = error == 0;
    if (fw::IsMissing(error)) return 0;
    if (error) return error;
    DWORD attributes = 0;
    if ((error = AttributesOf(h, &attributes))) return error;
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) return ERROR_ACCESS_DENIED;
    return 0;
}

// Puts the written temporary file in the place of the table; a table already there
// becomes its backup. 0 or the error; on failure the table and its backup are as before.
DWORD PutInPlace(const TablePlace& place, HANDLE temp, RenameByHandleFn rename) {
    const std::string backup = place.name + kBackupSuffix;
    fw::Handle old;
    DWORD error = OpenToReplace(place, place.name, DELETE, &old);
    if (error && !fw::IsMissing(error)) return error;
    if (old) {
        DWORD attributes = 0;
        if (AttributesOf(old, &attributes) == 0 && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return ERROR_ACCESS_DENIED;
        if ((error = rename(old, place.folder, backup, true))) return error;
    }
    error = rename(temp, place.folder, place.name, false);
    // The old table went to the backup but the new one could not follow: put it back, so
    // the table's name never stands empty.
    if (error && old) rename(old, place.folder, place.name, false);
    return error;
}

// "C:\": a drive's top folder.
bool IsDriveTop(const std::string& folder) { return folder.size() == 3 && folder[1] == ':' && folder[2] == '\\'; }

// The folder of `path`, opened by its name for the path-based calls.
DWORD OpenFolderOf(const char* path, fw::Handle* folder, TablePlace* place) {
    const fw::PathParts parts = fw::SplitPath(path);
    if (parts.folder.empty()) return ERROR_BAD_PATHNAME;
    place->name = parts.name;
    fw::OpenRequest r;
    r.name = parts.folder;
    r.access = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES;
    r.disposition = fw::kOpen;
    r.kind = fw::kFolderOnly;
    r.openLink = false;
    DWORD error = fw::OpenByHandle(r, folder);
    place->folder = folder->Get();
    place->SetFolderPath(parts.folder);
    return error;
}

}  // namespace

void TablePlace::SetFolderPath(const std::string& folder) {
    folderPath = IsDriveTop(folder) ? folder.substr(0, 2) : folder;
}

std::string TableBackupPath(const char* path) { return std::string(path) + kBackupSuffix; }

DWORD ProbeTableIn(const TablePlace& place, std::string* failed) {
    *failed = place.Path();
    bool tableExists = false, backupExists = false;
    if (DWORD error = CheckReplaceable(place, place.name, &tableExists)) return error;
    // A table that is there becomes the backup: then the backup's name must fit too.
    if (tableExists && TableBackupPath(place.Path().c_str()).size() >= MAX_PATH) return ERROR_FILENAME_EXCED_RANGE;
    if (tableExists) {
        *failed = TableBackupPath(place.Path().c_str());
        if (DWORD error = CheckReplaceable(place, place.name + kBackupSuffix, &backupExists)) return error;
    }
    *failed = place.Path();
    fw::Handle file;
    std::string temp;
    if (DWORD error = CreateTempIn(place, nullptr, &file, &temp)) return error;
    if (DWORD error = fw::DeleteByHandle(file)) return error;
    failed->clear();
    return 0;
}

bool ClearTableMarks(const TablePlace& place) {
    fw::Handle h;
    DWORD error = OpenToReplace(place, place.name, FILE_WRITE_ATTRIBUTES, &h);
    if (error) {
        ::SetLastError(error);
        return false;
    }
    FILE_BASIC_INFO info = {};
    if (!::GetFileInformationByHandleEx(h, FileBasicInfo, &info, sizeof info)) return false;
    if (!(info.FileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN))) return true;
    info.FileAttributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    if (info.FileAttributes == 0) info.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    return ::SetFileInformationByHandle(h, FileBasicInfo, &info, sizeof info) != FALSE;
}

int WriteTableFileIn(const TablePlace& place, const TableData& data, const LogLineFn& log,
                     PSECURITY_DESCRIPTOR security, WriteFileFn writeFile, RenameByHandleFn rename) {
    const std::string path = place.Path();
    fw::Handle file;
    std::string tempName;
    if (DWORD error = CreateTempIn(place, security, &file, &tempName)) {
        log(TaggedLine(kTag, "@@@ ERROR : Can't get file handle ( FilePath=%s LastError=%d ) @@@", path.c_str(),
                       static_cast<int>(error)));
        return 0;
    }
    const std::string temp = place.folderPath + "\\" + tempName;

    DWORD written = 0;
    BOOL ok = FALSE;
    if (data.DataPtr && data.DataSize > 0)
        ok = writeFile(file, data.DataPtr, static_cast<DWORD>(data.DataSize), &written, nullptr);
    if (!ok || written != static_cast<DWORD>(data.DataSize) || data.DataSize <= 0) {
        log(TaggedLine(kTag,
                       "@@@ ERROR : Failed to write data to file ( FilePath=%s DataPtr=0x%x DataSize=%d "
                       "WriteSize=%d LastError=%d ) @@@",
                       path.c_str(), static_cast<unsigned>(reinterpret_cast<uintptr_t>(data.DataPtr)),
                       static_cast<int>(data.DataSize), static_cast<int>(written),
                       static_cast<int>(::GetLastError())));
        fw::DeleteByHandle(file);
        return 0;
    }
    if (!::FlushFileBuffers(file)) {
        log(TaggedLine(kTag, "@@@ ERROR : Failed to flush data to file ( FilePath=%s LastError=%d ) @@@", path.c_str(),
                       static_cast<int>(::GetLastError())));
        fw::DeleteByHandle(file);
        return 0;
    }

    if (DWORD error = PutInPlace(place, file, rename)) {
        log(TaggedLine(kTag, "@@@ ERROR : Failed to replace file ( FilePath=%s TempPath=%s LastError=%d ) @@@",
                       path.c_str(), temp.c_str(), static_cast<int>(error)));
        fw::DeleteByHandle(file);
        return 0;
    }
    return 1;
}

DWORD ProbeTableDestination(const char* path) {
    fw::Handle folder;
    TablePlace place;
    if (DWORD error = OpenFolderOf(path, &folder, &place)) return error;
    std::string failed;
    return ProbeTableIn(place, &failed);
}

int WriteTableFileAt(const char* path, const TableData& data, const LogLineFn& log, WriteFileFn writeFile,
                     RenameByHandleFn rename) {
    fw::Handle folder;
    TablePlace place;
    if (DWORD error = OpenFolderOf(path, &folder, &place)) {
        log(TaggedLine(kTag, "@@@ ERROR : Can't get file handle ( FilePath=%s LastError=%d ) @@@", path,
                       static_cast<int>(error)));
        return 0;
    }
    return WriteTableFileIn(place, data, log, nullptr, writeFile, rename);
}
