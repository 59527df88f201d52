#include "log/LogMem2.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "framework/Raii.h"

// SYNCHRONIZE | MUTEX_MODIFY_STATE
const char kLogMutexSddl[] = "D:(A;;GA;;;SY)(A;;GA;;;BA)(A;;0x100001;;;WD)(A;;0x100001;;;OW)";
// SECTION_MAP_READ | SECTION_MAP_WRITE
const char kLogMappingSddl[] = "D:(A;;GA;;;SY)(A;;GA;;;BA)(A;;0x6;;;WD)(A;;0x6;;;OW)";
// FILE_GENERIC_READ | FILE_GENERIC_WRITE | DELETE
const char kLogImageSddl[] = "D:(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x13019f;;;WD)(A;;0x13019f;;;OW)";

namespace {

// Opening asks only for what the access rules give every account, so that a process of
// another account can join what an administrator created.
const DWORD kMutexAccess = SYNCHRONIZE | MUTEX_MODIFY_STATE;
const DWORD kViewAccess = FILE_MAP_READ | FILE_MAP_WRITE;

// Holds the buffer's mutex for a scope, also when an exception passes.
class MutexHold {
public:
    explicit MutexHold(CLogMem2& mem) : m_mem(mem) { m_mem.Lock(INFINITE); }
    ~MutexHold() { m_mem.Unlock(); }
    MutexHold(const MutexHold&) = delete;
    MutexHold& operator=(const MutexHold&) = delete;

private:
    CLogMem2& m_mem;
};

}  // namespace

BOOL IsValidLogMemHeader(const LogMemHeader& h, DWORD size) {
    return h.dwMagic == kLogMemMagic && h.dwDataOffset >= kLogMemHeaderSize && h.dwDataOffset <= size &&
           h.dwCapacity > 0 && h.dwCapacity <= size - h.dwDataOffset && h.dwWritePos <= h.dwCapacity;
}

bool MakeNumberedFilePattern(const char* path, char (&pattern)[MAX_PATH]) {
    pattern[0] = '\0';
    if (!path || !*path) return false;
    std::string p = path;
    size_t nameStart = p.find_last_of("\\/");
    nameStart = nameStart == std::string::npos ? (p.size() >= 2 && p[1] == ':' ? 2 : 0) : nameStart + 1;
    size_t dot = p.find_last_of('.');
    size_t extStart = dot != std::string::npos && dot >= nameStart ? dot : p.size();

    // The path becomes a printf pattern: its own '%' must not act as conversions.
    auto escaped = [](const std::string& s) {
        std::string out;
        for (char c : s) {
            out += c;
            if (c == '%') out += '%';
        }
        return out;
    };
    std::string result = escaped(p.substr(0, extStart)) + "[%02d]" + escaped(p.substr(extStart));
    if (result.size() > MAX_PATH - 1) return false;
    std::memcpy(pattern, result.c_str(), result.size() + 1);
    return true;
}

CLogMem2::~CLogMem2() { Close(); }

bool CLogMem2::OpenMutex(const char* name) {
    if (!name) return false;
    // A cut name would be another program's buffer or mutex.
    int n = std::snprintf(m_szMappingName, sizeof m_szMappingName, "Global\\%s", name);
    if (n < 0 || n >= static_cast<int>(sizeof m_szMappingName)) return false;
    char mutexName[MAX_PATH];
    n = std::snprintf(mutexName, sizeof mutexName, "%sMutex", m_szMappingName);
    if (n < 0 || n >= static_cast<int>(sizeof mutexName)) return false;
    fw::SddlAttributes security;
    if (!security.Build(kLogMutexSddl)) return false;
    m_mutex.Reset(::CreateMutexExA(security.Get(), mutexName, 0, kMutexAccess));
    // A mutex of that name made with other rules may still be open to us.
    if (!m_mutex) m_mutex.Reset(::OpenMutexA(kMutexAccess, FALSE, mutexName));
    return m_mutex.Valid();
}

CLogMem2::Attach CLogMem2::AttachMapping(DWORD size) {
    bool existed = true;
    m_mapping.Reset(::OpenFileMappingA(kViewAccess, FALSE, m_szMappingName));
    if (!m_mapping) {
        fw::SddlAttributes security;
        if (!security.Build(kLogMappingSddl)) return Attach::Failed;
        m_mapping.Reset(::CreateFileMappingA(INVALID_HANDLE_VALUE, security.Get(), PAGE_READWRITE, 0, size,
                                             m_szMappingName));
        if (!m_mapping) return Attach::Failed;
        existed = ::GetLastError() == ERROR_ALREADY_EXISTS;
    }
    m_region.Reset(static_cast<BYTE*>(::MapViewOfFile(m_mapping, kViewAccess, 0, 0, 0)));
    MEMORY_BASIC_INFORMATION info{};
    if (!m_region || !::VirtualQuery(m_region, &info, sizeof info)) {
        m_region.Reset();
        m_mapping.Reset();
        return Attach::Failed;
    }
    // An existing mapping has the size its creator gave, whatever this process asked for.
    m_dwViewSize = info.RegionSize > MAXDWORD ? MAXDWORD : static_cast<DWORD>(info.RegionSize);
    if (!existed) {
        if (m_dwViewSize > size) m_dwViewSize = size;
        return Attach::Fresh;
    }
    if (m_dwViewSize >= kLogMemHeaderSize && IsValidLogMemHeader(*Header(), m_dwViewSize)) return Attach::Joined;
    return Attach::Fresh;
}

int CLogMem2::Create(DWORD capacity, const char* imageFile, const char* name, int generations) {
    Close();
    if (!OpenMutex(name)) return 0;
    if (capacity == 0 || capacity > MAXDWORD - kLogMemHeaderSize) return 1;
    MakeNumberedFilePattern(imageFile, m_szFilePattern);
    m_nGenerations = generations;
    m_imageSecurity.Build(kLogImageSddl);

    // Made and initialised under the mutex: another process appending to a buffer of the
    // same name never sees it reset, and two creators never both initialise it.
    MutexHold hold(*this);
    switch (AttachMapping(capacity + kLogMemHeaderSize)) {
    case Attach::Failed:
        return 1;
    case Attach::Joined:
        m_dwMappedSize = Header()->dwDataOffset + Header()->dwCapacity;
        return 0;
    case Attach::Fresh:
        break;
    }
    if (m_dwViewSize <= kLogMemHeaderSize) return 1;
    DWORD fits = m_dwViewSize - kLogMemHeaderSize;
    if (capacity > fits) capacity = fits;
    m_dwMappedSize = capacity + kLogMemHeaderSize;
    std::memset(m_region, 0, m_dwMappedSize);
    *Header() = LogMemHeader{kLogMemMagic, kLogMemHeaderSize, capacity, 0, 0};
    return 0;
}

int CLogMem2::Load(const char* imageFile, const char* name, int generations) {
    Close();
    if (!OpenMutex(name) || !imageFile || !*imageFile) return 1;
    MakeNumberedFilePattern(imageFile, m_szFilePattern);
    m_nGenerations = generations;
    m_imageSecurity.Build(kLogImageSddl);

    fw::Handle file(::CreateFileA(imageFile, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return 1;

    int result = 1;
    LARGE_INTEGER size{};
    LogMemHeader header{};
    DWORD got = 0;
    if (::GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart < MAXDWORD &&
        ::ReadFile(file, &header, sizeof header, &got, nullptr)) {
        const DWORD fileSize = static_cast<DWORD>(size.QuadPart);
        // A header that does not describe the file (data area or write position outside it)
        // is refused like a file without the magic: it is no image this buffer can continue.
        if (!IsValidLogMemHeader(header, fileSize)) {
            result = 2;
        } else {
            MutexHold hold(*this);
            switch (AttachMapping(fileSize)) {
            case Attach::Failed:
                break;
            case Attach::Joined:
                // Another process already keeps this buffer: its lines are newer than the image.
                m_dwMappedSize = Header()->dwDataOffset + Header()->dwCapacity;
                result = 0;
                break;
            case Attach::Fresh: {
                if (fileSize > m_dwViewSize) break;
                std::memset(m_region, 0, fileSize);
                LARGE_INTEGER start{};
                DWORD read = 0;
                if (::SetFilePointerEx(file, start, nullptr, FILE_BEGIN) &&
                    ::ReadFile(file, m_region, fileSize, &read, nullptr) && read == fileSize &&
                    IsValidLogMemHeader(*Header(), fileSize)) {
                    m_dwMappedSize = fileSize;
                    result = 0;
                } else {
                    // Leave nothing that looks like a buffer for a process joining later.
                    std::memset(m_region, 0, kLogMemHeaderSize);
                }
                break;
            }
            }
        }
    }
    file.Reset();  // a refused image is deleted next

    if (result == 2) ::DeleteFileA(imageFile);
    if (result != 0) Close();
    return result;
}

int CLogMem2::WriteLine(const char* line) {
    MutexHold hold(*this);
    if (!m_region) return 0;
    // Held already: taking the mutex again would cost a second wait and release per line.
    AppendHeld(line, static_cast<DWORD>(std::strlen(line) + 1));
    return 1;
}

void CLogMem2::Append(const void* bytes, DWORD count) {
    MutexHold hold(*this);
    AppendHeld(bytes, count);
}

void CLogMem2::AppendHeld(const void* bytes, DWORD count) {
    if (!m_region) return;
    const BYTE* p = static_cast<const BYTE*>(bytes);
    while (count > 0) {
        // The header lives in memory other processes share: use a checked copy of it, so
        // that not even a damaged header leads to a write outside the view.
        LogMemHeader h = *Header();
        if (!IsValidLogMemHeader(h, m_dwViewSize)) return;
        DWORD n = h.dwCapacity - h.dwWritePos;
        if (n > count) n = count;
        std::memcpy(m_region.Get() + h.dwDataOffset + h.dwWritePos, p, n);
        p += n;
        count -= n;
        Header()->dwWritePos = h.dwWritePos + n;
        if (h.dwWritePos + n >= h.dwCapacity) {
            Rotate();
            Header()->dwWritePos = 0;
            Header()->dwWrapCount = h.dwWrapCount + 1;
        }
    }
}

bool CLogMem2::NumberedName(int number, char (&name)[MAX_PATH]) const {
    // A cut name would name another file, which the rotation would replace.
    int n = std::snprintf(name, sizeof name, m_szFilePattern, number);
    return n > 0 && n < static_cast<int>(sizeof name);
}

void CLogMem2::Rotate() {
    if (m_nGenerations <= 0 || !m_szFilePattern[0]) return;
    char from[MAX_PATH], to[MAX_PATH];
    if (NumberedName(m_nGenerations, to)) ::DeleteFileA(to);
    // A gap in the row is no error: that move simply fails.
    for (int i = m_nGenerations - 1; i >= 1; --i) {
        if (NumberedName(i, from) && NumberedName(i + 1, to)) ::MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING);
    }
    if (NumberedName(1, to)) SaveTo(to);
}

BOOL CLogMem2::SaveTo(const char* path) {
    MutexHold hold(*this);
    if (!m_region) return FALSE;
    fw::Handle file(::CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, m_imageSecurity.Get(), CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return FALSE;
    if (m_dwMappedSize == 0) {
        LogMemHeader h = *Header();
        if (IsValidLogMemHeader(h, m_dwViewSize)) m_dwMappedSize = h.dwDataOffset + h.dwCapacity;
    }
    DWORD written = 0;
    BOOL ok = ::WriteFile(file, m_region, m_dwMappedSize, &written, nullptr) && written == m_dwMappedSize;
    ::FlushFileBuffers(file);
    return ok;
}

void CLogMem2::Close() {
    {
        // View and mapping go under the mutex, the mutex itself last.
        MutexHold hold(*this);
        if (m_region) ::FlushViewOfFile(m_region, 0);
        m_region.Reset();
        m_mapping.Reset();
    }
    m_mutex.Reset();
    m_dwMappedSize = 0;
    m_dwViewSize = 0;
    m_szFilePattern[0] = '\0';
    m_szMappingName[0] = '\0';
    m_nGenerations = 0;
    m_imageSecurity.Reset();
}

DWORD CLogMem2::Lock(DWORD milliseconds) {
    if (!m_mutex) return static_cast<DWORD>(-1);
    // An abandoned mutex (its owner ended while holding it) counts as acquired.
    return ::WaitForSingleObject(m_mutex, milliseconds);
}

void CLogMem2::Unlock() {
    if (m_mutex) ::ReleaseMutex(m_mutex);
}
