// The settings page's decisions without a window: list entries offered, print mode
// index, language rule, serial number field and the setting files' search pattern.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <utility>

#include "settings/SelectRules.h"

namespace {

ListEntries Read(int num, bool skipSecond, const std::map<std::string, std::string>& ini,
                 std::vector<std::string>* asked = nullptr) {
    return ReadListEntries(num, skipSecond, [&](const std::string& key) {
        if (asked) asked->push_back(key);
        auto it = ini.find(key);
        return it == ini.end() ? std::string() : it->second;
    });
}

}  // namespace

TEST(SettingsLists, EntriesKeepKeyOrderAndEmptyOnesAreReported) {
    std::map<std::string, std::string> ini = {{"00", "ScanB"}, {"01", ""}, {"02", "ScanA"}, {"04", "ScanC"}};
    ListEntries e = Read(5, false, ini);
    EXPECT_EQ(e.items, (std::vector<std::string>{"ScanB", "ScanA", "ScanC"}));
    EXPECT_EQ(e.emptyKeys, (std::vector<std::string>{"01", "03"}));

    EXPECT_TRUE(Read(0, false, ini).items.empty());
    EXPECT_TRUE(Read(-5, false, ini).items.empty());
    // Keys have at least two digits.
    std::vector<std::string> asked;
    Read(12, false, {}, &asked);
    EXPECT_EQ(asked.front(), "00");
    EXPECT_EQ(asked[9], "09");
    EXPECT_EQ(asked.back(), "11");
    EXPECT_EQ(ListKey(100), "100");
}

TEST(SettingsLists, AHugeNumReadsAtMostTheBound) {
    // Below the bound every entry is read; above it only the first kMaxListEntries.
    struct Case { int num; size_t read; } cases[] = {
        {0, 0}, {3, 3}, {100, 100}, {101, 100}, {2147483647, 100},
    };
    for (const auto& c : cases) {
        std::vector<std::string> asked;
        ListEntries e = Read(c.num, false, {}, &asked);
        EXPECT_EQ(asked.size(), c.read) << c.num;
        EXPECT_EQ(e.emptyKeys.size(), c.read) << c.num;  // one report per missing key read
        if (c.read) {
            EXPECT_EQ(asked.back(), ListKey(static_cast<int>(c.read) - 1)) << c.num;
        }
    }
    std::vector<std::string> asked;
    Read(2147483647, true, {}, &asked);
    EXPECT_EQ(asked.size(), 99u);  // "01" skipped, still within the first 100
}

TEST(SettingsLists, PrintModeEntry01IsNeverOfferedNorRead) {
    std::map<std::string, std::string> ini = {{"00", "T1"}, {"01", "T2"}, {"02", "T3"}};
    std::vector<std::string> asked;
    ListEntries e = Read(3, true, ini, &asked);
    EXPECT_EQ(e.items, (std::vector<std::string>{"T1", "T3"}));
    EXPECT_EQ(asked, (std::vector<std::string>{"00", "02"}));
    EXPECT_TRUE(e.emptyKeys.empty());
    // Not even when it would be the only one, nor reported when empty.
    EXPECT_TRUE(Read(2, true, {{"00", ""}, {"01", "T2"}}).items.empty());
    EXPECT_EQ(Read(2, true, {{"00", ""}}).emptyKeys, (std::vector<std::string>{"00"}));
}

TEST(SettingsRules, PrintModeIndexComesFromTheLastCharacter) {
    struct Case { const char* text; int key; } cases[] = {
        {"T1", 0}, {"T2", 1}, {"T3", 2}, {"Mode 3", 2}, {"1", 0}, {"T13", 2},
        {"", -1}, {"T0", -1}, {"T4", -1}, {"T9", -1}, {"T1 ", -1}, {"T", -1}, {"T\xef\xbc\x91", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(PrtKeyFromText(c.text), c.key) << '"' << c.text << '"';
}

TEST(SettingsRules, SelectionKindDependsOnMode2Only) {
    EXPECT_EQ(SelectionKind(2), MSG_UNSUPPORTED_SETTINGS);
    for (int mode : {0, 1, 3, -1}) EXPECT_EQ(SelectionKind(mode), MSG_UNSUPPORTED_SETTINGS_PRT) << mode;
}

TEST(SettingsRules, LanguageRule) {
    const unsigned long ja = 0x411, en = 0x409, jaOtherSublang = 0x0811;
    struct Case { const char* current; bool interactive; unsigned long lcid; const char* lang; bool row; } cases[] = {
        // Direct start with a language: kept when Japanese in any case, else English; no row.
        {"JAPANESE", false, en, "JAPANESE", false},
        {"japanese", false, en, "japanese", false},
        {"ENGLISH", false, ja, "ENGLISH", false},
        {"GERMAN", false, ja, "ENGLISH", false},
        {"JAPANESE ", false, ja, "ENGLISH", false},
        // Direct start without a language, and every interactive start: the locale decides.
        {"", false, ja, "JAPANESE", true},
        {"", false, en, "ENGLISH", true},
        {"", false, jaOtherSublang, "JAPANESE", true},
        {"ENGLISH", true, ja, "JAPANESE", true},
        {"JAPANESE", true, en, "ENGLISH", true},
    };
    for (const auto& c : cases) {
        LangChoice r = DecideLang(c.current, c.interactive, c.lcid);
        EXPECT_EQ(r.lang, c.lang) << c.current << ' ' << c.interactive << ' ' << c.lcid;
        EXPECT_EQ(r.showRow, c.row) << c.current << ' ' << c.interactive << ' ' << c.lcid;
    }
    std::vector<std::string> items = {"ENGLISH", "JAPANESE"};
    EXPECT_EQ(FindLangItem(items, "japanese"), 1);
    EXPECT_EQ(FindLangItem(items, "English"), 0);
    EXPECT_EQ(FindLangItem(items, "GERMAN"), -1);
}

TEST(SettingsRules, SerialNumberField) {
    struct Case { const char* text; int value; } cases[] = {
        {"1234", 1234}, {"00001234", 1234}, {"1", 1}, {"99999999", 99999999}, {" 12 ", 12}, {"+7", 7},
        {"", 0}, {"   ", 0}, {"0", 0}, {"00000000", 0}, {"12a", 0}, {"12ab", 0}, {"a12", 0}, {"-", 0}, {"1 2", 0},
        // Outside 1..99999999 is refused as 0 is: no negative or nine-digit serial number.
        {"-5", 0}, {"-0000005", 0}, {"100000000", 0}, {"2147483647", 0}, {"2147483648", 0},
        {"99999999999", 0}, {"99999999999999999999", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseSerialNo(c.text), c.value) << '"' << c.text << '"';
}

TEST(SettingsRules, SearchPatternBelowTheProgramFolder) {
    SettingsPattern p = BuildSettingsPattern("C:\\Prog", "T3", "Scan A", "A4");
    EXPECT_EQ(p.pattern, "C:\\Prog\\Settings\\T3\\Scan A\\A4\\*.*");
    EXPECT_TRUE(p.complete);
    EXPECT_EQ(BuildSettingsPattern("C:\\", "T1", "S", "W").pattern, "C:\\Settings\\T1\\S\\W\\*.*");

    // The appended part holds at most 127 characters; one more and the pattern is refused.
    std::string scanner(100, 's');
    std::string fits(127 - std::string("Settings\\T1\\\\\\*.*").size() - scanner.size(), 'w');
    SettingsPattern at = BuildSettingsPattern("C:\\P", "T1", scanner, fits);
    EXPECT_TRUE(at.complete);
    EXPECT_EQ(at.pattern.size(), std::string("C:\\P\\").size() + 127);
    SettingsPattern over = BuildSettingsPattern("C:\\P", "T1", scanner, fits + "w");
    EXPECT_FALSE(over.complete);
    EXPECT_NE(over.pattern.substr(over.pattern.size() - 4), "\\*.*");

    // A program folder so deep that the pattern no longer fits a path.
    SettingsPattern deep = BuildSettingsPattern("C:\\" + std::string(240, 'd'), "T1", "Scan", "W");
    EXPECT_FALSE(deep.complete);
}

TEST(SettingsRules, ScannerAndWidthNamesNameOneFolder) {
    for (const char* good : {"SCN-A", "W A4", "A.B", "x.", "スキャナ"}) EXPECT_TRUE(IsSettingsFolderName(good)) << good;
    for (const char* bad : {"..", "..\\..", "SCN\\A", "SCN/A", "C:", "C:\\x", "a..b", ".", "\\\\server\\share"})
        EXPECT_FALSE(IsSettingsFolderName(bad)) << bad;
}

namespace {

// A settings folder in memory; `during` runs at the first attributes read, as another
// process could change the folder while the copy goes on.
struct FakeSettingsFiles : ISettingsFiles {
    std::map<std::string, DWORD> files;  // name -> attributes; INVALID_FILE_ATTRIBUTES: unreadable
    std::vector<std::string> copied;     // names
    std::string failing;                 // a name whose copy fails
    std::function<void()> during;
    std::string link;  // a linked folder on the way to the settings folder
    std::string Redirection(const std::string&, const std::string&) override { return link; }
    bool List(const std::string&, std::vector<std::string>* names) override {
        names->push_back(".");
        names->push_back("..");
        for (const auto& f : files) names->push_back(f.first);
        return true;
    }
    DWORD Attributes(const std::string& path, DWORD* error) override {
        if (during) std::exchange(during, nullptr)();
        DWORD attributes = files.at(path.substr(path.rfind('\\') + 1));
        if (attributes == INVALID_FILE_ATTRIBUTES) *error = ERROR_SHARING_VIOLATION;
        return attributes;
    }
    bool Copy(const std::string& source, const std::string&, DWORD* error, BOOL* cleared) override {
        *cleared = FALSE;
        std::string name = source.substr(source.rfind('\\') + 1);
        if (name == failing) {
            *error = ERROR_ACCESS_DENIED;
            return false;
        }
        copied.push_back(name);
        return true;
    }
};

// Who may change what, by path: a path not listed is kept from other accounts. Records
// what it was asked.
struct FakeTrust {
    std::map<std::string, std::string> open;
    std::vector<std::string> asked;
    SettingsTrust Judge() {
        return [this](const std::string& path, bool isFile) {
            asked.push_back(path + (isFile ? " file" : " folder"));
            auto it = open.find(path);
            return it == open.end() ? std::string() : it->second;
        };
    }
};

const char kPattern[] = "C:\\VRN\\Settings\\T1\\SCN\\W\\*.*";
const std::string kFolder = "C:\\VRN\\Settings\\T1\\SCN\\W";

}  // namespace

TEST(SettingsCopy, OnlyWhatWasJudgedIsCopied) {
    FakeSettingsFiles fs;
    fs.files = {{"a.dat", FILE_ATTRIBUTE_NORMAL}, {"b.dat", FILE_ATTRIBUTE_NORMAL}};
    // Added after the folder was listed.
    fs.during = [&] { fs.files["a2.dat"] = FILE_ATTRIBUTE_NORMAL; };
    FakeTrust trust;
    SettingsCopy copy = CopySettingsFolder("C:\\VRN", kPattern, fs, trust.Judge());
    EXPECT_TRUE(copy.ok) << copy.line;
    EXPECT_EQ(fs.copied, (std::vector<std::string>{"a.dat", "b.dat"}));
}

TEST(SettingsCopy, ATrustedFolderGivesEveryFileTheConfigurationFileIncluded) {
    FakeSettingsFiles fs;
    fs.files = {{"PVLX.dll", 0}, {"VRNCreator.ini", FILE_ATTRIBUTE_READONLY}, {"del_debug2.bat", 0}, {"sub", FILE_ATTRIBUTE_DIRECTORY}};
    fs.failing = "sub";
    FakeTrust trust;
    SettingsCopy copy = CopySettingsFolder("C:\\VRN", kPattern, fs, trust.Judge());
    // Every folder from below the program folder down, then every file; a subfolder is
    // not judged, its copy fails.
    EXPECT_EQ(trust.asked, (std::vector<std::string>{
                               "C:\\VRN\\Settings folder", "C:\\VRN\\Settings\\T1 folder",
                               "C:\\VRN\\Settings\\T1\\SCN folder", kFolder + " folder", kFolder + "\\PVLX.dll file",
                               kFolder + "\\VRNCreator.ini file", kFolder + "\\del_debug2.bat file"}));
    EXPECT_EQ(fs.copied, (std::vector<std::string>{"PVLX.dll", "VRNCreator.ini", "del_debug2.bat"}));
    EXPECT_EQ(copy.line, "@@@ ERROR : Failed to copy setting files ( Error=5 SrcPath=" + kFolder +
                             "\\sub DstPath=C:\\VRN\\sub bSetAttribute=0 ) @@@");
}

TEST(SettingsCopy, WhatOthersMayChangeOrALinkIsRefusedBeforeAnythingIsCopied) {
    const DWORD link = FILE_ATTRIBUTE_REPARSE_POINT;
    const std::string kRule = "Account=S-1-1-0 Rights=0x001301BF";
    struct Case {
        const char* name;
        std::map<std::string, DWORD> files;
        std::map<std::string, std::string> open;
        std::string linkedFolder;
        std::string line;
    } cases[] = {
        {"open settings folder", {{"a.dat", 0}}, {{"C:\\VRN\\Settings\\T1", kRule}}, "",
         "@@@ ERROR : Refused to copy setting files that other accounts may change ( Path=C:\\VRN\\Settings\\T1 " + kRule + " ) @@@"},
        {"open chosen folder", {{"a.dat", 0}}, {{kFolder, "Owner=S-1-5-7"}}, "",
         "@@@ ERROR : Refused to copy setting files that other accounts may change ( Path=" + kFolder + " Owner=S-1-5-7 ) @@@"},
        // "z.dat" sorts last: a copy that judged file by file would have taken the others.
        {"open file", {{"a.dat", 0}, {"b.dat", 0}, {"z.dat", 0}}, {{kFolder + "\\z.dat", kRule}}, "",
         "@@@ ERROR : Refused to copy setting files that other accounts may change ( Path=" + kFolder + "\\z.dat " + kRule + " ) @@@"},
        {"unreadable access list", {{"a.dat", 0}}, {{kFolder + "\\a.dat", "LastError=5"}}, "",
         "@@@ ERROR : Refused to copy setting files that other accounts may change ( Path=" + kFolder + "\\a.dat LastError=5 ) @@@"},
        {"linked file", {{"a.dat", 0}, {"b.dat", link}}, {}, "",
         "@@@ ERROR : Refused to copy setting files through a junction or symbolic link ( FilePath=" + kFolder + "\\b.dat ) @@@"},
        {"linked folder", {{"a.dat", 0}}, {}, "C:\\VRN\\Settings\\T1",
         "@@@ ERROR : Refused to copy setting files through a junction or symbolic link ( FilePath=C:\\VRN\\Settings\\T1 ) @@@"},
        {"unreadable attributes", {{"a.dat", 0}, {"b.dat", INVALID_FILE_ATTRIBUTES}}, {}, "",
         "@@@ ERROR : Can't get file attributes ( FilePath=" + kFolder + "\\b.dat LastError=32 ) @@@"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSettingsFiles fs;
        fs.files = c.files;
        fs.link = c.linkedFolder;
        FakeTrust trust;
        trust.open = c.open;
        SettingsCopy copy = CopySettingsFolder("C:\\VRN", kPattern, fs, trust.Judge());
        EXPECT_FALSE(copy.ok);
        EXPECT_EQ(copy.line, c.line);
        EXPECT_TRUE(fs.copied.empty());
    }
}
