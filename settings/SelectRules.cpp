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

int PrtKeyFromText(const std::string& text) {
    if (text.empty()) return -1;
    char last = text.back();
    if (last < '1' || last > '3') return -1;
    return last - '1';
}


LangChoice DecideLang(const std::string& current, bool interactive, unsigned long lcid) {
    if (!current.empty() && !interactive) {
        if (::lstrcmpiA(current.c_str(), "JAPANESE") == 0) return {current, false};
        return {"ENGLISH", false};
    }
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
    bool complete = n >= 0 && n < static_cast<int>(sizeof part);
    char path[MAX_PATH] = {};
    fw::CopyTruncated(path, sizeof path, folder.c_str());
    if (!::PathAppendA(path, part)) return {fw::Format("%s\\%s", folder.c_str(), part), false};
    return {path, complete};
}

bool IsProgramFileName(const std::string& name) {
    static const char* const kRefused[] = {
        // programs and libraries
        "exe", "dll", "com", "scr", "cpl", "ocx", "sys", "drv", "ax", "efi", "mui", "tlb", "xll",
        // scripts and command files
        "bat", "cmd", "ps1", "psm1", "psd1", "ps1xml", "psc1", "vbs", "vbe", "js", "jse", "wsf", "wsh", "ws", "wsc",
        "sct", "hta", "msc", "jar", "reg", "inf", "chm",
        // installers and packages
        "msi", "msp", "mst", "appx", "msix", "application", "appref-ms", "gadget",
        // shortcuts and what changes how the program itself is loaded
        "lnk", "pif", "url", "scf", "manifest", "local", "config",
    };
    std::string trimmed = name;
    while (!trimmed.empty() && (trimmed.back() == '.' || trimmed.back() == ' ')) trimmed.pop_back();
    size_t dot = trimmed.find_last_of('.');
    if (dot == std::string::npos) return false;
    std::string ext = trimmed.substr(dot + 1);
    for (const char* refused : kRefused)
        if (lstrcmpiA(ext.c_str(), refused) == 0) return true;
    return false;
}

bool IsSettingsFolderName(const std::string& name) {
    if (name == "." || name.find("..") != std::string::npos) return false;
    return name.find_first_of("\\/:") == std::string::npos;
}

bool IsInstallationFileName(const std::string& name) {
    std::string trimmed = name;
    while (!trimmed.empty() && (trimmed.back() == '.' || trimmed.back() == ' ')) trimmed.pop_back();
    if (lstrcmpiA(trimmed.c_str(), "VRNCreator.ini") == 0 || lstrcmpiA(trimmed.c_str(), "Setup.log") == 0) return true;
    return trimmed.size() >= 10 && CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, trimmed.c_str(), 10,
                                                  "Uninstall.", 10) == CSTR_EQUAL;
}

namespace {

std::string Append(const std::string& folder, const std::string& name) {
    char path[MAX_PATH] = {};
    fw::CopyTruncated(path, sizeof path, folder.c_str());
    ::PathAppendA(path, name.c_str());
    return path;
}

class SystemFiles : public ISettingsFiles {
public:
    bool List(const std::string& pattern, std::vector<std::string>* names) override {
        WIN32_FIND_DATAA found;
        fw::FindHandle find(::FindFirstFileA(pattern.c_str(), &found));
        if (!find) return false;
        do names->push_back(found.cFileName);
        while (::FindNextFileA(find, &found));
        return true;
    }
    std::string Redirection(const std::string& root, const std::string& folder) override {
        if (folder.size() <= root.size() || !LiesAtOrBelow(root, folder)) return folder;
        // Each folder after the root, and the last one itself.
        for (size_t end = root.size(); end < folder.size();) {
            end = folder.find('\\', end + 1);
            if (end == std::string::npos) end = folder.size();
            DWORD attributes = ::GetFileAttributesA(folder.substr(0, end).c_str());
            if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
                return folder.substr(0, end);
        }
        return std::string();
    }
    DWORD Attributes(const std::string& path, DWORD* error) override {
        DWORD attributes = ::GetFileAttributesA(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) *error = ::GetLastError();
        return attributes;
    }
    bool Copy(const std::string& source, const std::string& destination, DWORD* error, BOOL* cleared) override {
        fw::MakeSureDirectoryPathExists(destination.c_str());
        *cleared = fw::ClearReadOnlyHidden(destination.c_str());
        if (!::CopyFileA(source.c_str(), destination.c_str(), FALSE)) {
            *error = ::GetLastError();
            return false;
        }
        fw::ClearReadOnlyHidden(destination.c_str());
        return true;
    }
};

}  // namespace

ISettingsFiles& SystemSettingsFiles() {
    static SystemFiles files;
    return files;
}

SettingsCopy CopySettingsFolder(const std::string& programFolder, const std::string& pattern, ISettingsFiles& fs) {
    std::vector<std::string> listed;
    if (!fs.List(pattern, &listed))
        return {false, fw::Format("@@@ ERROR : Can't find Scanner/Width setting files ( SettingPath=%s ) @@@",
                                  pattern.c_str())};
    char sourceFolder[MAX_PATH] = {};
    fw::CopyTruncated(sourceFolder, sizeof sourceFolder, pattern.c_str());
    ::PathRemoveFileSpecA(sourceFolder);

    // A linked settings folder would copy whatever its maker points it at.
    std::string link = fs.Redirection(programFolder, sourceFolder);
    if (!link.empty())
        return {false, fw::Format("@@@ ERROR : Refused to copy setting files through a junction or symbolic link "
                                  "( FilePath=%s ) @@@",
                                  link.c_str())};
    std::vector<std::string> names;
    for (const std::string& name : listed)
        if (name != "." && name != "..") names.push_back(name);
    // The copy lands beside the elevated program: a folder carrying anything it could run
    // or load, or a file of the installation, is refused as a whole before anything is copied.
    for (const std::string& name : names) {
        if (IsProgramFileName(name))
            return {false, fw::Format("@@@ ERROR : Refused to copy setting files with a program file "
                                      "( FilePath=%s ) @@@",
                                      Append(sourceFolder, name).c_str())};
        if (IsInstallationFileName(name))
            return {false, fw::Format("@@@ ERROR : Refused to copy setting files over a file of the installation "
                                      "( FilePath=%s ) @@@",
                                      Append(sourceFolder, name).c_str())};
    }
    // Only the names judged above are copied: a file added since is not.
    for (const std::string& name : names) {
        std::string source = Append(sourceFolder, name);
        DWORD error = 0;
        DWORD attributes = fs.Attributes(source, &error);
        if (attributes == INVALID_FILE_ATTRIBUTES)
            return {false, fw::Format("@@@ ERROR : Can't get file attributes ( FilePath=%s LastError=%d ) @@@",
                                      source.c_str(), static_cast<int>(error))};
        // A link would copy whatever its maker points it at.
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
            return {false, fw::Format("@@@ ERROR : Refused to copy setting files through a junction or symbolic "
                                      "link ( FilePath=%s ) @@@",
                                      source.c_str())};
        std::string destination = Append(programFolder, name);
        BOOL cleared = FALSE;
        if (!fs.Copy(source, destination, &error, &cleared))
            return {false, fw::Format("@@@ ERROR : Failed to copy setting files ( Error=%d SrcPath=%s DstPath=%s "
                                      "bSetAttribute=%d ) @@@",
                                      static_cast<int>(error), source.c_str(), destination.c_str(), cleared)};
    }
    return {true, std::string()};
}

SettingsCopy CopySettingsFor(const std::string& programFolder, const std::string& prt, const std::string& scanner,
                             const std::string& width, ISettingsFiles& fs) {
    SettingsPattern search = BuildSettingsPattern(programFolder, prt, scanner, width);
    // A pattern that had to be cut could match the wrong files: treat it as not found.
    if (!search.complete)
        return {false, fw::Format("@@@ ERROR : Can't find Scanner/Width setting files ( SettingPath=%s ) @@@",
                                  search.pattern.c_str())};
    return CopySettingsFolder(programFolder, search.pattern, fs);
}
