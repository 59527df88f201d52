// Field splitting of a supported-list entry ("name,flag,...").
#pragma once
#include <string>
#include <vector>

// Leading commas are skipped and a run of commas is one separator; each field loses its
// leading blanks and tabs (trailing ones stay). The first field is always taken, even
// when empty; further fields are taken until the line ends or a field is empty after
// trimming, which is still taken and ends the list.
std::vector<std::string> SplitSupportEntry(const std::string& entry);
