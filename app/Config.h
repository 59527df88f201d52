// The configuration file "VRNCreator.ini" of a program folder, as the program reads and
// writes it: the application object reads its own folder's file through these, and
// VRNCheck.exe the file of the folder it checks, so both read it alike.
#pragma once
#include <string>

#include "framework/Win.h"
#include "ui/Page.h"  // IConfig

extern const char kConfigFileName[];  // "VRNCreator.ini"

// Path of the configuration file of `folder` in `buffer` (`size` bytes, zero-filled
// first); its length, or 0 when it does not fit.
int BuildIniPath(const std::string& folder, char* buffer, int size);

// The file of one folder, read anew at every use through the private-profile functions.
class CIniFile : public IConfig {
public:
    explicit CIniFile(const std::string& folder) : m_folder(folder) {}
    // -1 when the key or the file is missing, or the path cannot be built.
    int GetIniInt(const char* section, const char* key) override;
    // At most 255 characters; empty when the key or the file is missing.
    std::string GetIniString(const char* section, const char* key) override;
    // Clears the read-only and hidden attributes first; the write's result is not examined.
    void WriteIniString(const char* section, const char* key, const char* value) override;

private:
    std::string m_folder;
};

// Looks `name` up in the supported list (SUPPORT_PRT) of `config`: TRUE with the mode of
// the matching entry (MODE_NORMAL or MODE_2) and the matched name, FALSE with
// MODE_NOT_SUPPORTED. An entry the lookup reaches with fewer than two fields raises the
// invalid-argument exception.
BOOL FindSupportPrtIn(IConfig& config, const char* name, RunMode* mode, std::string* found);
