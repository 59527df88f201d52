// Helpers of the tests that run the program's windows in the test process.
#pragma once
#include <string>

#include "framework/App.h"
#include "framework/Text.h"
#include "log/LogMgr.h"

namespace uitest {

// Handles every message waiting for this thread, as the program's loop does, in a few
// rounds with short pauses, so that what the handling posts in turn is handled too.
inline void Pump() {
    for (int round = 0; round < 3; ++round) {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) continue;
            if (!fw::App::PreTranslate(&msg)) {
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
            }
        }
        ::Sleep(10);
    }
}

// Starts the process's log manager on a fresh file `fileName` in the working folder, as
// the windows write their log lines without a null test. Returns the file's full path.
inline std::string StartTestLog(const char* fileName) {
    char path[MAX_PATH];
    ::GetFullPathNameA(fileName, MAX_PATH, path, nullptr);
    ::DeleteFileA(path);
    LogConfig config = {};
    fw::CopyTruncated(config.szPath, sizeof config.szPath, path);
    config.nEventCategory = 4;
    CreateLogMgr()->Start(config);
    return path;
}

inline void StopTestLog() {
    GetLogMgr()->Stop();
    DestroyLogMgr();
}

}  // namespace uitest
