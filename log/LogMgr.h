// The process-wide log manager: stamps every line with the local time and routes it by level.
//
// Level  event log            ring emptied first  main output  shared buffer  kept in ring
//   0    yes (category 0..3)  yes                 yes          yes            no
//   1    no                   yes                 yes          yes            no
//   2    no                   no                  no           yes            yes
//   3    no                   no                  no           yes            no
// any other level (negative ones too): nothing.
//
// Line: "YYYY/MM/DD hh:mm:ss'mmm " (24 characters) and the message (at most 1023 characters).
// Lock order: manager lock, then the main output's lock, then the shared buffer's mutex.
#pragma once
#include <atomic>
#include <cstdarg>

#include "framework/Raii.h"
#include "framework/Win.h"
#include "log/LogFile.h"
#include "log/LogMem2.h"

struct LogConfig {
    char szPath[260];         // file path, "console" or "debugger"
    int nLineSize;            // bytes of a line slot (ring slot; unit of the shared buffer)
    int nLineCount;           // line slots of the shared buffer
    unsigned int bOpenExisting;  // exactly 1: load the shared buffer from szSharedFile
    char szSharedFile[260];   // image file of the shared buffer
    char szSharedName[64];    // name of the shared buffer; empty: no buffer and no ring
    unsigned int nEventCategory;  // 0..3: level 0 also goes to the event log; 4: never
    unsigned int nRingLines;  // slots of the ring of level-2 lines; 0: no ring
};

// Where level-0 lines are reported: ReportEventLog (log/EventLog.h) unless replaced.
using EventReporterFn = void (*)(WORD type, int categoryIndex, const char* format, va_list args);
// Sets the reporter (null restores ReportEventLog); returns the previous one.
EventReporterFn SetEventReporter(EventReporterFn fn);
// Reports one error event (category index 0) through the reporter, outside any log.
void ReportErrorEvent(const char* format, ...) __attribute__((format(printf, 1, 2)));

class CLogMgr {
public:
    // Numbered image files the shared buffer keeps.
    static const int kSharedGenerations = 5;
    static const int kMessageSize = 1024;
    static const int kLineSize = 1056;

    CLogMgr();
    virtual ~CLogMgr();
    CLogMgr(const CLogMgr&) = delete;
    CLogMgr& operator=(const CLogMgr&) = delete;

    // 1 when started. A failed start leaves the manager not started (nothing is written).
    // `file`, when given, is the log file opened already for config.szPath (OpenLogFileIn)
    // in the held folder `folder`: the manager takes both, holds the folder, and writes each
    // line to that file inside it (CLogFile::Adopt), whatever becomes of the folder's name.
    int Start(const LogConfig& config, HANDLE folder = INVALID_HANDLE_VALUE, HANDLE file = INVALID_HANDLE_VALUE);
    void Print(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void PrintV(int level, const char* format, va_list args);
    void Stop();
    // Started with an output: its lines are written somewhere.
    bool IsStarted() const { return m_bStarted != 0; }

private:
    void Reset();
    void EmptyRing();

    CRITICAL_SECTION m_cs;
    std::atomic<DWORD> m_bStarted{0};
    LogConfig m_config;
    CLogFile m_file;
    CLogMem2 m_mem;
    // nRingLines slots of nLineSize bytes, zero-filled; empty without a ring.
    fw::HeapArray<char> m_ring;
    DWORD m_nRingWrite = 0;
    DWORD m_nRingCount = 0;
};

CLogMgr* CreateLogMgr();
CLogMgr* GetLogMgr();
void DestroyLogMgr();
