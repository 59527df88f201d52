// Stands in for icacls.exe in the test prefix's system folder while a package test runs
// (Wine's own icacls changes nothing and accepts anything). Each call appends two lines to
// the file that VRN_ICACLS_RECORD names: its whole command line, and what the folder of
// its first argument held at that moment. It ends with the exit code in VRN_ICACLS_EXIT.
#include <windows.h>
#include <shellapi.h>

#include <cstdlib>
#include <string>

namespace {

std::string Utf8(const std::wstring& s) {
    int n = ::WideCharToMultiByte(CP_UTF8, 0, s.c_str(), static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr);
    std::string out(n, '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, s.c_str(), static_cast<int>(s.size()), &out[0], n, nullptr, nullptr);
    return out;
}

std::wstring Env(const wchar_t* name) {
    wchar_t buf[1024] = L"";
    DWORD n = ::GetEnvironmentVariableW(name, buf, 1024);
    return n > 0 && n < 1024 ? buf : L"";
}

// Every entry below `folder`, relative, each followed by ';'.
std::wstring Contents(const std::wstring& folder, const std::wstring& prefix = L"") {
    std::wstring out;
    WIN32_FIND_DATAW fd;
    HANDLE h = ::FindFirstFileW((folder + L"\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return out;
    do {
        std::wstring name = fd.cFileName;
        if (name == L"." || name == L"..") continue;
        out += prefix + name + L";";
        if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            out += Contents(folder + L"\\" + name, prefix + name + L"\\");
    } while (::FindNextFileW(h, &fd));
    ::FindClose(h);
    return out;
}

}  // namespace

int wmain() {
    std::wstring record = Env(L"VRN_ICACLS_RECORD");
    int argc = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    std::wstring folder = argc > 1 ? argv[1] : L"";
    std::string lines = "command: " + Utf8(::GetCommandLineW()) + "\r\n" + "contents: " + Utf8(Contents(folder)) + "\r\n";
    HANDLE f = ::CreateFileW(record.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        ::WriteFile(f, lines.data(), static_cast<DWORD>(lines.size()), &written, nullptr);
        ::CloseHandle(f);
    }
    return _wtoi(Env(L"VRN_ICACLS_EXIT").c_str());
}
