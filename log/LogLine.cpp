#include "log/LogLine.h"

#include <cstdarg>

#include "framework/Text.h"
#include "log/LogMgr.h"

namespace {
const char kTagFormat[] = "[%-30s] ";
}

std::string LogTag(const char* tag) { return fw::Format(kTagFormat, tag); }

namespace {
std::string TaggedLineV(const char* tag, const char* format, va_list args) {
    return LogTag(tag) + fw::FormatV(format, args);
}
}  // namespace

// NOLINTNEXTLINE(cert-dcl50-cpp): printf-style on purpose, its callers' formats checked by the format attribute.
std::string TaggedLine(const char* tag, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string line = TaggedLineV(tag, format, args);
    va_end(args);
    return line;
}

// NOLINTNEXTLINE(cert-dcl50-cpp): printf-style on purpose, its callers' formats checked by the format attribute.
void LogTagged(const char* tag, const char* format, ...) {
    CLogMgr* log = GetLogMgr();
    if (!log) return;
    va_list args;
    va_start(args, format);
    std::string line = TaggedLineV(tag, format, args);
    va_end(args);
    if (line.size() < static_cast<size_t>(CLogMgr::kMessageSize)) {
        log->Print(1, "%s", line.c_str());
        return;
    }
    // Too long for a line: the same format error line as CLogMgr::PrintV writes for a
    // format that begins "[%-30s] ".
    log->Print(1, "XXXXXXXXXX FORMAT ERROR XXXXXXXXXX << %s%s >>", kTagFormat, format);
}

void LogWhole(const std::string& line) {
    if (CLogMgr* log = GetLogMgr()) log->Print(1, "%s", line.c_str());
}
