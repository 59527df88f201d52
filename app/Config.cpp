// The configuration file "VRNCreator.ini". Every access goes through the system's
// private-profile functions and reads the file anew.
#include <shlwapi.h>

#include <cstring>

#include "app/Config.h"
#include "app/SupportList.h"
#include "app/VRNCreatorApp.h"
#include "framework/Exceptions.h"
#include "framework/FileAttributes.h"
#include "framework/Text.h"
#include "folders/ProgramFolder.h"
#include "ui/InputRules.h"

const char kConfigFileName[] = "VRNCreator.ini";

int BuildIniPath(const std::string& folder, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    try {
        std::memset(buffer, 0, static_cast<size_t>(size));
        // Built in a full-size buffer first: the path-append rule assumes MAX_PATH bytes,
        // and a path that does not fit (or a folder too long to append to) is no path at
        // all rather than a cut one that names some other file.
        char path[MAX_PATH] = {};
        fw::CopyTruncated(path, sizeof path, folder.c_str());
        if (!::PathAppendA(path, kConfigFileName)) return 0;
        size_t length = std::strlen(path);
        if (length >= static_cast<size_t>(size)) return 0;
        std::memcpy(buffer, path, length + 1);
        return static_cast<int>(length);
    } catch (...) {
        return 0;
    }
}

int CIniFile::GetIniInt(const char* section, const char* key) {
    char path[MAX_PATH];
    if (BuildIniPath(m_folder, path, sizeof path) == 0) return -1;
    return static_cast<int>(::GetPrivateProfileIntA(section, key, -1, path));
}

std::string CIniFile::GetIniString(const char* section, const char* key) {
    char path[MAX_PATH];
    if (BuildIniPath(m_folder, path, sizeof path) == 0) return std::string();
    char value[256] = {};
    ::GetPrivateProfileStringA(section, key, "", value, sizeof value, path);
    return value;
}

void CIniFile::WriteIniString(const char* section, const char* key, const char* value) {
    char path[MAX_PATH];
    if (BuildIniPath(m_folder, path, sizeof path) == 0) return;
    fw::ClearReadOnlyHidden(path);
    ::WritePrivateProfileStringA(section, key, value, path);
}

BOOL FindSupportPrtIn(IConfig& config, const char* name, RunMode* mode, std::string* found) {
    *mode = MODE_NORMAL;
    found->clear();
    // No bound here: NUM may be anything, as the first missing entry below it ends the
    // lookup (it has no second field).
    const int num = config.GetIniInt("SUPPORT_PRT", "NUM");
    for (int i = 0; i < num; ++i) {
        *mode = MODE_NORMAL;
        std::vector<std::string> fields = SplitSupportEntry(config.GetIniString("SUPPORT_PRT", ListKey(i).c_str()));
        if (fields[0] == name) *found = fields[0];
        // Every entry the lookup reaches must name a machine type and its flag.
        if (fields.size() < 2) fw::ThrowInvalidArgException();
        if (fields[1] == "1") *mode = MODE_2;
        if (!found->empty()) break;
    }
    if (found->empty()) {
        *mode = MODE_NOT_SUPPORTED;
        return FALSE;
    }
    return TRUE;
}

// The application object's own file: the one beside the running program.
int CVRNCreatorApp::GetIniPath(char* buffer, int size) {
    try {
        return BuildIniPath(GetModuleFolder(), buffer, size);
    } catch (...) {
        return 0;
    }
}

int CVRNCreatorApp::GetIniInt(const char* section, const char* key) {
    return CIniFile(GetModuleFolder()).GetIniInt(section, key);
}

std::string CVRNCreatorApp::GetIniString(const char* section, const char* key) {
    return CIniFile(GetModuleFolder()).GetIniString(section, key);
}

void CVRNCreatorApp::WriteIniString(const char* section, const char* key, const char* value) {
    CIniFile(GetModuleFolder()).WriteIniString(section, key, value);
}

BOOL CVRNCreatorApp::FindSupportPrt(const char* name, RunMode* mode, std::string* found) {
    return FindSupportPrtIn(*this, name, mode, found);
}
