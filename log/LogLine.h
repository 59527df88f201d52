// The tagged log line: every line the program writes starts with its tag in a column of
// 30 characters, "[" the tag padded with blanks "] " (printf's "[%-30s] "); a longer tag
// is written whole, never cut.
//
// The log's texts, odd spellings included ("interupt", "Scaning", "ErorrCode",
// "Initailize", ...), are read by the service tools: never "correct" one.
#pragma once
#include <string>

// "[<tag padded to 30>] ".
std::string LogTag(const char* tag);
// LogTag(tag) followed by the formatted text, whole, for a caller that hands the line on.
std::string TaggedLine(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Writes TaggedLine(tag, format, ...) at level 1, when the log manager exists. Takes no
// heap memory on its way to the log's outputs, so that it also reports an exhausted heap.
void LogTagged(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Writes a line made by TaggedLine at level 1, when the log manager exists.
void LogWhole(const std::string& line);
