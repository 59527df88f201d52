// The configuration file and the settings tree, read as the program reads them: values
// through the private-profile functions (app/Config.h), lists through the settings page's
// rules (settings/SelectRules.h), the supported list through the entry dialog's lookup.
// Only the file check looks at the file's bytes, for what those functions never report:
// its marks, its code page, and lines they read as nothing.
#include "checker/InstallCheck.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "app/Config.h"
#include "app/SettingsTrust.h"
#include "app/SupportList.h"
#include "creation/CreationRun.h"
#include "creation/Destination.h"
#include "creation/LibraryHost.h"
#include "framework/Exceptions.h"
#include "framework/Raii.h"
#include "framework/Text.h"
#include "log/LogLine.h"
#include "settings/SelectRules.h"
#include "ui/InputRules.h"
#include "ui/RunValues.h"

namespace {

// Without a key the place is the section alone, as in "[SCANNER]"; with one it reads "[SCANNER]
// 03". The default empty string selects the first form.
std::string Where(const char* section, const std::string& key = std::string()) {
    return key.empty() ? fw::Format("[%s]", section) : fw::Format("[%s] %s", section, key.c_str());
}

std::string Quoted(const std::string& text) { return "\"" + LogSafeText(text) + "\""; }

// What a missing or unreadable file means for the engineer: every key reads as missing.
std::string NoFileConsequence() {
    return "the program reads every key as missing: no machine type is supported (a name typed in gets " +
           MessageQuote(MSG_UNSUPPORTED_MACHINE) + "), and the settings page ends the program with " +
           MessageQuote(MSG_UNEXPECTED_ERROR) + ".";
}

// The exception object is built just to be asked for its text and is not thrown, so the report
// quotes the wording the class itself gives.
std::string InvalidArgumentBox() {
    return "the error box \"" + fw::Narrow(fw::InvalidArgException().ErrorText()) + "\"";
}

// The keys of `section` as the profile functions see them.
std::vector<std::string> ProfileKeys(const std::string& iniPath, const char* section) {
    // With a null key name GetPrivateProfileStringA fills the buffer with the section's key names,
    // each ended by a zero and the list by one more. A missing or empty section gives length 0 and
    // so an empty vector.
    std::vector<char> buffer(4096);
    for (;;) {
        DWORD n = ::GetPrivateProfileStringA(section, nullptr, "", buffer.data(), static_cast<DWORD>(buffer.size()),
                                             iniPath.c_str());
        // A list that did not fit comes back cut, its length the buffer's less two.
        if (n + 2 >= buffer.size() && buffer.size() < (1u << 22)) {
            // With 4096 bytes, a return of 4094 means the list was cut, so the call is repeated
            // with 16384. The size grows fourfold up to 4 MB (1 << 22), where whatever came back
            // is accepted, so the loop has an end even for a huge section.
            buffer.resize(buffer.size() * 4);
            continue;
        }
        std::vector<std::string> keys;
        // Steps from name to name: "NUM", "00", "01" lie one after the other, and strlen plus one
        // passes the zero that ends each. The empty name at the end stops the walk.
        for (const char* p = buffer.data(); *p && p < buffer.data() + n; p += std::strlen(p) + 1) keys.push_back(p);
        return keys;
    }
}

// Index of a list entry's key ("00", "01", ... "100"); -1 for any other key.
int EntryIndex(const std::string& key) {
    // The upper length keeps std::stoll within range, as ten digits fit a long long. The digit
    // test before the conversion also means it is never handed text it would throw on.
    if (key.size() < 2 || key.size() > 10) return -1;
    if (key.find_first_not_of("0123456789") != std::string::npos) return -1;
    long long index = std::stoll(key);
    // The key must come out the same when written back from its number: "007" gives 7, whose key
    // is "07", so it is no entry key. The range test comes first because ListKey takes an int.
    if (index > 0x7fffffff || ListKey(static_cast<int>(index)) != key) return -1;
    return static_cast<int>(index);
}

// Keys of a list section that no reading reaches: not an entry key, or at `count` or beyond.
void ReportUnreadKeys(const std::string& iniPath, const char* section, int count, const std::string& why,
                      CheckReport& report) {
    // Goes by the keys the profile functions list, not by the file's lines. NUM is compared
    // without regard to case and passed over, as it is the count and no entry. With a count of 0
    // each entry key of the section is reported.
    for (const std::string& key : ProfileKeys(iniPath, section)) {
        if (::lstrcmpiA(key.c_str(), "NUM") == 0) continue;
        int index = EntryIndex(key);
        if (index < 0)
            report.Warning(Where(section, key), "no entry key (the entries are \"00\", \"01\", ... in index order): "
                                                "never read.");
        else if (index >= count)
            report.Warning(Where(section, key), why + ": never read.");
    }
}

bool IsValidUtf8(const std::string& text) {
    // MB_ERR_INVALID_CHARS makes the conversion fail on a bad sequence instead of replacing it;
    // with no output buffer the call just counts characters. Empty text also gives 0 and so false,
    // but the caller passes lines that hold a byte of 0x80 or more.
    return ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), nullptr,
                                 0) > 0;
}

bool IsAnsiText(const std::string& text) {
    return ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), nullptr,
                                 0) > 0;
}

std::string TrimBlanks(const std::string& text) {
    // A blank here is a space or a tab. Text made up of blanks gives an empty string, which
    // CheckLines relies on to skip such lines.
    size_t b = text.find_first_not_of(" \t");
    if (b == std::string::npos) return std::string();
    size_t e = text.find_last_not_of(" \t");
    return text.substr(b, e - b + 1);
}

std::string Lower(std::string text) {
    // Changes the letters A to Z and nothing else, independent of the locale. The result serves as
    // a map key for comparing names and is not shown in a report.
    std::transform(text.begin(), text.end(), text.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; });
    return text;
}

std::string LinePlace(const std::string& path, int line) { return fw::Format("%s, line %d", path.c_str(), line); }

// The lines of the file that the profile functions read as nothing, or read only once.
void CheckLines(const std::string& path, const std::string& bytes, CheckReport& report) {
    std::vector<std::string> lines;
    // The condition is <= so that the text after the last line break is taken as a line too, even
    // when it is empty. When no break is left, end is the file's size and start moves one past it,
    // which ends the loop.
    for (size_t start = 0; start <= bytes.size();) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        // Takes off the carriage return of a CRLF line end, which would otherwise stay on as part
        // of the line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }

    // The first two hold the number of the first line of their kind, with 0 for none yet, as lines
    // count from 1. The other two count the further lines, so a whole file in the wrong encoding
    // gives one finding per kind and not one per line.
    int utf8Line = 0, foreignLine = 0, utf8More = 0, foreignMore = 0;
    std::string section;
    std::map<std::string, int> sectionLine;
    std::map<std::string, int> keyLine;  // "section\nkey", lower case
    for (size_t i = 0; i < lines.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        const std::string& line = lines[i];
        // This test runs before comments are skipped, so a comment line with such bytes counts as
        // well. The cast is needed because a plain char may be signed, and would then never
        // compare as 0x80 or more.
        if (std::any_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
            // Bytes that read as UTF-8 are taken for UTF-8: text of the ANSI code page rarely is.
            bool utf8 = ::GetACP() != CP_UTF8 && IsValidUtf8(line);
            // The references pick the pair of counters for this kind of line, so the counting
            // below is written once. When the ANSI code page is itself UTF-8, the first kind is
            // ruled out and a bad line counts as foreign.
            int& first = utf8 ? utf8Line : foreignLine;
            int& more = utf8 ? utf8More : foreignMore;
            if (utf8 || !IsAnsiText(line)) {
                if (first)
                    ++more;
                else
                    first = number;
            }
        }
        std::string text = TrimBlanks(line);
        if (text.empty() || text[0] == ';') continue;
        if (text[0] == '[') {
            size_t close = text.find(']');
            if (close == std::string::npos) {
                report.Warning(LinePlace(path, number), Quoted(text) + " is no section line (no \"]\"): the keys below it "
                                                                     "belong to the section before.");
                // The section stays as it was, so the keys below are checked against the section
                // before. If there was none, they are reported as standing before the first
                // section.
                continue;
            }
            // The name runs to the first "]": for "[SCANNER]" that is position 8, so seven
            // characters from position 1 are taken. Text after the bracket is ignored.
            section = text.substr(1, close - 1);
            // emplace leaves an existing entry alone, so a third beginning of the section is also
            // reported against the line of the first.
            auto seen = sectionLine.emplace(Lower(section), number);
            if (!seen.second)
                report.Warning(LinePlace(path, number),
                               fw::Format("section [%s] begins a second time (first on line %d): keep its keys in one "
                                          "section.",
                                          LogSafeText(section).c_str(), seen.first->second));
            continue;
        }
        size_t eq = text.find('=');
        if (eq == std::string::npos) {
            report.Warning(LinePlace(path, number), Quoted(text) + " is not key=value: the program reads nothing from it.");
            continue;
        }
        // Any section line read so far has left an entry in the map, so an empty map means that
        // none has come yet.
        if (sectionLine.empty()) {
            report.Warning(LinePlace(path, number), Quoted(text) + " stands before the first section: never read.");
            continue;
        }
        std::string key = TrimBlanks(text.substr(0, eq));
        // The line break between the two names cannot occur in either, as the text was split at
        // line breaks, so two different pairs never share a map key. Keys are remembered across
        // the whole file: one repeated in a second block of the same section is found too.
        auto seen = keyLine.emplace(Lower(section) + "\n" + Lower(key), number);
        if (!seen.second) {
            // The value in force is asked of the profile function itself and not worked out from
            // the lines, so the message tells what is really read. A value longer than 255 bytes
            // is cut in the message.
            char value[256] = {};
            ::GetPrivateProfileStringA(section.c_str(), key.c_str(), "", value, sizeof value, path.c_str());
            report.Warning(LinePlace(path, number),
                           fw::Format("[%s] %s is given a second time (first on line %d): the program reads \"%s\".",
                                      LogSafeText(section).c_str(), LogSafeText(key).c_str(), seen.first->second,
                                      LogSafeText(value).c_str()));
        }
    }
    // The findings on encoding come after those on single lines and name the first line of their
    // kind. The text made by the inner Format lives until the whole statement ends, so its c_str()
    // can be handed to the outer one.
    if (utf8Line)
        report.Warning(LinePlace(path, utf8Line),
                       fw::Format("UTF-8 text%s: the program reads the file in the ANSI code page %u, where these bytes "
                                  "are other characters; save the file in that code page.",
                                  utf8More ? fw::Format(" (and %d more lines)", utf8More).c_str() : "", ::GetACP()));
    if (foreignLine)
        report.Warning(LinePlace(path, foreignLine),
                       fw::Format("bytes that are no text of the ANSI code page %u%s: the program reads them as other "
                                  "characters; save the file in that code page.",
                                  ::GetACP(), foreignMore ? fw::Format(" (and %d more lines)", foreignMore).c_str() : ""));
}

// The entries of a list section as the settings page reads them, with the key of each item.
struct ReadList {
    // The NUM value, where -1 stands for a missing one; the two members below are then empty.
    int num = -1;
    ListEntries entries;
    // Runs parallel to entries.items: itemKeys[i] is the key that items[i] was read from. Position
    // and key differ once an empty entry has been left out.
    std::vector<std::string> itemKeys;
};

ReadList ReadSection(IConfig& config, const ListSection& list, bool skipSecond) {
    ReadList out;
    // ReadListEntries decides which keys are asked for and in what order. The callback does the
    // reading and notes the key of each text that is not empty, which keeps itemKeys in step with
    // the items.
    out.num = config.GetIniInt(list.section, "NUM");
    if (out.num == -1) return out;
    out.entries = ReadListEntries(out.num, skipSecond, [&](const std::string& key) {
        std::string text = config.GetIniString(list.section, key.c_str());
        if (!text.empty()) out.itemKeys.push_back(key);
        return text;
    });
    return out;
}

std::string Join(const std::vector<std::string>& items) {
    std::string out;
    // The separator goes in front of an item once the output holds something, so there is none at
    // either end. An empty list gives an empty string.
    for (const std::string& item : items) out += (out.empty() ? "" : ", ") + LogSafeText(item);
    return out;
}

}  // namespace

bool CheckConfigFile(const std::string& folder, const Checker& who, CheckReport& report) {
    char path[MAX_PATH];
    // A result of 0 means the path did not fit the buffer. From here on, false tells the caller
    // that the settings cannot be read, while true lets the other checks go on even if warnings
    // were given.
    if (BuildIniPath(folder, path, sizeof path) == 0) {
        report.Error(folder + "\\" + kConfigFileName, "the path is too long: " + NoFileConsequence());
        return false;
    }
    DWORD attributes = ::GetFileAttributesA(path);
    // This value has all bits set, the folder bit among them, so it must be ruled out before that
    // bit is tested. In the other order a missing file would be reported as a folder.
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        report.Error(path, "missing: " + NoFileConsequence());
        return false;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        report.Error(path, "is a folder, not a file: " + NoFileConsequence());
        return false;
    }
    // Sharing for reading, writing and deleting lets the open succeed beside another program that
    // has the file open for writing, and does not hold that program up.
    fw::Handle file(::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        DWORD error = ::GetLastError();
        // A refusal to an account that is not elevated says something about this run and not about
        // the installation, so it is a warning. The same refusal to an elevated run is an error.
        if (error == ERROR_ACCESS_DENIED && !who.elevated) {
            report.Warning(path, "this account may not read it (LastError=5): run VRNCheck.exe as an administrator "
                                 "to check it.");
        } else {
            report.Error(path, fw::Format("cannot be read (LastError=%lu): ", static_cast<unsigned long>(error)) +
                                   NoFileConsequence());
        }
        // Going on would make the later checks report each setting as missing, though the one
        // cause is already told.
        return false;
    }
    std::string bytes;
    char chunk[4096];
    DWORD n = 0;
    while (::ReadFile(file, chunk, sizeof chunk, &n, nullptr) && n > 0) bytes.append(chunk, n);

    // FF FE and FE FF are the marks of the two byte orders of UTF-16. The function returns before
    // CheckLines, whose search for single-byte characters does not fit two-byte text, and returns
    // true so that the settings are still checked.
    if (bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF'))) {
        report.Warning(path, "UTF-16 text: the program works in the ANSI code page, so names outside it come out "
                             "as other characters; save the file in the ANSI code page (Shift-JIS on a Japanese "
                             "Windows).");
        return true;
    }
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        report.Warning(path, "begins with a UTF-8 byte-order mark: Windows reads the mark as part of the first line, "
                             "so a section on that line is no section there and its keys read as missing; save the "
                             "file without the mark, in the ANSI code page.");
        // The mark is taken out of the copy in memory only. Otherwise CheckLines would see a first
        // line that does not start with "[" and would count it as UTF-8 text, giving further
        // findings for the one cause just reported.
        bytes.erase(0, 3);
    }
    CheckLines(path, bytes, report);
    report.Ok(path, "present and readable.");
    return true;
}

// Returns the names that run in mode 2, in list order and each once, and reports on each entry
// along the way. A missing or non-positive NUM gives an empty result.
std::vector<std::string> CheckSupportList(IConfig& config, const std::string& iniPath, CheckReport& report) {
    const char* section = "SUPPORT_PRT";
    std::vector<std::string> mode2;
    const std::string noneSupported =
        "no machine type is supported: every name typed in gets " + MessageQuote(MSG_UNSUPPORTED_MACHINE) + ".";
    const int num = config.GetIniInt(section, "NUM");
    if (num == -1) {
        report.Error(Where(section, "NUM"), "missing: " + noneSupported);
        return mode2;
    }
    if (num <= 0) {
        report.Error(Where(section, "NUM"), fw::Format("NUM=%d: ", num) + noneSupported);
        // With a count of 0 the entries still in the file are reported one by one as beyond NUM,
        // which shows that the list is there and just the number is wrong.
        ReportUnreadKeys(iniPath, section, 0, fw::Format("beyond NUM=%d", num), report);
        return mode2;
    }

    // The entries as the lookup walks them: up to NUM, or to the first with fewer than two
    // fields, where every lookup that has not found its name yet fails.
    std::set<std::string> present;
    // GetIniString gives an empty text for a key that is missing and for one without a value. The
    // set of keys really present tells the two apart, so that the error can say "missing" or
    // "empty".
    for (const std::string& key : ProfileKeys(iniPath, section)) present.insert(key);
    std::map<std::string, std::string> firstKeyOf;
    // The index of the entry that ends the lookup, or -1 when the walk reaches NUM.
    int broken = -1;
    for (int i = 0; i < num; ++i) {
        const std::string key = ListKey(i);
        const std::string value = config.GetIniString(section, key.c_str());
        std::vector<std::string> fields = SplitSupportEntry(value);
        if (fields.size() < 2) {
            broken = i;
            const std::string stops = "the lookup of every name not listed before it ends here: the machine type "
                                      "entry shows " +
                                      InvalidArgumentBox() + " and stays open.";
            if (!present.count(key))
                report.Error(Where(section, key), fw::Format("missing below NUM=%d: ", num) + stops);
            else if (value.empty())
                report.Error(Where(section, key), "empty: " + stops);
            else
                report.Error(Where(section, key), Quoted(value) + " has no flag (no second field): " + stops);
            // Entries behind this one are not judged by the normal rules, since the lookup does
            // not get to them. They are taken up after the loop with a finding of their own.
            break;
        }
        const std::string& name = fields[0];
        if (!IsUsableMachineTypeName(name)) {
            report.Error(Where(section, key), Quoted(name) + " cannot name a file (it is empty or holds \\ / : * ? \" "
                                                             "< > | or a control character): typed in, it gets " +
                                                  MessageQuote(MSG_UNSUPPORTED_MACHINE) + ".");
            // The name is not entered in firstKeyOf, so a second entry with the same unusable name
            // gets this same error and not the one about duplicates.
            continue;
        }
        // The entry dialog's own lookup says which entry a typed name meets.
        RunMode mode = MODE_NOT_SUPPORTED;
        std::string found;
        // An exception from the lookup counts as not supported and goes no further, so one bad
        // entry cannot end the whole check.
        try {
            FindSupportPrtIn(config, name.c_str(), &mode, &found);
        } catch (const fw::Exception&) {
            mode = MODE_NOT_SUPPORTED;
        }
        // The map keeps the key of the first entry with this name. For a later one the lookup
        // above has met the first again, so the mode in the warning is that of the entry that
        // counts.
        auto first = firstKeyOf.emplace(name, key);
        if (!first.second) {
            report.Warning(Where(section, key), Quoted(name) + " is listed in entry " + first.first->second +
                                                    " already: the lookup stops there (mode " + std::to_string(mode) +
                                                    "), this entry is never used.");
            continue;
        }
        // Reached just for the first entry of a name, which is why the result holds no duplicates.
        if (mode == MODE_2) mode2.push_back(name);
        const std::string modeText = mode == MODE_2 ? "mode 2 (log and temporary folders on drive D:)" : "mode 0";
        // The mode shown comes from the lookup and not from this field, so for a flag such as "2"
        // the warning tells what the program does with it.
        if (fields[1] != "0" && fields[1] != "1")
            report.Warning(Where(section, key), "the flag " + Quoted(fields[1]) + " is not \"1\": " + Quoted(name) +
                                                    " runs in " + modeText + ".");
        else
            report.Ok(Where(section, key), Quoted(name) + ", " + modeText + ".");
    }
    // Works from the keys in the file and not by counting up to NUM: with NUM=1000, keys "00" to
    // "05" and a break at 2, it handles 3, 4 and 5 instead of 997 indexes. The set of int gives
    // them in number order, where text order would put "100" before "11".
    if (broken >= 0) {
        // The later entries of the file (NUM may be far larger than the list).
        std::set<int> later;
        for (const std::string& key : present)
            if (EntryIndex(key) > broken && EntryIndex(key) < num) later.insert(EntryIndex(key));
        for (int i : later) {
            const std::string key = ListKey(i);
            std::vector<std::string> fields = SplitSupportEntry(config.GetIniString(section, key.c_str()));
            report.Warning(Where(section, key), Quoted(fields[0]) + " is never reached: the lookup ends at entry " +
                                                    ListKey(broken) + "; typed in, it gets " + InvalidArgumentBox() +
                                                    ".");
        }
    }
    // Runs after a broken lookup too. Keys below NUM were dealt with above, so this adds those at
    // NUM or beyond and those that are no entry keys, and no entry is reported twice.
    ReportUnreadKeys(iniPath, section, num, fw::Format("beyond NUM=%d", num), report);
    return mode2;
}

void CheckListSections(IConfig& config, const std::string& iniPath, CheckReport& report) {
    struct Check {
        const ListSection& list;
        bool skipSecond;
        const char* when;
    } checks[] = {
        {kScannerSection, false, ""},
        {kWidthSection, false, ""},
        // A direct start reads only the entry of its print mode.
        {kPrtModeSection, true, " when the machine type is typed in"},
    };
    // Keeps what was read under each section's name, for the checks after the loop that need two
    // lists at once.
    std::map<std::string, ReadList> read;
    for (const Check& c : checks) {
        const char* section = c.list.section;
        ReadList list = ReadSection(config, c.list, c.skipSecond);
        read[section] = list;
        if (list.num == -1) {
            report.Error(Where(section, "NUM"), std::string("missing: the settings page shows ") +
                                                    MessageQuote(MSG_UNEXPECTED_ERROR) + " and the program ends" +
                                                    c.when + "." +
                                                    LogQuote(TaggedLine(kSelectSetupTag, "%s", c.list.numMissing)));
            // The stored list has no items, so the checks after the loop find nothing to do for
            // this section and add no second error.
            continue;
        }
        if (list.num > kMaxListEntries)
            report.Warning(Where(section, "NUM"),
                           fw::Format("NUM=%d: only the first %d entries are read.", list.num, kMaxListEntries) +
                               LogQuote(TaggedLine(kSelectSetupTag, kTooManyEntriesFormat, section, kMaxListEntries,
                                                   list.num)));
        // Empty entries, a run of neighbouring keys as one finding.
        const std::vector<std::string>& empty = list.entries.emptyKeys;
        // Joins neighbours into one finding: the empty keys 03, 04, 05 and 08 give "03..05" and
        // "08". The log line quoted is that of the first key in the run, and i then moves past the
        // last one.
        for (size_t i = 0; i < empty.size();) {
            size_t j = i;
            while (j + 1 < empty.size() && EntryIndex(empty[j + 1]) == EntryIndex(empty[j]) + 1) ++j;
            std::string keys = i == j ? empty[i] : empty[i] + ".." + empty[j];
            report.Warning(Where(section, keys),
                           std::string(i == j ? "missing or empty" : "missing or empty (one log line each)") +
                               ": left out of the list, and the entries after it move up." +
                               LogQuote(TaggedLine(kSelectSetupTag, c.list.entryEmpty, empty[i].c_str())));
            i = j + 1;
        }
        if (list.entries.items.empty())
            report.Error(Where(section), std::string("no entry to offer") + c.when + ": Next refuses with " +
                                             MessageQuote(SelectionKind(MODE_NORMAL)) + ".");
        else
            report.Ok(Where(section), "offers " + Join(list.entries.items) + ".");
        // The count is the bounded one, so with a NUM above the limit the keys past the limit are
        // reported as unread. The reason given changes along with it, from NUM to the limit.
        ReportUnreadKeys(iniPath, section, BoundedListCount(list.num),
                         list.num > kMaxListEntries ? fw::Format("beyond the first %d entries", kMaxListEntries)
                                                    : fw::Format("beyond NUM=%d", list.num),
                         report);
    }

    // Next's refusals of a chosen entry.
    const ReadList& scanners = read["SCANNER"];
    // References into a std::map stay valid when entries are added, so these two can be held while
    // the map is asked for another section further down.
    const ReadList& widths = read["WIDTH"];
    const std::string refused = "choosing it, Next refuses with " + MessageQuote(SelectionKind(MODE_NORMAL)) + ".";
    for (const ReadList* list : {&scanners, &widths}) {
        const bool isScanner = list == &scanners;
        const std::vector<std::string>& other = (isScanner ? widths : scanners).entries.items;
        // The log line names a scanner and a width together, but just one of them is at fault
        // here. The first item of the other list fills the second place, or an empty text if that
        // list has none.
        const std::string otherItem = other.empty() ? std::string() : other[0];
        for (size_t i = 0; i < list->entries.items.size(); ++i) {
            const std::string& item = list->entries.items[i];
            if (IsSettingsFolderName(item)) continue;
            const std::string& scanner = isScanner ? item : otherItem;
            const std::string& width = isScanner ? otherItem : item;
            report.Error(Where(isScanner ? "SCANNER" : "WIDTH", list->itemKeys[i]),
                         Quoted(item) + " names no single folder below the print mode's (\\ / : or ..): " + refused +
                             LogQuote(TaggedLine(kSelectNextTag, kNotFolderNameFormat, LogSafeText(scanner).c_str(),
                                                 LogSafeText(width).c_str())));
        }
    }
    const ReadList& prtModes = read["PRT_MODE"];
    for (size_t i = 0; i < prtModes.entries.items.size(); ++i) {
        const std::string& item = prtModes.entries.items[i];
        // A negative result means the text names no print mode. The test is the same function that
        // CheckSettingsTree uses to choose its folders, so an entry refused here is not looked for
        // there.
        if (PrtKeyFromText(item) >= 0) continue;
        report.Error(Where("PRT_MODE", prtModes.itemKeys[i]),
                     Quoted(item) + " does not end in 1, 2 or 3: " + refused +
                         LogQuote(TaggedLine(kSelectNextTag, kPrtModeNotChosenFormat, item.c_str())));
    }
    // A start with /PRT= shows the entry of its index and uses that index's print mode.
    for (int index = PRT_KEY_T1; index < PRT_KEY_COUNT; ++index) {
        std::string text = config.GetIniString("PRT_MODE", ListKey(index).c_str());
        int named = PrtKeyFromText(text);
        // Compares the print mode in the text with the entry's position, both counted from 0. Text
        // ending in 3 at key "01" has named 2 and index 1: the warning says it names print mode 3,
        // but is shown for print mode 2 by /PRT=1.
        if (text.empty() || named < 0 || named == index) continue;
        report.Warning(Where("PRT_MODE", ListKey(index)),
                       fw::Format("%s names print mode %d, but a start with /PRT=%d shows it for print mode %d (its "
                                  "settings folder and the chart's ID check).",
                                  Quoted(text).c_str(), named + 1, index, index + 1));
    }
}

void CheckMakeType(IConfig& config, CheckReport& report) {
    static const char* const kRuns[] = {
        "ID recognition and check, linear scale, pattern scan and table",
        "linear scale, pattern scan and table (no ID check)",
        "linear scale only (no table)",
        "ID recognition only (no table)",
        "pattern scan and table only (no ID check)",
    };
    const int value = config.GetIniInt("BANDCORRECT", "MAKETYPE");
    // The raw value is kept beside the effective one because -1, a missing key, is taken as 0: the
    // final message must say "missing" and not MAKETYPE=0.
    const MakeType makeType = EffectiveMakeType(value);
    const std::string where = Where("BANDCORRECT", "MAKETYPE");
    // This test also guards the table: past it makeType is 0 to 4, and kRuns has five texts in
    // that order. A new run needs its text here, or the index would leave the array.
    if (FirstPhaseFor(makeType) == FUNC_SCAN_NONE) {
        report.Error(where, fw::Format("MAKETYPE=%d names no run (0 to 4): Create shows ", makeType) +
                                MessageQuote(MSG_UNEXPECTED_ERROR) + " and scans nothing." +
                                LogQuote(InvalidMakeTypeLine(makeType)));
        return;
    }
    report.Ok(where, std::string(value == -1 ? "missing, taken as 0" : fw::Format("MAKETYPE=%d", makeType)) + ": " +
                         kRuns[makeType] + ".");
}

void CheckDataPath(IConfig& config, CheckReport& report) {
    const std::string path = config.GetIniString("DATA_PATH", "PATH");
    const std::string where = Where("DATA_PATH", "PATH");
    if (path.empty()) {
        // A missing path is a normal setting and not a fault, so it is reported as in order and no
        // folder is looked up.
        report.Ok(where, "not set: the destination folder starts at the program folder.");
        return;
    }
    // The folder the creation page presets, as it derives it (below level 3).
    std::string folder = ChooseDestFolder(0, MODE_NORMAL, path, [](char) { return std::string(); },
                                          [] { return std::string(); });
    DWORD attributes = ::GetFileAttributesA(folder.c_str());
    // The folder's absence is a warning, since the page presets the name regardless. A file of
    // that name gets the same finding, as it lacks the folder bit.
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        report.Warning(where, "the folder " + Quoted(folder) +
                                  " does not exist: the creation page still presets it as the destination folder.");
    else
        report.Ok(where, "the creation page presets the destination folder " + Quoted(folder) + ".");
}

namespace {

// Where each MODE runs the library.
const char* HostModeMeaning(HostMode mode) {
    // Auto leaves the switch for the text at the end, which also serves a value without a case of
    // its own, so no path ends without a return.
    switch (mode) {
    case HostMode::Always:
        return "PVLX.dll runs in a library host of its own (VRNHost64.exe for a 64-bit library, VRNHost32.exe for a "
               "32-bit one), whatever its kind";
    case HostMode::Never:
        return "PVLX.dll runs in the program's process, as without a library host: a library of the other 32/64-bit "
               "kind cannot be used";
    case HostMode::Auto: break;
    }
    return "PVLX.dll runs in the program's process, and in a library host of its own (VRNHost64.exe, VRNHost32.exe) "
           "only when it is of the other 32/64-bit kind than VRNCreator.exe";
}

}  // namespace

void CheckLibraryHostSettings(IConfig& config, CheckReport& report) {
    // Both values are fetched as text and not as a number or a mode, so that a refused one can be
    // shown as it stands in the file.
    const std::string mode = config.GetIniString(kLibraryHostSection, kHostModeKey);
    const std::string timeout = config.GetIniString(kLibraryHostSection, kHostTimeoutKey);
    // Each key read alone, so that a refused value is told at its own key.
    const HostSettings modeTaken = ReadHostSettings(mode, std::string());
    const HostSettings timeoutTaken = ReadHostSettings(std::string(), timeout);
    const std::string as = HostModeMeaning(modeTaken.mode);
    // The program logs a refused value at each load of the library, first when the creation
    // page opens.
    auto refusal = [](const HostSettings& taken) {
        // front() needs a refused entry to be there, so this is called solely in the branches that
        // have just found the list not empty.
        return " The program logs it at each load of the library." +
               LogQuote(RefusedSettingLine(kCreatorSetupTag, taken.refused.front()));
    };
    std::string where = Where(kLibraryHostSection, kHostModeKey);
    if (!modeTaken.refused.empty())
        report.Warning(where, fw::Format("MODE=%s is not AUTO, ALWAYS or NEVER: the program takes AUTO: ",
                                         LogSafeText(mode).c_str()) +
                                  as + "." + refusal(modeTaken));
    else
        report.Ok(where, (mode.empty() ? std::string("missing, taken as AUTO")
                                       : fw::Format("MODE=%s", HostModeName(modeTaken.mode))) +
                             ": " + as + ".");

    where = Where(kLibraryHostSection, kHostTimeoutKey);
    // Uses the timeout as taken: when the value in the file was refused, the sentence shows the
    // number the program works with. With MODE=NEVER the note at its end says that the limit has
    // no effect.
    const std::string limit =
        fw::Format("a call of the library in its own process may take %d seconds; then its host is ended and the "
                   "phase fails with error code %d",
                   timeoutTaken.timeoutSeconds, kNoAnswerCode) +
        (modeTaken.mode == HostMode::Never ? std::string(" (not used: MODE=NEVER starts no host)") : std::string());
    if (!timeoutTaken.refused.empty())
        report.Warning(where, fw::Format("TIMEOUT=%s is not %d to %d whole seconds: the program takes %d: ",
                                         LogSafeText(timeout).c_str(), kMinHostTimeout, kMaxHostTimeout,
                                         kDefaultHostTimeout) +
                                  limit + "." + refusal(timeoutTaken));
    else
        report.Ok(where, (timeout.empty() ? fw::Format("missing, taken as %d", kDefaultHostTimeout)
                                          : fw::Format("TIMEOUT=%d", timeoutTaken.timeoutSeconds)) +
                             ": " + limit + ".");
}

namespace {

// The settings page's file system for Next, with nothing copied: each file is opened for
// reading as the copy reads it, and a folder in the way of its copy is found by name.
// Nothing is made, written, changed or deleted.
class TrialFiles : public ISettingsFiles {
public:
    bool List(const std::string& pattern, std::vector<std::string>* names) override {
        return SystemSettingsFiles().List(pattern, names);
    }
    std::string Redirection(const std::string& root, const std::string& folder) override {
        return SystemSettingsFiles().Redirection(root, folder);
    }
    DWORD Attributes(const std::string& path, DWORD* error) override {
        DWORD attributes = SystemSettingsFiles().Attributes(path, error);
        // A failure is passed to Note before it goes back to the caller, so that CheckSettingsTree
        // can later tell a lack of rights from a real fault in the tree.
        if (attributes == INVALID_FILE_ATTRIBUTES) Note(*error);
        return attributes;
    }
    // Stands in for the copy: true means that the source could be opened and no folder blocks the
    // destination. On failure *error is set as a real copy would set it, and *cleared tells
    // whether something of that name is already there.
    bool Copy(const std::string& source, const std::string& destination, DWORD* error, BOOL* cleared) override {
        DWORD existing = ::GetFileAttributesA(destination.c_str());
        *cleared = existing != INVALID_FILE_ATTRIBUTES;
        // A folder of that name in the program folder cannot be copied over.
        if (existing != INVALID_FILE_ATTRIBUTES && (existing & FILE_ATTRIBUTE_DIRECTORY)) {
            *error = ERROR_ACCESS_DENIED;
            // This refusal is not passed to Note: the folder in the way stops the program under
            // every account, so it must not count as something that this account may not read.
            return false;
        }
        // The copy's own open of its source: a subfolder or a file held by another
        // program fails here as it fails there.
        fw::Handle file(::CreateFileA(source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
        if (!file) {
            *error = ::GetLastError();
            // A source held by another program fails with a different code, which Note ignores, so
            // it stays a true refusal.
            Note(*error);
            return false;
        }
        // Takes the part behind the last backslash, "a.ini" from "C:\App\a.ini". A destination
        // without a backslash is used whole.
        const char* name = std::strrchr(destination.c_str(), '\\');
        const std::string fileName = name ? name + 1 : destination;
        copied.push_back(fileName);
        if (existing != INVALID_FILE_ATTRIBUTES) replaced.push_back(fileName);
        return true;
    }
    // The judge of `trust`, noting what this account may not read.
    SettingsTrust Noting(const SettingsTrust& trust) {
        // The returned function holds its own copy of the judge but a bare pointer to this object,
        // so it must not be used after the object is gone.
        return [this, trust](const std::string& path, bool isFile) {
            std::string rule = trust(path, isFile);
            // The judge answers in words, so a refusal for want of rights is recognised by its
            // exact text, "LastError=5". If the judge's wording changes, this comparison must
            // change with it, or denied stays false. The answer is passed on unchanged.
            if (rule == fw::Format("LastError=%lu", static_cast<unsigned long>(ERROR_ACCESS_DENIED)))
                Note(ERROR_ACCESS_DENIED);
            return rule;
        };
    }

    // Filled by Copy in the order of the calls, names without folders; replaced is the part of
    // them that already exist in the program folder.
    std::vector<std::string> copied;
    std::vector<std::string> replaced;  // of the program folder
    bool denied = false;                // something could not be read for want of rights

private:
    // Once set, the flag stays set: a later failure of another kind does not clear it.
    void Note(DWORD error) { denied = denied || error == ERROR_ACCESS_DENIED; }
};

}  // namespace

// Tries each combination of print mode, scanner and width that can be chosen, by running the
// settings page's own copy function against TrialFiles. What it reports therefore follows the same
// steps and rules as Next, while no file is changed.
void CheckSettingsTree(const std::string& folder, IConfig& config, const Checker& who, const SecurityReader& read,
                       CheckReport& report) {
    ReadList scanners = ReadSection(config, kScannerSection, false);
    ReadList widths = ReadSection(config, kWidthSection, false);
    ReadList prtModes = ReadSection(config, kPrtModeSection, true);
    const SettingsTrust trust = SettingsTrustOf(who.runningUser, read);

    // The print modes the page offers when the machine type is typed in, and those only a
    // start with /PRT= reaches (an entry of its index is listed).
    std::set<int> offered, direct;
    // The set removes duplicates, so two entries that name the same print mode lead to one pass
    // through its folders.
    for (const std::string& item : prtModes.entries.items)
        if (PrtKeyFromText(item) >= 0) offered.insert(PrtKeyFromText(item));
    // A mode already offered is left out, so the two sets do not overlap and a mode in direct is
    // reached by a direct start alone.
    for (int index = PRT_KEY_T1; index < PRT_KEY_COUNT; ++index)
        if (!offered.count(index) && !config.GetIniString("PRT_MODE", ListKey(index).c_str()).empty())
            direct.insert(index);

    for (int key = PRT_KEY_T1; key < PRT_KEY_COUNT; ++key) {
        if (!offered.count(key) && !direct.count(key)) continue;
        RunValues values;
        // PrtKeyName takes a RunValues and not a key, so an otherwise default one is made to carry
        // the key. The name it gives is the print mode's folder below Settings.
        values.m_nPrtKey = static_cast<PrtKey>(key);
        const std::string prt = PrtKeyName(values);
        for (const std::string& scanner : scanners.entries.items) {
            // Such names were already reported by CheckListSections, and joining one into a path
            // could lead out of the Settings folder.
            if (!IsSettingsFolderName(scanner)) continue;
            for (const std::string& width : widths.entries.items) {
                if (!IsSettingsFolderName(width)) continue;
                const std::string where = folder + "\\Settings\\" + prt + "\\" + scanner + "\\" + width;
                // Made anew for each combination, because the lists of files and the denied flag
                // add up over its life. A shared one would blame a folder for the refusal met in
                // another.
                TrialFiles files;
                SettingsCopy copy = CopySettingsFor(folder, prt, scanner, width, files, files.Noting(trust));
                if (copy.ok) {
                    if (files.copied.empty()) {
                        report.Ok(where, "Next copies nothing (the folder is empty).");
                        continue;
                    }
                    std::string what = "Next copies " + Join(files.copied);
                    if (!files.replaced.empty()) what += "; it replaces the program folder's " + Join(files.replaced);
                    report.Ok(where, what + ".");
                    continue;
                }
                // Tested before the refusal is reported: when this account could not read
                // something, the failure does not show what the program would meet under other
                // rights. An elevated run has no such excuse and goes on to the finding below.
                if (files.denied && !who.elevated) {
                    report.Warning(where, "this account may not read it: run VRNCheck.exe as an administrator to "
                                          "check it.");
                    continue;
                }
                std::string what = "Next refuses with " + MessageQuote(SelectionKind(MODE_NORMAL)) +
                                   " (in mode 2 " + MessageQuote(SelectionKind(MODE_2)) + ")";
                // A refusal for an offered mode stops the normal way through the page and is an
                // error. One that needs a start with /PRT= is a warning that names the switch.
                if (offered.count(key))
                    report.Error(where, what + "." + LogQuote(TaggedLine(kSelectNextTag, "%s", copy.line.c_str())));
                else
                    report.Warning(where, fw::Format("only a start with /PRT=%d reaches it: ", key) + what + "." +
                                              LogQuote(TaggedLine(kSelectNextTag, "%s", copy.line.c_str())));
            }
        }
    }
}

void CheckConfiguration(const std::string& folder, const Checker& who, CheckReport& report,
                        std::vector<std::string>* mode2Names) {
    // Without a readable file the other checks are left out, and *mode2Names keeps whatever the
    // caller had in it.
    if (!CheckConfigFile(folder, who, report)) return;
    char path[MAX_PATH];
    // The result needs no test, as CheckConfigFile has just built the same path from the same
    // folder and would have returned false had it not fitted.
    BuildIniPath(folder, path, sizeof path);
    CIniFile config(folder);
    std::vector<std::string> mode2 = CheckSupportList(config, path, report);
    // The caller may pass null if it has no use for the names. Otherwise the old content is
    // replaced, not added to.
    if (mode2Names) *mode2Names = mode2;
    CheckListSections(config, path, report);
    CheckMakeType(config, report);
    CheckDataPath(config, report);
    CheckLibraryHostSettings(config, report);
    // Comes after the list checks, which give the reasons for the names it passes over without a
    // word.
    CheckSettingsTree(folder, config, who, FileTrustReader().security, report);
}
