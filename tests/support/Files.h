// File helpers shared by the test programs, the UI driver and the benchmarks.
#pragma once

#include "framework/Win.h"

#include <string>

namespace testfiles {

// Windows path of a file of the build machine (Wine's Z: drive is the Unix root).
inline std::wstring FromUnixPath(const std::string& path) {
    std::wstring out = L"Z:";
    for (char c : path) out += (c == '/') ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(c));
    return out;
}

inline std::string FromUnixPathA(const std::string& path) {
    std::string out = "Z:" + path;
    for (char& c : out)
        if (c == '/') c = '\\';
    return out;
}

// The whole content of an open file; the handle is closed. Empty when the file could not
// be opened. Others may keep the file open for writing meanwhile (the program's log).
inline std::string ReadHandle(HANDLE h) {
    std::string out;
    if (h == INVALID_HANDLE_VALUE) return out;
    char buf[65536];
    DWORD got = 0;
    while (::ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) out.append(buf, got);
    ::CloseHandle(h);
    return out;
}

inline std::string ReadAll(const std::string& path) {
    return ReadHandle(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, 0, nullptr));
}

inline std::string ReadAll(const std::wstring& path) {
    return ReadHandle(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, 0, nullptr));
}

// Writes `bytes` as the whole file (CREATE_ALWAYS) or appends them (OPEN_ALWAYS).
inline bool WriteAll(const std::string& path, const std::string& bytes, DWORD disposition = CREATE_ALWAYS) {
    HANDLE h = ::CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, disposition,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
              written == bytes.size();
    ::CloseHandle(h);
    return ok;
}

// Removes `folder` with everything in it (read-only marks cleared first).
inline void RemoveTree(const std::string& folder) {
    WIN32_FIND_DATAA fd;
    HANDLE h = ::FindFirstFileA((folder + "\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::string name = fd.cFileName;
            if (name == "." || name == "..") continue;
            std::string path = folder + "\\" + name;
            ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(path);
            else
                ::DeleteFileA(path.c_str());
        } while (::FindNextFileA(h, &fd));
        ::FindClose(h);
    }
    ::RemoveDirectoryA(folder.c_str());
}

}  // namespace testfiles
