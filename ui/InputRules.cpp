/*
 * Turns outside text into bounded numbers, checked names and strings fit for buffers and log
 * lines. The number readers accumulate in a 64-bit value and cap or refuse it at each digit,
 * before it can overflow. The name check and the truncating copy step through double-byte
 * characters with the same lead byte test. Nothing here keeps state, so the functions can be
 * called in any order.
 */
#include "ui/InputRules.h"

#include <cctype>
#include <climits>
#include <cstring>

#include "framework/Text.h"
#include "framework/Win.h"

namespace {

// Bytes from 0x80 up are not control characters here, so double-byte text passes unchanged.
bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

bool IsLeadByte(unsigned char c, unsigned codePage) {
    return ::IsDBCSLeadByteEx(codePage == 0 ? CP_ACP : codePage, c) != FALSE;
}

}  // namespace

int ReadDecimal(const std::string& text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; };
    size_t i = 0;
    while (i < text.size() && blank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    // One above INT_MAX is the magnitude of INT_MIN, so "-2147483648" reads exactly, while
    // "2147483648" is lowered to INT_MAX after the loop.
    const long long limit = static_cast<long long>(INT_MAX) + 1;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > limit) value = limit;
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    return static_cast<int>(value);
}

int ReadOptionNumber(const char* value, size_t limit) { return ReadDecimal(std::string(value).substr(0, limit)); }

int ParseSerialNo(const std::string& text) {
    size_t b = text.find_first_not_of(" \t");
    if (b == std::string::npos) return 0;
    size_t e = text.find_last_not_of(" \t");
    std::string s = text.substr(b, e - b + 1);
    size_t i = 0;
    bool negative = false;
    if (s[0] == '-' || s[0] == '+') {
        negative = s[0] == '-';
        i = 1;
    }
    // A sign alone is not a number.
    if (i == s.size()) return 0;
    long long value = 0;
    for (; i < s.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return 0;
        value = value * 10 + (s[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1) return 0;
    }
    if (negative) value = -value;
    if (value < kMinSerialNo || value > kMaxSerialNo) return 0;
    return static_cast<int>(value);
}

bool IsSerialNoInRange(int serialNo) { return serialNo >= kMinSerialNo && serialNo <= kMaxSerialNo; }

int SerialNoFromOption(const std::string& value) {
    int n = ReadDecimal(value);
    return IsSerialNoInRange(n) ? n : 0;
}

bool IsUsableMachineTypeName(const std::string& name, unsigned codePage) {
    if (name.empty()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        // Must come before the separator test: in code page 932 a trail byte can be 0x5C, the
        // backslash, as in 0x83 0x5C.
        if (IsLeadByte(c, codePage)) {
            // A lead byte without its trail byte is half a character.
            if (i + 1 >= name.size()) return false;
            ++i;
            continue;
        }
        if (IsControl(c) || std::strchr("\\/:*?\"<>|", c)) return false;
    }
    return true;
}

void CopyTruncatedChars(char* dest, size_t size, const char* src, unsigned codePage) {
    if (size == 0) return;
    size_t n = src ? std::strlen(src) : 0;
    if (n > size - 1) {
        // Walk whole characters up to the limit.
        size_t end = 0;
        while (end < size - 1) {
            size_t step = IsLeadByte(static_cast<unsigned char>(src[end]), codePage) ? 2 : 1;
            // With size 4 and two ASCII letters before a double-byte character, end is 2 and 2 + 2
            // exceeds 3, so only the letters are copied.
            if (end + step > size - 1) break;
            end += step;
        }
        n = end;
    }
    if (n) std::memcpy(dest, src, n);
    dest[n] = '\0';
}

std::string LogSafeText(const std::string& text) {
    std::string out;
    for (char ch : text) {
        unsigned char c = static_cast<unsigned char>(ch);
        // CR LF becomes the eight characters \x0D\x0A.
        if (IsControl(c))
            out += fw::Format("\\x%02X", c);
        else
            out += ch;
    }
    return out;
}

// Only the upper end is bounded; zero and negative counts come back unchanged.
int BoundedListCount(int num) { return num > kMaxListEntries ? kMaxListEntries : num; }

std::string ListKey(int index) { return fw::Format("%02d", index); }
