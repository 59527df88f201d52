#include "framework/Text.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace fw {

std::wstring Widen(const std::string& text, UINT codePage) {
    if (text.empty()) return std::wstring();
    // The length is passed explicitly, so `n` counts no terminator and zeros inside the text are
    // converted too.
    int n = ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), &out[0], n);
    return out;
}

std::string Narrow(const std::wstring& text, UINT codePage) {
    if (text.empty()) return std::string();
    int n = ::WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        ::WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

std::string FormatV(const char* format, va_list args) {
    va_list copy;
    // Measuring uses up a va_list, so it works on a copy and `args` stays fresh for the second
    // pass.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0) return std::string();
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    if (std::vsnprintf(buf.data(), buf.size(), format, args) != n) return std::string();
    return std::string(buf.data(), static_cast<size_t>(n));
}

// NOLINTNEXTLINE(cert-dcl50-cpp): printf-style on purpose, its callers' formats checked by the format attribute.
std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string s = FormatV(format, args);
    va_end(args);
    return s;
}

void CopyTruncated(char* dest, size_t size, const char* src) {
    if (size == 0) return;
    size_t n = src ? std::strlen(src) : 0;
    // With size 4, "abcdef" is cut to 3 bytes and the terminator: "abc". A null `src` counts as
    // empty.
    if (n > size - 1) n = size - 1;
    if (n) std::memcpy(dest, src, n);
    dest[n] = '\0';
}

PathParts SplitPath(const std::string& path) {
    const size_t slash = path.find_last_of('\\');
    if (slash == std::string::npos) return {std::string(), path};
    const bool driveTop = slash == 2 && path[1] == ':';
    return {path.substr(0, driveTop ? 3 : slash), path.substr(slash + 1)};
}

}  // namespace fw
