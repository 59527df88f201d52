/*
 * Splits an entry in one left-to-right pass over its commas.
 */
#include "app/SupportList.h"

std::vector<std::string> SplitSupportEntry(const std::string& entry) {
    std::vector<std::string> fields;
    size_t pos = 0;
    const size_t n = entry.size();
    for (;;) {
        while (pos < n && entry[pos] == ',') ++pos;
        // An entry that is empty or all commas gets past this once and yields one empty field.
        if (pos >= n && !fields.empty()) break;  // the line ended
        size_t end = entry.find(',', pos);
        if (end == std::string::npos) end = n;
        size_t start = pos;
        while (start < end && (entry[start] == ' ' || entry[start] == '\t')) ++start;
        fields.push_back(entry.substr(start, end - start));
        pos = end;
        // "a, ,b" gives "a" and "": the blank field ends the list before b.
        if (fields.size() > 1 && fields.back().empty()) break;
        if (pos >= n) break;
    }
    return fields;
}
