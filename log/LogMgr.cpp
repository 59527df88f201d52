#include "log/LogMgr.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "framework/Raii.h"
#include "framework/Text.h"
#include "log/EventLog.h"

namespace {

EventReporterFn g_eventReporter = ReportEventLog;
// Made by CreateLogMgr and destroyed by DestroyLogMgr, which the application calls as the
// last step of its shutdown; a manager a caller left is closed when the program ends.
std::unique_ptr<CLogMgr> g_logMgr;

// Data capacity of the shared buffer; 0 (which fails its creation) when the product is not a
// positive size the region can have.
DWORD SharedCapacity(const LogConfig& config) {
    int64_t bytes = static_cast<int64_t>(config.nLineSize) * config.nLineCount;
    if (bytes <= 0 || bytes > static_cast<int64_t>(MAXDWORD - kLogMemHeaderSize)) return 0;
    return static_cast<DWORD>(bytes);
}

}  // namespace

EventReporterFn SetEventReporter(EventReporterFn fn) {
    EventReporterFn previous = g_eventReporter;
    g_eventReporter = fn ? fn : ReportEventLog;
    return previous;
}

// NOLINTNEXTLINE(cert-dcl50-cpp): printf-style on purpose, its callers' formats checked by the format attribute.
void ReportErrorEvent(const char* format, ...) {
    va_list args;
    va_start(args, format);
    g_eventReporter(EVENTLOG_ERROR_TYPE, 0, format, args);
    va_end(args);
}

CLogMgr::CLogMgr() {
    ::InitializeCriticalSection(&m_cs);
    Reset();
}

CLogMgr::~CLogMgr() {
    Reset();
    ::DeleteCriticalSection(&m_cs);
    // m_mem and m_file close themselves as members.
}

void CLogMgr::Reset() {
    std::memset(&m_config, 0, sizeof m_config);
    m_bStarted = 0;
    m_ring.reset();
    m_nRingWrite = 0;
    m_nRingCount = 0;
}

int CLogMgr::Start(const LogConfig& config, HANDLE folder, HANDLE file) {
    fw::StCriticalSection lock(&m_cs);
    // A ring of an earlier start does not fit the new configuration.
    Reset();
    m_config = config;
    m_config.szPath[sizeof m_config.szPath - 1] = '\0';
    m_config.szSharedFile[sizeof m_config.szSharedFile - 1] = '\0';
    m_config.szSharedName[sizeof m_config.szSharedName - 1] = '\0';

    if (file != INVALID_HANDLE_VALUE && file != nullptr) {
        if (!m_file.Adopt(m_config.szPath, folder, file)) return 0;
    } else if (!m_file.Open(m_config.szPath, 0)) {
        return 0;
    }

    if (m_config.szSharedName[0]) {
        bool create = true;
        if (m_config.bOpenExisting == 1 && ::GetFileAttributesA(m_config.szSharedFile) != INVALID_FILE_ATTRIBUTES) {
            // 0 loaded, 1 failed (the manager runs without the buffer): no new buffer.
            // 2 the file was no image and is gone: a new buffer takes its place.
            create = m_mem.Load(m_config.szSharedFile, m_config.szSharedName, kSharedGenerations) == 2;
        }
        if (create && m_mem.Create(SharedCapacity(m_config), m_config.szSharedFile, m_config.szSharedName,
                                   kSharedGenerations) == 1)
            return 0;

        if (m_config.nRingLines != 0) {
            // A ring needs slots of at least one byte (the zero byte); anything else is a
            // ring that cannot be had.
            uint64_t bytes = static_cast<uint64_t>(m_config.nRingLines) * static_cast<uint64_t>(m_config.nLineSize);
            if (m_config.nLineSize <= 0 || bytes > 0x7FFFFFFF) return 0;
            m_ring = fw::AllocHeapArray<char>(static_cast<size_t>(bytes), HEAP_ZERO_MEMORY);
            if (!m_ring) return 0;
        }
    }
    m_bStarted = 1;
    return 1;
}

// NOLINTNEXTLINE(cert-dcl50-cpp): printf-style on purpose, its callers' formats checked by the format attribute.
void CLogMgr::Print(int level, const char* format, ...) {
    if (!m_bStarted) return;
    fw::StCriticalSection lock(&m_cs);
    va_list args;
    va_start(args, format);
    PrintV(level, format, args);
    va_end(args);
}

void CLogMgr::PrintV(int level, const char* format, va_list args) {
    if (!m_bStarted) return;
    fw::StCriticalSection lock(&m_cs);
    if (!m_bStarted) return;

    // Taken under the lock, so that the lines of this process stand in time order everywhere.
    SYSTEMTIME t;
    ::GetLocalTime(&t);

    char message[kMessageSize];
    std::memset(message, 0, sizeof message);
    va_list formatArgs;
    va_copy(formatArgs, args);
    int n = std::vsnprintf(message, sizeof message, format, formatArgs);
    va_end(formatArgs);
    if (n < 0 || n >= kMessageSize) {
        // The format itself goes into the line, so that the faulty call can be found.
        // A long format is cut: its start is enough to find the call.
        std::memset(message, 0, sizeof message);
        (void)std::snprintf(message, sizeof message, "XXXXXXXXXX FORMAT ERROR XXXXXXXXXX << %s >>", format);
    }

    // A longer line is cut at the line size, as every output of the log cuts it.
    char line[kLineSize];
    std::memset(line, 0, sizeof line);
    (void)std::snprintf(line, kLineSize - 1, "%04d/%02d/%02d %02d:%02d:%02d'%03d %s", t.wYear, t.wMonth, t.wDay, t.wHour,
                  t.wMinute, t.wSecond, t.wMilliseconds, message);

    // Negative levels compare as large unsigned numbers and go nowhere.
    const DWORD lv = static_cast<DWORD>(level);
    if (lv == 0 && m_config.nEventCategory != 4)
        g_eventReporter(EVENTLOG_ERROR_TYPE, static_cast<int>(m_config.nEventCategory), format, args);
    if (lv <= 1) {
        EmptyRing();
        m_file.Write(line);
    }
    if (lv <= 3) m_mem.WriteLine(line);

    if (lv == 2 && m_ring) {
        const DWORD slots = m_config.nRingLines;
        fw::CopyTruncated(m_ring.get() + static_cast<size_t>(m_nRingWrite) * m_config.nLineSize,
                          static_cast<size_t>(m_config.nLineSize), line);
        m_nRingWrite = (m_nRingWrite + 1) % slots;
        if (m_nRingCount < slots) ++m_nRingCount;
    }
}

// Writes the kept level-2 lines to the main output, oldest first.
void CLogMgr::EmptyRing() {
    if (!m_ring) return;
    const DWORD slots = m_config.nRingLines;
    DWORD slot = (m_nRingWrite - m_nRingCount + slots) % slots;
    while (m_nRingCount > 0) {
        m_file.Write(m_ring.get() + static_cast<size_t>(slot) * m_config.nLineSize);
        slot = (slot + 1) % slots;
        --m_nRingCount;
    }
}

void CLogMgr::Stop() {
    fw::StCriticalSection lock(&m_cs);
    m_file.Close();
    m_mem.Close();
    Reset();  // gives the ring back
}

CLogMgr* CreateLogMgr() {
    if (!g_logMgr) g_logMgr.reset(new (std::nothrow) CLogMgr);
    return g_logMgr.get();
}

CLogMgr* GetLogMgr() { return g_logMgr.get(); }

void DestroyLogMgr() { g_logMgr.reset(); }
