// The event-log report of the log's level-0 lines.
#pragma once
#include <cstdarg>

#include "framework/Win.h"

// Source name of the event-log reports.
extern const char kEventSourceName[];
// Event identifier of every report.
const DWORD kEventId = 100;
// Category of a report for a category index 0 to 3; 0 for any other index (no report).
WORD EventCategoryFor(int categoryIndex);
// Formats an event message into buf (1024 bytes, at most 1023 characters).
void FormatEventMessage(char (&buf)[1024], const char* format, va_list args);
// Reports one event; silent on every failure.
void ReportEventLog(WORD type, int categoryIndex, const char* format, va_list args);
