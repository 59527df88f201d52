// The process-wide log manager: stamps every line and routes it by level.
#pragma once
#include <cstdarg>

#include "framework/Win.h"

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

class CLogMgr {
public:
    CLogMgr();
    virtual ~CLogMgr();
    CLogMgr(const CLogMgr&) = delete;
    CLogMgr& operator=(const CLogMgr&) = delete;

    int Start(const LogConfig& config);
    void Print(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void PrintV(int level, const char* format, va_list args);
    void Stop();

private:
    struct Impl;
    Impl* m_impl;
};

CLogMgr* CreateLogMgr();
CLogMgr* GetLogMgr();
void DestroyLogMgr();
