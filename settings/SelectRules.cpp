/*
 * Works out what the settings page offers and, once a choice is made, copies the matching folder
 * of setting files into the program's folder. The choice becomes a search pattern, the pattern a
 * listing, and the listing is judged in full before the first copy. File access goes through an
 * interface and the judgement through a callback, so the order of steps does not depend on the
 * real disk. A stop is not logged here but comes back as a finished log line for the caller.
 */
#include "settings/SelectRules.h"

#include <shlwapi.h>

#include <cstdio>

#include "folders/DataRoot.h"
#include "framework/FileAttributes.h"
#include "framework/Raii.h"
#include "framework/SystemDll.h"
#include "framework/Text.h"
#include "ui/Catalogue.h"
#include "ui/InputRules.h"

const char kSelectSetupTag[] = "CVRNSelectDlg::InitialDspSetup";
const char kSelectNextTag[] = "CVRNSelectDlg::OnButtonOk";

const ListSection kScannerSection = {"SCANNER", "@@@ ERROR : Can't get scanner num data @@@",
                                     "@@@ ERROR : Can't get scanner type data ( Key=%s ) @@@"};
const ListSection kWidthSection = {"WIDTH", "@@@ ERROR : Can't get chart width num data @@@",
                                   "@@@ ERROR : Can't get chart width type data ( Key=%s ) @@@"};
const ListSection kPrtModeSection = {"PRT_MODE", "@@@ ERROR : Can't get prt mode width num data @@@",
                                     "@@@ ERROR : Can't get prt mode width type data ( Key=%s ) @@@"};
const char kTooManyEntriesFormat[] = "@@@ ERROR : Too many entries in [%s], only the first %d are read ( NUM=%d ) @@@";
const char kNotFolderNameFormat[] =
    "Scanner/Width is not a folder name ( Scanner=%s Width=%s ) => interupt display change";
const char kPrtModeNotChosenFormat[] = "Print Mode was not selected ( PrtMode=%s ) => interupt display change";

ListEntries ReadListEntries(int num, bool skipSecond, const std::function<std::string(const std::string&)>& read) {
    ListEntries out;
    const int count = BoundedListCount(num);
    for (int i = 0; i < count; ++i) {
        // A skipped or empty entry leaves no gap, so a position in `items` is not a key number:
        // with NUM=3 and skipSecond, "00" and "02" are read and, if neither is empty, the text of
        // "02" lands at index 1.
        if (skipSecond && i == 1) continue;
        std::string key = ListKey(i);
        std::string text = read(key);
        if (text.empty())
            out.emptyKeys.push_back(key);
        else
            out.items.push_back(text);
    }
    return out;
}

PrtKey PrtKeyFromText(const std::string& text) {
    if (text.empty()) return PRT_KEY_NONE;
    char last = text.back();
    // Only the last character counts: "T2" gives '2' - '1' = 1, and so does "T12".
    if (last < '1' || last > '3') return PRT_KEY_NONE;
    return static_cast<PrtKey>(last - '1');
}


LangChoice DecideLang(const std::string& current, bool interactive, unsigned long lcid) {
    if (!current.empty() && !interactive) {
        // The caller's spelling is returned unchanged, so "japanese" stays in lower case and later
        // comparisons have to ignore case, as FindLangItem does.
        if (::lstrcmpiA(current.c_str(), "JAPANESE") == 0) return {current, false};
        return {"ENGLISH", false};
    }
    // Also reached by a direct start whose language is empty; an interactive start ignores
    // `current` even when it is set.
    return {LangOfLocale(lcid), true};
}

int FindLangItem(const std::vector<std::string>& items, const std::string& lang) {
    for (size_t i = 0; i < items.size(); ++i)
        if (::lstrcmpiA(items[i].c_str(), lang.c_str()) == 0) return static_cast<int>(i);
    return -1;
}

SettingsPattern BuildSettingsPattern(const std::string& folder, const std::string& prt, const std::string& scanner,
                                     const std::string& width) {
    char part[128];
    int n = std::snprintf(part, sizeof part, "Settings\\%s\\%s\\%s\\*.*", prt.c_str(), scanner.c_str(), width.c_str());
    // snprintf returns the length the whole text needs without its terminating zero:
    // "Settings\T1\A\B\*.*" gives 19, 127 still fits, and 128 or more means the text was cut.
    bool complete = n >= 0 && n < static_cast<int>(sizeof part);
    char path[MAX_PATH] = {};
    fw::CopyTruncated(path, sizeof path, folder.c_str());
    // PathAppendA fails when the joined path does not fit in MAX_PATH; the pattern is then put
    // together as plain text, which CopySettingsFor uses only for its log line.
    if (!::PathAppendA(path, part)) return {fw::Format("%s\\%s", folder.c_str(), part), false};
    return {path, complete};
}

bool IsSettingsFolderName(const std::string& name) {
    // ".." is looked for anywhere in the name, so "A..B" is refused as well as the parent folder
    // itself.
    if (name == "." || name.find("..") != std::string::npos) return false;
    return name.find_first_of("\\/:") == std::string::npos;
}

namespace {

std::string Append(const std::string& folder, const std::string& name) {
    char path[MAX_PATH] = {};
    fw::CopyTruncated(path, sizeof path, folder.c_str());
    ::PathAppendA(path, name.c_str());
    return path;
}

// Each folder below `root` down to `folder`, `folder` included, the highest first.
std::vector<std::string> FoldersBelow(const std::string& root, const std::string& folder) {
    std::vector<std::string> folders;
    // With root "C:\P" and folder "C:\P\Settings\T1", `end` goes from 4 to 13 to 16, giving
    // "C:\P\Settings" and then the whole path. The folder must begin with `root`, which is not
    // checked here; when both are equal the result is empty.
    for (size_t end = root.size(); end < folder.size();) {
        end = folder.find('\\', end + 1);
        if (end == std::string::npos) end = folder.size();
        folders.push_back(folder.substr(0, end));
    }
    return folders;
}

std::string LinkRefusal(const std::string& path) {
    return fw::Format("@@@ ERROR : Refused to copy setting files through a junction or symbolic link ( FilePath=%s ) @@@",
                      path.c_str());
}

std::string OpenRefusal(const std::string& path, const std::string& rule) {
    return fw::Format("@@@ ERROR : Refused to copy setting files that other accounts may change ( Path=%s %s ) @@@",
                      path.c_str(), rule.c_str());
}

class SystemFiles : public ISettingsFiles {
public:
    bool List(const std::string& pattern, std::vector<std::string>* names) override {
        WIN32_FIND_DATAA found;
        fw::FindHandle find(::FindFirstFileA(pattern.c_str(), &found));
        if (!find) return false;
        // FindFirstFileA has already filled `found` with the first match, so it is stored before
        // the next one is asked for.
        do names->push_back(found.cFileName);
        while (::FindNextFileA(find, &found));
        return true;
    }
    std::string Redirection(const std::string& root, const std::string& folder) override {
        // A folder that is not below `root` is returned as if it were a link, so the caller
        // refuses it and never walks a path unrelated to `root`.
        if (folder.size() <= root.size() || !LiesAtOrBelow(root, folder)) return folder;
        for (const std::string& below : FoldersBelow(root, folder)) {
            DWORD attributes = ::GetFileAttributesA(below.c_str());
            if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return below;
        }
        return std::string();
    }
    DWORD Attributes(const std::string& path, DWORD* error) override {
        DWORD attributes = ::GetFileAttributesA(path.c_str());
        // The error code is read at once, before another system call can replace it; on success
        // `*error` stays as the caller set it.
        if (attributes == INVALID_FILE_ATTRIBUTES) *error = ::GetLastError();
        return attributes;
    }
    bool Copy(const std::string& source, const std::string& destination, DWORD* error, BOOL* cleared) override {
        // CopyFileA will not overwrite a hidden or read-only file, so those attributes go first.
        // `*cleared` is set before the copy, so the log line of a failed copy can report it.
        fw::MakeSureDirectoryPathExists(destination.c_str());
        *cleared = fw::ClearReadOnlyHidden(destination.c_str());
        if (!::CopyFileA(source.c_str(), destination.c_str(), FALSE)) {
            *error = ::GetLastError();
            return false;
        }
        // CopyFileA carries the source's attributes over, so a read-only source would leave a
        // read-only copy behind.
        fw::ClearReadOnlyHidden(destination.c_str());
        return true;
    }
};

}  // namespace

ISettingsFiles& SystemSettingsFiles() {
    static SystemFiles files;
    return files;
}

SettingsCopy CopySettingsFolder(const std::string& programFolder, const std::string& pattern, ISettingsFiles& fs,
                                const SettingsTrust& trust) {
    std::vector<std::string> listed;
    if (!fs.List(pattern, &listed))
        return {false, fw::Format("@@@ ERROR : Can't find Scanner/Width setting files ( SettingPath=%s ) @@@",
                                  pattern.c_str())};
    char sourceFolder[MAX_PATH] = {};
    fw::CopyTruncated(sourceFolder, sizeof sourceFolder, pattern.c_str());
    ::PathRemoveFileSpecA(sourceFolder);

    // What lands beside the elevated program may be anything the folder holds: so the
    // folder itself, the way down to it and every file must be the administrators' alone.
    // A link would copy whatever its maker points it at.
    std::string link = fs.Redirection(programFolder, sourceFolder);
    if (!link.empty()) return {false, LinkRefusal(link)};
    // For scanner A and width B under T1, the folders judged are Settings, T1, A and B, in that
    // order; the first one with a non-empty rule stops the copy.
    for (const std::string& folder : FoldersBelow(programFolder, sourceFolder)) {
        std::string rule = trust(folder, false);
        if (!rule.empty()) return {false, OpenRefusal(folder, rule)};
    }
    // Only the names listed here are judged and copied: a file added since is not.
    std::vector<std::string> names;
    for (const std::string& name : listed) {
        if (name == "." || name == "..") continue;
        std::string source = Append(sourceFolder, name);
        DWORD error = 0;
        DWORD attributes = fs.Attributes(source, &error);
        if (attributes == INVALID_FILE_ATTRIBUTES)
            return {false, fw::Format("@@@ ERROR : Can't get file attributes ( FilePath=%s LastError=%d ) @@@",
                                      source.c_str(), static_cast<int>(error))};
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return {false, LinkRefusal(source)};
        // A subfolder is not judged: its copy fails.
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            std::string rule = trust(source, true);
            if (!rule.empty()) return {false, OpenRefusal(source, rule)};
        }
        names.push_back(name);
    }
    // Copying starts only after the loop above has accepted every entry. A failure part way ends
    // the loop without undoing anything: if the second of three files fails, the first is already
    // replaced and the third is untouched.
    for (const std::string& name : names) {
        std::string source = Append(sourceFolder, name);
        std::string destination = Append(programFolder, name);
        DWORD error = 0;
        BOOL cleared = FALSE;
        if (!fs.Copy(source, destination, &error, &cleared))
            return {false, fw::Format("@@@ ERROR : Failed to copy setting files ( Error=%d SrcPath=%s DstPath=%s "
                                      "bSetAttribute=%d ) @@@",
                                      static_cast<int>(error), source.c_str(), destination.c_str(), cleared)};
    }
    // Also the result for a folder that lists only "." and "..": nothing is copied and that counts
    // as success.
    return {true, std::string()};
}

SettingsCopy CopySettingsFor(const std::string& programFolder, const std::string& prt, const std::string& scanner,
                             const std::string& width, ISettingsFiles& fs, const SettingsTrust& trust) {
    // The names go into the pattern as given, so IsSettingsFolderName has to be asked before this
    // call.
    SettingsPattern search = BuildSettingsPattern(programFolder, prt, scanner, width);
    // A pattern that had to be cut could match the wrong files: treat it as not found.
    if (!search.complete)
        return {false, fw::Format("@@@ ERROR : Can't find Scanner/Width setting files ( SettingPath=%s ) @@@",
                                  search.pattern.c_str())};
    return CopySettingsFolder(programFolder, search.pattern, fs, trust);
}
