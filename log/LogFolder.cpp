#include "log/LogFolder.h"

#include "folders/DataRoot.h"
#include "framework/Text.h"

std::string LogFolderPath(const std::string& root, const SYSTEMTIME& day) {
    return root + fw::Format("\\Log\\%04d%02d%02d", day.wYear, day.wMonth, day.wDay);
}

// Without a root, no folder is made at the top of the current drive.
std::string LogFolderUnder(const std::string& root) {
    if (root.empty()) return std::string();
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    return MakeFolder(LogFolderPath(root, now));
}

std::string GetLogFolder(char drive) { return LogFolderUnder(GetDataRoot(drive)); }
