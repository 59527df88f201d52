#include "log/LogLine.h"

#include <cstdarg>
#include <cstdio>

#include "framework/Text.h"
#include "log/LogMgr.h"

namespace {

const char kTagFormat[] = "[%-30s] ";

// A tagged line as long as the log manager takes a message.
using LineBuffer = char[CLogMgr::kMessageSize];

// Formats LogTag(tag) and the text into `line`, on the stack: a line about an exhausted
// heap must still be written. Returns the length of the whole tagged line; when that is
// sizeof(LineBuffer) or more, `line` holds only its start. A part whose formatting fails
// is left out, as fw::FormatV gives the empty text for it.
//
// std::snprintf and std::vsnprintf are MinGW's own (__mingw_vsnprintf, compiled into the
// program), which take no heap memory for the conversions the log uses; the log manager
// formats with the same, so both agree to the byte.
size_t FormatTaggedLine(LineBuffer& line, const char* tag, const char* format, va_list args) {
    int tagLength = std::snprintf(line, sizeof line, kTagFormat, tag);
    if (tagLength < 0) tagLength = 0;
    if (static_cast<size_t>(tagLength) >= sizeof line) return static_cast<size_t>(tagLength);
    const int textLength = std::vsnprintf(line + tagLength, sizeof line - tagLength, format, args);
    if (textLength < 0) {
        line[tagLength] = '\0';
        return static_cast<size_t>(tagLength);
    }
    return static_cast<size_t>(tagLength) + static_cast<size_t>(textLength);
}

}  // namespace

std::string LogTag(const char* tag) { return fw::Format(kTagFormat, tag); }

// NOLINTNEXTLINE(cert-dcl50-cpp): printf-style on purpose, its callers' formats checked by the format attribute.
std::string TaggedLine(const char* tag, const char* format, ...) {
    LineBuffer line;
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const size_t length = FormatTaggedLine(line, tag, format, args);
    // A text is not cut: what does not fit the buffer is formatted again, whole.
    std::string text = length < sizeof line ? std::string(line, length) : LogTag(tag) + fw::FormatV(format, again);
    va_end(again);
    va_end(args);
    return text;
}

// NOLINTNEXTLINE(cert-dcl50-cpp): printf-style on purpose, its callers' formats checked by the format attribute.
void LogTagged(const char* tag, const char* format, ...) {
    CLogMgr* log = GetLogMgr();
    if (!log) return;
    LineBuffer line;
    va_list args;
    va_start(args, format);
    const size_t length = FormatTaggedLine(line, tag, format, args);
    va_end(args);
    if (length < sizeof line) {
        log->Print(1, "%s", line);
        return;
    }
    // Too long for a line: the same format error line as CLogMgr::PrintV writes for a
    // format that begins "[%-30s] ".
    log->Print(1, "XXXXXXXXXX FORMAT ERROR XXXXXXXXXX << %s%s >>", kTagFormat, format);
}

void LogWhole(const std::string& line) {
    if (CLogMgr* log = GetLogMgr()) log->Print(1, "%s", line.c_str());
}
