/*
 * Reads the fixed version numbers from a file's version resource and turns them into display text.
 * An unreadable version gives an empty text rather than a made-up number.
 */
#include "folders/FileVersion.h"

#include <vector>

#include "framework/SystemDll.h"
#include "framework/Text.h"

std::string FormatVersionText(DWORD ms, DWORD ls) {
    unsigned major = HIWORD(ms), minor = LOWORD(ms), letter = HIWORD(ls), build = LOWORD(ls);
    if (letter == 0) return fw::Format("%u.%03u.%02u", major, minor, build);
    return fw::Format("%u.%03u%c.%02u", major, minor, static_cast<char>(64 + letter), build);
}

bool ReadFileVersion(const char* path, DWORD* fileVersionMS, DWORD* fileVersionLS) {
    DWORD handle = 0;
    DWORD size = fw::GetFileVersionInfoSizeA(path, &handle);
    if (size == 0) return false;
    std::vector<BYTE> info(size);
    // Points into `info` once queried, so the values are copied out before the buffer goes.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT len = 0;
    if (!fw::GetFileVersionInfoA(path, 0, size, info.data()) ||
        !fw::VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &len) || !fixed)
        return false;
    *fileVersionMS = fixed->dwFileVersionMS;
    *fileVersionLS = fixed->dwFileVersionLS;
    return true;
}

std::string GetVersionText(const char* path) {
    char own[MAX_PATH] = {};
    if (!path) {
        ::GetModuleFileNameA(nullptr, own, MAX_PATH - 1);
        path = own;
    }
    DWORD ms = 0, ls = 0;
    if (!ReadFileVersion(path, &ms, &ls)) return std::string();
    return FormatVersionText(ms, ls);
}
