#include "ui/InputRules.h"

#include <cstring>

#include "framework/Text.h"
#include "framework/Win.h"

namespace {

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

bool IsLeadByte(unsigned char c, unsigned codePage) {
    return ::IsDBCSLeadByteEx(codePage == 0 ? CP_ACP : codePage, c) != FALSE;
}

}  // namespace

bool IsSerialNoInRange(int serialNo) { return serialNo >= kMinSerialNo && serialNo <= kMaxSerialNo; }

int SerialNoFromOption(const std::string& value) {
    int n = fw::ReadDecimal(value);
    return IsSerialNoInRange(n) ? n : 0;
}

bool IsUsableMachineTypeName(const std::string& name, unsigned codePage) {
    if (name.empty()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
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
        if (IsControl(c))
            out += fw::Format("\\x%02X", c);
        else
            out += ch;
    }
    return out;
}

int BoundedListCount(int num) { return num > kMaxListEntries ? kMaxListEntries : num; }
