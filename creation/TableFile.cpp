#include "creation/TableFile.h"

#include <cstdint>

#include "framework/Text.h"

namespace {

const char kTag[] = "WriteTableFile";

}  // namespace

int WriteTableFileAt(const char* path, const TableData& data, const LogLineFn& log, WriteFileFn writeFile) {
    // The temporary file lies beside the table (same volume, so the replace is a rename);
    // one instance runs at a time, so a fixed name is enough, and a leftover of a crash
    // is simply written over.
    std::string tempName = std::string(path) + ".tmp";
    const char* temp = tempName.c_str();
    HANDLE file = ::CreateFileA(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        log(fw::Format("[%-30s] @@@ ERROR : Can't get file handle ( FilePath=%s LastError=%d ) @@@", kTag, path,
                       static_cast<int>(::GetLastError())));
        return 0;
    }

    DWORD written = 0;
    BOOL ok = FALSE;
    if (data.DataPtr && data.DataSize > 0)
        ok = writeFile(file, data.DataPtr, static_cast<DWORD>(data.DataSize), &written, nullptr);
    if (!ok || written != static_cast<DWORD>(data.DataSize) || data.DataSize <= 0) {
        log(fw::Format("[%-30s] @@@ ERROR : Failed to write data to file ( FilePath=%s DataPtr=0x%x DataSize=%d "
                       "WriteSize=%d LastError=%d ) @@@",
                       kTag, path, static_cast<unsigned>(reinterpret_cast<uintptr_t>(data.DataPtr)),
                       static_cast<int>(data.DataSize), static_cast<int>(written),
                       static_cast<int>(::GetLastError())));
        ::CloseHandle(file);
        ::DeleteFileA(temp);
        return 0;
    }
    if (!::FlushFileBuffers(file)) {
        log(fw::Format("[%-30s] @@@ ERROR : Failed to flush data to file ( FilePath=%s LastError=%d ) @@@", kTag, path,
                       static_cast<int>(::GetLastError())));
        ::CloseHandle(file);
        ::DeleteFileA(temp);
        return 0;
    }
    ::CloseHandle(file);

    if (!::MoveFileExA(temp, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        log(fw::Format("[%-30s] @@@ ERROR : Failed to replace file ( FilePath=%s TempPath=%s LastError=%d ) @@@", kTag,
                       path, temp, static_cast<int>(::GetLastError())));
        ::DeleteFileA(temp);
        return 0;
    }
    return 1;
}
