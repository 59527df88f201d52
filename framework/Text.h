// Conversions between the program's ANSI strings and the UTF-16 the window system shows,
// printf-style formatting into std::string, and a path's folder and name.
#pragma once
#include "framework/Win.h"
#include <cstdarg>
#include <string>

namespace fw {

// ANSI (or another code page) to UTF-16; invalid bytes become U+FFFD as the system decides.
std::wstring Widen(const std::string& text, UINT codePage = CP_ACP);
// UTF-16 to ANSI (or another code page); characters without a mapping become the default char.
std::string Narrow(const std::wstring& text, UINT codePage = CP_ACP);

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatV(const char* format, va_list args);

// Copies at most size-1 bytes and always terminates; size 0 writes nothing.
void CopyTruncated(char* dest, size_t size, const char* src);

// A path split at its last backslash into its folder and its name. A drive's top folder
// keeps its backslash ("C:\": "C:" alone is the drive's current folder); a path without
// a backslash has no folder (empty).
struct PathParts {
    std::string folder;
    std::string name;
};
PathParts SplitPath(const std::string& path);

}  // namespace fw
