/*
 * Opens, renames and deletes files through ntdll calls; unlike CreateFile, the open accepts a name
 * relative to an open folder's handle. OpenByHandle turns the request's name into the system's
 * form, fills the object attributes and hands back a Handle, while the other functions work on a
 * handle already open. Opening, renaming and deleting return a Win32 error code, 0 meaning
 * success, and do not report through GetLastError.
 */
#include "framework/FileByHandle.h"

#include <winternl.h>

#include <cstddef>
#include <vector>

#include "framework/Text.h"

namespace fw {

namespace {

// Not in every SDK's headers: the calls come from ntdll.dll, which every process has
// loaded, so nothing is imported by name.
typedef NTSTATUS(NTAPI* NtSetInformationFileFn)(HANDLE, PIO_STATUS_BLOCK, PVOID, ULONG, ULONG);
typedef ULONG(NTAPI* RtlNtStatusToDosErrorFn)(NTSTATUS);

const ULONG kFileRenameInformation = 10;
const ULONG kFileDispositionInformation = 13;
const ULONG kDirectoryFile = 0x00000001, kNonDirectoryFile = 0x00000040, kSynchronousIo = 0x00000020;

// Must match the layout the system reads for a rename; FileName runs on past the struct into the
// buffer behind it.
struct RenameInformation {
    BOOLEAN ReplaceIfExists;
    HANDLE RootDirectory;
    ULONG FileNameLength;
    WCHAR FileName[1];
};

FARPROC NtProc(const char* name) {
    HMODULE ntdll = ::GetModuleHandleA("ntdll.dll");
    return ntdll ? ::GetProcAddress(ntdll, name) : nullptr;
}

DWORD ToError(NTSTATUS status) {
    static auto convert = reinterpret_cast<RtlNtStatusToDosErrorFn>(
        reinterpret_cast<void*>(NtProc("RtlNtStatusToDosError")));
    if (status == 0) return 0;
    DWORD error = convert ? convert(status) : ERROR_GEN_FAILURE;
    // A failure never becomes 0, which callers would take as success.
    return error ? error : ERROR_GEN_FAILURE;
}

// A full Win32 path in the system's own form: "C:\x" gives "\??\C:\x".
std::wstring NtName(const OpenRequest& r) {
    std::wstring name = Widen(r.name);
    // A name relative to a folder handle must stay as it is; a prefix would make it a full path.
    if (r.folder) return name;
    if (name.compare(0, 4, L"\\\\?\\") == 0) return L"\\??\\" + name.substr(4);
    if (name.compare(0, 2, L"\\\\") == 0) return L"\\??\\UNC\\" + name.substr(2);
    return L"\\??\\" + name;
}

NtCreateFileCall SystemNtCreateFile() {
    static auto call = reinterpret_cast<NtCreateFileCall>(reinterpret_cast<void*>(NtProc("NtCreateFile")));
    return call;
}

NtCreateFileCall g_ntCreateFile = nullptr;

}  // namespace

// Null puts the system's call back. The result is the call that was in effect, not a stored null,
// so it can be set again later.
NtCreateFileCall SetNtCreateFile(NtCreateFileCall call) {
    NtCreateFileCall previous = g_ntCreateFile ? g_ntCreateFile : SystemNtCreateFile();
    g_ntCreateFile = call;
    return previous;
}

DWORD OpenByHandle(const OpenRequest& r, Handle* out) { return OpenByHandle(r, NtName(r), out); }

DWORD OpenByHandle(const OpenRequest& r, const std::wstring& name, Handle* out) {
    NtCreateFileCall create = g_ntCreateFile ? g_ntCreateFile : SystemNtCreateFile();
    if (!create) return ERROR_PROC_NOT_FOUND;
    if (name.empty()) return ERROR_INVALID_NAME;
    // UNICODE_STRING counts bytes in a USHORT; a longer name would be cut short by the cast below.
    if (name.size() * sizeof(wchar_t) > 0xFFF0) return ERROR_FILENAME_EXCED_RANGE;
    UNICODE_STRING text;
    text.Buffer = const_cast<wchar_t*>(name.data());
    text.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
    text.MaximumLength = text.Length;
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &text, OBJ_CASE_INSENSITIVE, r.folder, r.security);
    ULONG options = kSynchronousIo;
    if (r.kind == kFolderOnly) options |= kDirectoryFile;
    if (r.kind == kFileOnly) options |= kNonDirectoryFile;
    if (r.openLink) options |= kOpenReparsePointOption;
    IO_STATUS_BLOCK io = {};
    HANDLE h = nullptr;
    // SYNCHRONIZE is required with the synchronous option, or the system refuses the open.
    NTSTATUS status = create(&h, r.access | SYNCHRONIZE, &attributes, &io, nullptr, FILE_ATTRIBUTE_NORMAL, r.share,
                             r.disposition, options, nullptr, 0);
    if (status < 0) return ToError(status);
    out->Reset(h);
    return 0;
}

DWORD RenameByHandle(HANDLE file, HANDLE folder, const std::string& name, bool replace) {
    static auto set = reinterpret_cast<NtSetInformationFileFn>(reinterpret_cast<void*>(NtProc("NtSetInformationFile")));
    if (!set) return ERROR_PROC_NOT_FOUND;
    std::wstring wide = Widen(name);
    size_t bytes = wide.size() * sizeof(wchar_t);
    // One zeroed character follows the name, while FileNameLength counts the name alone: "ab"
    // gives 4.
    std::vector<BYTE> buffer(offsetof(RenameInformation, FileName) + bytes + sizeof(wchar_t));
    auto* info = reinterpret_cast<RenameInformation*>(buffer.data());
    info->ReplaceIfExists = replace ? TRUE : FALSE;
    info->RootDirectory = folder;
    info->FileNameLength = static_cast<ULONG>(bytes);
    std::copy(wide.begin(), wide.end(), info->FileName);
    IO_STATUS_BLOCK io = {};
    return ToError(set(file, &io, info, static_cast<ULONG>(buffer.size()), kFileRenameInformation));
}

// Marks the file for deletion; it goes when its last handle closes. The handle needs DELETE
// access.
DWORD DeleteByHandle(HANDLE file) {
    static auto set = reinterpret_cast<NtSetInformationFileFn>(reinterpret_cast<void*>(NtProc("NtSetInformationFile")));
    if (!set) return ERROR_PROC_NOT_FOUND;
    BOOLEAN remove = TRUE;
    IO_STATUS_BLOCK io = {};
    return ToError(set(file, &io, &remove, sizeof remove, kFileDispositionInformation));
}

std::string FinalPathOf(HANDLE file) {
    wchar_t buf[MAX_PATH * 2];
    DWORD n = ::GetFinalPathNameByHandleW(file, buf, sizeof buf / sizeof buf[0], FILE_NAME_NORMALIZED);
    // When the buffer is too small, n is the size needed, so such a path gives empty and not a cut
    // text.
    if (n == 0 || n >= sizeof buf / sizeof buf[0]) return std::string();
    std::wstring path(buf, n);
    // The UNC form is tested first, since "\\?\" matches it too.
    if (path.compare(0, 8, L"\\\\?\\UNC\\") == 0)
        path = L"\\\\" + path.substr(8);
    else if (path.compare(0, 4, L"\\\\?\\") == 0)
        path = path.substr(4);
    return Narrow(path);
}

}  // namespace fw
