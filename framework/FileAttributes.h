// File attributes the program changes before it writes over a file of its own.
#pragma once
#include "framework/Win.h"

namespace fw {

// Clears the read-only and hidden attributes of an existing file, so that it can be
// written over or replaced; the other attributes stay. FALSE, with the system's error
// for GetLastError, when the attributes cannot be read (no such file) or changed.
inline BOOL ClearReadOnlyHidden(const char* path) {
    const DWORD cleared = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;
    DWORD attributes = ::GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return FALSE;
    return ::SetFileAttributesA(path, attributes & ~cleared);
}

}  // namespace fw
