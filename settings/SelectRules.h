// Decisions of the settings page that need no window: which list entries are offered,
// the print mode index of a chosen entry, the language rule, the serial number field,
// and the search pattern of the setting files.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "ui/InputRules.h"  // ListKey, BoundedListCount, ParseSerialNo
#include "ui/RunValues.h"
#include "ui/TextId.h"

// Log tags of the settings page's set-up and of its Next.
extern const char kSelectSetupTag[];  // "CVRNSelectDlg::InitialDspSetup"
extern const char kSelectNextTag[];   // "CVRNSelectDlg::OnButtonOk"

// A list section of the settings page and its log lines: the text written when its NUM
// is missing (the program then ends with MSG_UNEXPECTED_ERROR), and the format of an
// empty entry (its key for "%s"; the entry is left out).
struct ListSection {
    const char* section;
    const char* numMissing;
    const char* entryEmpty;
};
extern const ListSection kScannerSection;  // "SCANNER"
extern const ListSection kWidthSection;    // "WIDTH"
extern const ListSection kPrtModeSection;  // "PRT_MODE": read so only when the machine type was typed in
// Log format of a NUM above kMaxListEntries: the section, kMaxListEntries and NUM.
extern const char kTooManyEntriesFormat[];
// Log formats of a Next refused for its selection: the scanner's and the width's texts
// that name no folder; the chosen print mode's text that names no print mode.
extern const char kNotFolderNameFormat[];
extern const char kPrtModeNotChosenFormat[];

// A list section read from the configuration file: the texts offered, in key order,
// and the keys whose text was empty (logged and left out).
struct ListEntries {
    std::vector<std::string> items;
    std::vector<std::string> emptyKeys;
};

// Reads entries "00" .. NUM-1 through `read` (key -> text), at most kMaxListEntries of
// them. With `skipSecond` the entry "01" is not read at all (print modes on an
// interactive start never offer it).
ListEntries ReadListEntries(int num, bool skipSecond, const std::function<std::string(const std::string&)>& read);

// Print mode index of a print mode text: its last character 1, 2 or 3 minus 1;
// PRT_KEY_NONE for any other text (empty included), since only T1..T3 have names.
PrtKey PrtKeyFromText(const std::string& text);

// SelectionKind, the message kind that refuses a selection, is in ui/RunValues.h: the
// creation page refuses with it too.

// Language of the page after set-up, and whether the language row is offered.
struct LangChoice {
    std::string lang;
    bool showRow;
};
// `current` is m_szLang, `lcid` the user default locale. A direct start with a language
// keeps it when it is Japanese (any case) and turns anything else into English; every
// other start takes the locale's language and lets the engineer choose.
LangChoice DecideLang(const std::string& current, bool interactive, unsigned long lcid);

// Index of the first item equal to `lang` ignoring case, -1 when none.
int FindLangItem(const std::vector<std::string>& items, const std::string& lang);

// Search pattern of the setting files: `folder` with "Settings\<prt>\<scanner>\<width>\*.*"
// appended. `complete` is false when the appended part exceeds 127 characters (it is
// then cut, and a cut pattern could match fewer files or the folder itself) or the
// whole path does not fit in MAX_PATH; `pattern` then holds what could be built.
struct SettingsPattern {
    std::string pattern;
    bool complete;
};
SettingsPattern BuildSettingsPattern(const std::string& folder, const std::string& prt, const std::string& scanner,
                                     const std::string& width);

// A scanner or chart width name that can only name one folder of its own below the print
// mode's folder: no "\", "/", ":" and no "..", and not "." itself.
bool IsSettingsFolderName(const std::string& name);

// The file system as the copy of the setting files sees it.
class ISettingsFiles {
public:
    virtual ~ISettingsFiles() = default;
    // Names of the entries that match `pattern` ("." and ".." included as found); false
    // when nothing matches.
    virtual bool List(const std::string& pattern, std::vector<std::string>* names) = 0;
    // The first folder from below `root` down to `folder` that is a junction or a symbolic
    // link; empty when there is none.
    virtual std::string Redirection(const std::string& root, const std::string& folder) = 0;
    // Attributes of `path`; INVALID_FILE_ATTRIBUTES with `*error` set when unreadable.
    virtual DWORD Attributes(const std::string& path, DWORD* error) = 0;
    // Copies `source` over `destination` (its folder made, read-only and hidden cleared
    // before and after); false with the system's error. `*cleared`: the attributes of an
    // existing destination were cleared before the copy (bSetAttribute of the log).
    virtual bool Copy(const std::string& source, const std::string& destination, DWORD* error, BOOL* cleared) = 0;
};

// Who may change a folder or a file of the settings tree, judged by the program folder's
// own rule: empty when only the administrators, SYSTEM and the account running the program
// may; else what opens it ("Owner=<SID>", "Account=<SID> Rights=0x<mask>", "NoAccessList",
// "LastError=<code>"). `isFile`: a file (one that is not there is not judged).
typedef std::function<std::string(const std::string& path, bool isFile)> SettingsTrust;

// Result of the copy: ok, or the log line (without its tag) that says why it stopped.
// Every stop is refused with the selection kind.
struct SettingsCopy {
    bool ok;
    std::string line;
};

// Copies every file of the search `pattern` (BuildSettingsPattern) into `programFolder`.
// The folder is listed once and only what that listing held is judged and copied. Before
// anything is copied, the settings folder and every folder between it and the program
// folder must be neither a junction nor a symbolic link and kept from other accounts
// (`trust`), and so must each file of the listing; then every file is copied, whatever its
// name: a file with the name of a file of the program folder replaces it.
SettingsCopy CopySettingsFolder(const std::string& programFolder, const std::string& pattern, ISettingsFiles& fs,
                                const SettingsTrust& trust);

// The copy of Next for print mode folder `prt` ("T1".."T3"), `scanner` and `width` into
// `programFolder`: the search pattern built, a pattern that had to be cut refused as not
// found, then CopySettingsFolder.
SettingsCopy CopySettingsFor(const std::string& programFolder, const std::string& prt, const std::string& scanner,
                             const std::string& width, ISettingsFiles& fs, const SettingsTrust& trust);

// The file system's ISettingsFiles.
ISettingsFiles& SystemSettingsFiles();
