// Temporary log manager: appends stamped lines to the configured file.
#include "log/LogMgr.h"

#include <cstdio>
#include <cstring>
#include <new>

struct CLogMgr::Impl {
    CRITICAL_SECTION lock;
    bool started = false;
    LogConfig config{};
};

CLogMgr::CLogMgr() : m_impl(new Impl) { ::InitializeCriticalSection(&m_impl->lock); }

CLogMgr::~CLogMgr() {
    ::DeleteCriticalSection(&m_impl->lock);
    delete m_impl;
}

int CLogMgr::Start(const LogConfig& config) {
    m_impl->config = config;
    m_impl->started = true;
    return 1;
}

void CLogMgr::Print(int level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    PrintV(level, format, args);
    va_end(args);
}

void CLogMgr::PrintV(int level, const char* format, va_list args) {
    if (!m_impl->started || level < 0 || level > 1) return;
    ::EnterCriticalSection(&m_impl->lock);
    char message[1024] = {};
    std::vsnprintf(message, sizeof message, format, args);
    SYSTEMTIME t;
    ::GetLocalTime(&t);
    char line[1056] = {};
    std::snprintf(line, sizeof line, "%04d/%02d/%02d %02d:%02d:%02d'%03d %s\r\n", t.wYear, t.wMonth, t.wDay, t.wHour,
                  t.wMinute, t.wSecond, t.wMilliseconds, message);
    HANDLE f = ::CreateFileA(m_impl->config.szPath, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        ::WriteFile(f, line, static_cast<DWORD>(std::strlen(line)), &written, nullptr);
        ::CloseHandle(f);
    }
    ::LeaveCriticalSection(&m_impl->lock);
}

void CLogMgr::Stop() { m_impl->started = false; }

namespace {
CLogMgr* g_logMgr = nullptr;
}

CLogMgr* CreateLogMgr() {
    if (!g_logMgr) g_logMgr = new (std::nothrow) CLogMgr;
    return g_logMgr;
}

CLogMgr* GetLogMgr() { return g_logMgr; }

void DestroyLogMgr() {
    delete g_logMgr;
    g_logMgr = nullptr;
}
