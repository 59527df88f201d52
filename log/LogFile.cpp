#include "log/LogFile.h"

#include <cstring>
#include <vector>

#include "folders/FolderWalk.h"
#include "framework/FileByHandle.h"
#include "framework/Raii.h"
#include "framework/Text.h"

// FILE_GENERIC_READ | FILE_APPEND_DATA for every account and for the owner. Protected ("P"):
// the entries the folder passes on (modify for everyone) would undo "append only".
const char kLogFileSddl[] = "D:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x12008d;;;WD)(A;;0x12008d;;;OW)";

namespace {

DebugOutputFn g_debugOutput = ::OutputDebugStringA;

// Appending needs no right to rewrite the file: every account can then open it the same way.
const DWORD kFileAccess = FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE;

// The file's number on its volume (what NtQueryInformationFile gives as
// FileInternalInformation); false when it cannot be had. Far cheaper than
// GetFileInformationByHandle, which also reads the volume's serial number: this is asked for
// every line.
bool FileIndexOf(HANDLE file, LONGLONG* index) {
    typedef LONG(NTAPI * QueryFn)(HANDLE, PVOID, PVOID, ULONG, ULONG);
    static const auto query = reinterpret_cast<QueryFn>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA("ntdll.dll"), "NtQueryInformationFile")));
    const ULONG kFileInternalInformation = 6;
    ULONG_PTR io[2] = {};
    LARGE_INTEGER number = {};
    if (!query || query(file, io, &number, sizeof number, kFileInternalInformation) < 0) return false;
    *index = number.QuadPart;
    return true;
}

}  // namespace

DebugOutputFn SetDebugOutput(DebugOutputFn fn) {
    DebugOutputFn previous = g_debugOutput;
    g_debugOutput = fn ? fn : ::OutputDebugStringA;
    return previous;
}

void CChannelHandle::Own(HANDLE file) {
    m_used = INVALID_HANDLE_VALUE;
    m_owned.Reset(file);
}

void CChannelHandle::Use(HANDLE handle) {
    Reset();
    m_used = handle;
}

void CChannelHandle::Reset() {
    m_owned.Reset();
    m_used = INVALID_HANDLE_VALUE;
}

bool CChannelConsole::Alloc() {
    m_allocated = ::AllocConsole() != 0;
    return m_allocated;
}

void CChannelConsole::Free() {
    if (m_allocated) ::FreeConsole();
    m_allocated = false;
}

CLogFile::CLogFile() { ::InitializeCriticalSection(&m_cs); }

CLogFile::~CLogFile() {
    Close();
    ::DeleteCriticalSection(&m_cs);
}

DWORD OpenLogFileIn(HANDLE folder, const std::string& folderPath, const char* name, HANDLE* out) {
    *out = INVALID_HANDLE_VALUE;
    fw::SddlAttributes security;
    if (!security.Build(kLogFileSddl)) return ::GetLastError();
    fw::OpenRequest r;
    r.folder = folder;
    r.name = name;
    // Others may read the file and add lines of their own meanwhile; nobody may rename or
    // delete it while the program holds it.
    r.access = kFileAccess | READ_CONTROL;
    r.share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    r.disposition = fw::kOpenIf;
    r.kind = fw::kFileOnly;
    r.security = security.Get()->lpSecurityDescriptor;
    fw::Handle file;
    if (DWORD error = fw::OpenByHandle(r, &file)) return error;
    BY_HANDLE_FILE_INFORMATION info = {};
    std::vector<BYTE> self = CurrentAccountSid();
    // A drive without access rules (FAT32, exFAT) has no owner to judge.
    if (IsLink(file, folderPath + "\\" + name) || !::GetFileInformationByHandle(file, &info) ||
        info.nNumberOfLinks > 1 ||
        (VolumeKeepsAccessRules(file) && !HasTrustedOwner(file, self.empty() ? nullptr : self.data())))
        return ERROR_ACCESS_DENIED;
    *out = file.Release();
    return 0;
}

bool CLogFile::SetTarget(const char* target) {
    size_t size = std::strlen(target) + 1;
    m_target = fw::AllocHeapArray<char>(size);
    if (!m_target) return false;
    std::memcpy(m_target.get(), target, size);
    return true;
}

int CLogFile::Adopt(const char* target, HANDLE folder, HANDLE file) {
    fw::StCriticalSection lock(&m_cs);
    Close();
    // The file is closed here: it is opened again for each line.
    fw::Handle checked(file);
    fw::Handle held(folder);
    if (!SetTarget(target)) return 0;
    if (!FileIndexOf(checked, &m_fileIndex)) return 0;
    const char* slash = std::strrchr(target, '\\');
    m_fileName = fw::Widen(slash ? slash + 1 : target);
    m_folder = std::move(held);
    m_nKind = KIND_FILE;
    return 1;
}

HANDLE CLogFile::OpenAdopted() {
    fw::OpenRequest r;
    r.folder = m_folder.Get();
    r.access = kFileAccess;
    // Others may read the file, or add a line of their own, while this one is written.
    r.share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    r.disposition = fw::kOpen;
    r.kind = fw::kFileOnly;
    r.openLink = true;
    fw::Handle file;
    if (fw::OpenByHandle(r, m_fileName, &file)) return INVALID_HANDLE_VALUE;
    // A file put in its place (a link included: it is opened itself), or given a second name
    // elsewhere, takes no line. Opened inside the held folder, it lies on that folder's volume.
    LONGLONG index = 0;
    FILE_STANDARD_INFO standard = {};
    if (!FileIndexOf(file, &index) || index != m_fileIndex ||
        !::GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof standard) ||
        standard.NumberOfLinks != 1)
        return INVALID_HANDLE_VALUE;
    return file.Release();
}

int CLogFile::Open(const char* target, int keepOpen) {
    fw::StCriticalSection lock(&m_cs);
    Close();
    if (!target || !SetTarget(target)) return 0;

    if (std::strcmp(target, "console") == 0)
        m_nKind = KIND_CONSOLE;
    else if (std::strcmp(target, "debugger") == 0)
        m_nKind = KIND_DEBUGGER;
    else
        m_nKind = KIND_FILE;

    if (m_nKind == KIND_FILE && !m_security.Build(kLogFileSddl)) return 0;
    if (m_nKind == KIND_FILE && keepOpen != 1) return 1;

    HANDLE h = OpenHandle(m_target.get());
    if (h == INVALID_HANDLE_VALUE) return 0;
    if (m_nKind == KIND_FILE)
        m_kept.Own(h);
    else
        m_kept.Use(h);
    m_bKeepOpen = 1;
    return 1;
}

HANDLE CLogFile::OpenHandle(const char* target) {
    switch (m_nKind) {
    case KIND_FILE:
        // Others may read the file while a line is written, not write it themselves.
        // A symbolic link in place of the file is opened itself, never followed.
        return ::CreateFileA(target, kFileAccess, FILE_SHARE_READ, m_security.Get(), OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    case KIND_CONSOLE:
        return m_console.Alloc() ? ::GetStdHandle(STD_OUTPUT_HANDLE) : nullptr;
    case KIND_DEBUGGER:
        return nullptr;
    default:
        return INVALID_HANDLE_VALUE;
    }
}

int CLogFile::Write(const char* line) {
    fw::StCriticalSection lock(&m_cs);
    if (!m_target) return 0;
    // Only a file target is opened per line (the others are always kept open).
    fw::Handle perLine;
    if (m_folder)
        perLine.Reset(OpenAdopted());
    else if (m_bKeepOpen != 1)
        perLine.Reset(OpenHandle(m_target.get()));
    HANDLE h = m_bKeepOpen == 1 ? m_kept.Get() : perLine.Get();
    if (h == INVALID_HANDLE_VALUE) return 0;

    char buf[kMaxLineChars + 3];
    size_t n = line ? strnlen(line, kMaxLineChars) : 0;
    std::memcpy(buf, line, n);
    buf[n++] = '\r';
    buf[n++] = '\n';
    buf[n] = '\0';

    int result = 0;
    DWORD written = 0;
    switch (m_nKind) {
    case KIND_FILE: {
        // The end is looked up for every line: another program may have appended meanwhile.
        LARGE_INTEGER size;
        if (::GetFileSizeEx(h, &size) && ::SetFilePointerEx(h, size, nullptr, FILE_BEGIN))
            result = ::WriteFile(h, buf, static_cast<DWORD>(n), &written, nullptr) ? 1 : 0;
        break;
    }
    case KIND_CONSOLE:
        result = ::WriteFile(h, buf, static_cast<DWORD>(n), &written, nullptr) ? 1 : 0;
        break;
    case KIND_DEBUGGER:
        g_debugOutput(buf);
        break;
    }
    return result;
}

void CLogFile::Close() {
    fw::StCriticalSection lock(&m_cs);
    m_kept.Reset();
    m_folder.Reset();
    m_console.Free();
    m_target.reset();
    m_security.Reset();
    m_bKeepOpen = 0;
}
