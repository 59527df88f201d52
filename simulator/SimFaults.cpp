/*
 * Turns one scripted-fault string into a list of records and looks records up by operation and
 * call number. ParseFaults cuts the string at commas and adds a record only when name, call number
 * and value are all readable. FaultFor returns a pointer into the caller's vector, so it holds
 * only while that vector lives unchanged.
 */
#include "simulator/SimFaults.h"

#include <cstdlib>
#include <cstring>

namespace {

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return std::string();
    size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// A whole unsigned number of `base` (10, or 16 after "0x") that fits in 32 bits.
bool ParseUnsigned(const std::string& s, unsigned long* value) {
    int base = 10;
    std::string digits = s;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits = digits.substr(2);
    }
    // Ten decimal digits cannot overflow 64 bits, so the range test below sees the true number:
    // 4294967295 passes, 4294967296 fails.
    if (digits.empty() || digits.size() > (base == 16 ? 8u : 10u)) return false;
    for (char c : digits)
        if (!(c >= '0' && c <= '9') && !(base == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))))
            return false;
    unsigned long long v = std::strtoull(digits.c_str(), nullptr, base);
    if (v > 0xFFFFFFFFull) return false;
    *value = static_cast<unsigned long>(v);
    return true;
}

}  // namespace

std::vector<SimFault> ParseFaults(FaultKind kind, const std::string& value, const char* const* ops, int count) {
    std::vector<SimFault> faults;
    size_t start = 0;
    for (;;) {
        const size_t comma = value.find(',', start);
        const std::string item = Trim(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        // After the last item this wraps to 0, but the loop returns before using it.
        start = comma + 1;
        const size_t at = item.find('@');
        // With "Open@2:500", at is 4 and colon is 6, so the call text is "2" and the value text
        // "500".
        const size_t colon = item.find(':', at == std::string::npos ? 0 : at);
        if (at != std::string::npos && colon != std::string::npos) {
            const std::string name = Trim(item.substr(0, at));
            unsigned long call = 0, arg = 0;
            int op = -1;
            for (int i = 0; i < count; ++i)
                if (name == ops[i]) op = i;
            const std::string argText = Trim(item.substr(colon + 1));
            bool argOk = kind == FaultKind::Crash ? argText == "av" : ParseUnsigned(argText, &arg);
            // Call 0 is refused because counting starts at 1.
            if (op >= 0 && ParseUnsigned(Trim(item.substr(at + 1, colon - at - 1)), &call) && call > 0 && argOk)
                faults.push_back({kind, op, static_cast<long>(call), arg});
        }
        if (comma == std::string::npos) return faults;
    }
}

const SimFault* FaultFor(const std::vector<SimFault>& faults, int op, long call) {
    for (const SimFault& f : faults)
        if (f.op == op && f.call == call) return &f;
    return nullptr;
}
