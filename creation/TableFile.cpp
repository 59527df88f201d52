#include "creation/TableFile.h"

#include <shlwapi.h>

#include <cstdint>
#include <cstring>

#include "framework/Raii.h"
#include "framework/Text.h"
#include "log/LogLine.h"

namespace {

const char kTag[] = "WriteTableFile";
const char kBackupSuffix[] = ".bak";
const char kTempPrefix[] = "vrn";
// Temporary names tried before giving up (four hex digits).
const DWORD kTempNames = 0x10000;

// Creates a temporary file of a name no other file has, in the folder of `path` (same
// volume, so putting it in place is a rename); an existing file is never opened. The
// file, or none with the system's error set.
fw::Handle CreateTempBeside(const char* path, char (&temp)[MAX_PATH]) {
    char folder[MAX_PATH] = {};
    fw::CopyTruncated(folder, sizeof folder, path);
    ::PathRemoveFileSpecA(folder);
    const DWORD seed = ::GetTickCount() ^ (::GetCurrentProcessId() << 16);
    for (DWORD i = 0; i < kTempNames; ++i) {
        std::strcpy(temp, folder);
        if (!::PathAppendA(temp, fw::Format("%s%04X.tmp", kTempPrefix, static_cast<unsigned>((seed + i) % kTempNames)).c_str())) {
            temp[0] = '\0';
            ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
            return fw::Handle();
        }
        fw::Handle file(::CreateFileA(temp, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file) return file;
        DWORD error = ::GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            temp[0] = '\0';
            ::SetLastError(error);
            return fw::Handle();
        }
    }
    temp[0] = '\0';
    ::SetLastError(ERROR_FILE_EXISTS);
    return fw::Handle();
}

// Puts `temp` in the place of `path`; a table already there becomes `backup`.
bool PutInPlace(const char* path, const char* temp, const char* backup) {
    DWORD attributes = ::GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return ::MoveFileExA(temp, path, MOVEFILE_WRITE_THROUGH) != FALSE;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    if (::ReplaceFileA(path, temp, backup, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) return true;
    DWORD error = ::GetLastError();
    // The old table went to the backup but the new one could not follow: put it back, so
    // the table's name never stands empty.
    if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2 && ::GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES)
        ::MoveFileExA(backup, path, MOVEFILE_WRITE_THROUGH);
    ::SetLastError(error);
    return false;
}

}  // namespace

std::string TableBackupPath(const char* path) { return std::string(path) + kBackupSuffix; }

DWORD ProbeTableDestination(const char* path) {
    if (TableBackupPath(path).size() >= MAX_PATH) return ERROR_FILENAME_EXCED_RANGE;
    char temp[MAX_PATH] = {};
    fw::Handle file = CreateTempBeside(path, temp);
    if (!file) return ::GetLastError();
    file.Reset();
    if (!::DeleteFileA(temp)) return ::GetLastError();
    return 0;
}

int WriteTableFileAt(const char* path, const TableData& data, const LogLineFn& log, WriteFileFn writeFile) {
    char temp[MAX_PATH] = {};
    fw::Handle file = CreateTempBeside(path, temp);
    if (!file) {
        DWORD error = ::GetLastError();
        log(TaggedLine(kTag, "@@@ ERROR : Can't get file handle ( FilePath=%s LastError=%d ) @@@", path,
                       static_cast<int>(error)));
        return 0;
    }

    DWORD written = 0;
    BOOL ok = FALSE;
    if (data.DataPtr && data.DataSize > 0)
        ok = writeFile(file, data.DataPtr, static_cast<DWORD>(data.DataSize), &written, nullptr);
    if (!ok || written != static_cast<DWORD>(data.DataSize) || data.DataSize <= 0) {
        log(TaggedLine(kTag,
                       "@@@ ERROR : Failed to write data to file ( FilePath=%s DataPtr=0x%x DataSize=%d "
                       "WriteSize=%d LastError=%d ) @@@",
                       path, static_cast<unsigned>(reinterpret_cast<uintptr_t>(data.DataPtr)),
                       static_cast<int>(data.DataSize), static_cast<int>(written),
                       static_cast<int>(::GetLastError())));
        file.Reset();
        ::DeleteFileA(temp);
        return 0;
    }
    if (!::FlushFileBuffers(file)) {
        log(TaggedLine(kTag, "@@@ ERROR : Failed to flush data to file ( FilePath=%s LastError=%d ) @@@", path,
                       static_cast<int>(::GetLastError())));
        file.Reset();
        ::DeleteFileA(temp);
        return 0;
    }
    file.Reset();  // closed before it takes the table's place

    if (!PutInPlace(path, temp, TableBackupPath(path).c_str())) {
        DWORD error = ::GetLastError();
        log(TaggedLine(kTag, "@@@ ERROR : Failed to replace file ( FilePath=%s TempPath=%s LastError=%d ) @@@", path,
                       temp, static_cast<int>(error)));
        ::DeleteFileA(temp);
        return 0;
    }
    return 1;
}
