#include "log/EventLog.h"

#include <cstdio>
#include <cstring>

#include "framework/Raii.h"

const char kEventSourceName[] = "K519 EventLog";

WORD EventCategoryFor(int categoryIndex) {
    if (categoryIndex < 0 || categoryIndex >= 4) return 0;
    return static_cast<WORD>(categoryIndex + 1);
}

void FormatEventMessage(char (&buf)[1024], const char* format, va_list args) {
    std::memset(buf, 0, sizeof buf);
    // A text over 1023 characters is cut but still ends in a zero.
    int n = std::vsnprintf(buf, sizeof buf, format, args);
    if (n < 0) buf[0] = '\0';
}

void ReportEventLog(WORD type, int categoryIndex, const char* format, va_list args) {
    WORD category = EventCategoryFor(categoryIndex);
    if (category == 0) return;
    char message[1024];
    FormatEventMessage(message, format, args);
    const fw::EventSource source(::RegisterEventSourceA(nullptr, kEventSourceName));
    if (!source) return;
    const char* strings[1] = {message};
    ::ReportEventA(source, type, category, kEventId, nullptr, 1, 0, strings, nullptr);
}
