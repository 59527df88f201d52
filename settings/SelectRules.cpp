#include "settings/SelectRules.h"

#include <shlwapi.h>

#include <cstdio>

#include "framework/Text.h"
#include "ui/Catalogue.h"
#include "ui/InputRules.h"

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
