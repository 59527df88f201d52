// A log kept in named shared memory that processes of every account and logon session can
// append to. When the data area is full the whole region is saved as the newest of a row of
// numbered image files and writing starts again at the beginning of the data area.
//
// Region (and image file) layout, 32-bit little-endian fields:
//   0 dwMagic 0x4C4F4732 ("2GOL")   4 dwDataOffset (20)   8 dwCapacity
//   12 dwWritePos                    16 dwWrapCount         dwDataOffset.. data
// Data: log lines, each followed by one zero byte; a line may continue in the next filling.
#pragma once
#include "framework/Raii.h"
#include "framework/Win.h"

struct LogMemHeader {
    DWORD dwMagic;
    DWORD dwDataOffset;
    DWORD dwCapacity;
    DWORD dwWritePos;
    DWORD dwWrapCount;
};

const DWORD kLogMemMagic = 0x4C4F4732;
const DWORD kLogMemHeaderSize = sizeof(LogMemHeader);

// Nonzero when a header describes a data area that lies wholly within `size` bytes and a write
// position inside it. A region or image that fails this is never appended to.
BOOL IsValidLogMemHeader(const LogMemHeader& header, DWORD size);

// "dir\base.ext" -> "dir\base[%02d].ext" (a '%' of the path is doubled so that the pattern
// formats safely). False when the path is empty or the pattern would exceed 259 characters.
bool MakeNumberedFilePattern(const char* path, char (&pattern)[MAX_PATH]);

// Access rules. Every account may do what appending needs and nothing more; only
// administrators and the system may change permissions or ownership (the "owner rights"
// entries keep a creating account from gaining more as owner).
// Mutex: wait on it and release it.
extern const char kLogMutexSddl[];
// Mapping: map it for reading and writing, query its size.
extern const char kLogMappingSddl[];
// Numbered image files: read, replace, rename and delete (rotation by any account's process).
extern const char kLogImageSddl[];

class CLogMem2 {
public:
    CLogMem2() = default;
    virtual ~CLogMem2();
    CLogMem2(const CLogMem2&) = delete;
    CLogMem2& operator=(const CLogMem2&) = delete;

    // 0: ready, or the mutex could not be made (then no region: lines are dropped).
    // 1: capacity 0, or no mapping or view. Joins an existing buffer of that name unchanged.
    int Create(DWORD capacity, const char* imageFile, const char* name, int generations);
    // 0: loaded (or joined an existing buffer of that name); 1: failed, no region;
    // 2: the file was no valid image: deleted, no region.
    int Load(const char* imageFile, const char* name, int generations);
    // 1 when the line (with its zero byte) was appended, 0 without a region.
    int WriteLine(const char* line);
    void Append(const void* bytes, DWORD count);
    void Rotate();
    // Nonzero when the whole region was written to the file.
    BOOL SaveTo(const char* path);
    void Close();
    // The wait's result, or (DWORD)-1 without a mutex.
    DWORD Lock(DWORD milliseconds);
    void Unlock();

    // For inspection: the mapped region (null when none), the bytes a save writes, the pattern.
    const BYTE* GetRegion() const { return m_region.Get(); }
    DWORD GetMappedSize() const { return m_dwMappedSize; }
    const char* GetFilePattern() const { return m_szFilePattern; }

private:
    enum class Attach { Failed, Joined, Fresh };
    // Makes or opens the mutex; false when it cannot be had.
    bool OpenMutex(const char* name);
    // Opens the named mapping or creates it with `size` bytes, and maps it. Joined: it existed
    // with a valid header; Fresh: it is new or had no valid header (the caller initialises it,
    // within m_dwViewSize). Runs with the mutex held.
    Attach AttachMapping(DWORD size);
    // Append with the mutex already held.
    void AppendHeld(const void* bytes, DWORD count);
    bool NumberedName(int number, char (&name)[MAX_PATH]) const;
    LogMemHeader* Header() const { return reinterpret_cast<LogMemHeader*>(m_region.Get()); }

    // Closed by Close in the order the buffer needs: view, mapping, then mutex.
    fw::Handle m_mutex;
    fw::Handle m_mapping;
    fw::MappedView m_region;
    DWORD m_dwMappedSize = 0;
    char m_szFilePattern[MAX_PATH] = {};
    int m_nGenerations = 0;
    // Bytes of the view that may be touched (the mapping's real size, which for a joined
    // buffer is what its creator gave, not what this process asked for).
    DWORD m_dwViewSize = 0;
    char m_szMappingName[MAX_PATH] = {};
    fw::SddlAttributes m_imageSecurity;
};
