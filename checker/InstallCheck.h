// VRNCheck.exe's checks of an installation: the configuration file, the settings tree,
// the scanner library, the clean-up batch file, who may change the program folder, and
// the data roots. Each check reads with the program's own functions and judges with its
// own rules, and says what the engineer would meet in the program's own words (its
// catalogue texts and log lines); it changes nothing and never calls into a scanner.
#pragma once
#include <string>
#include <vector>

#include "app/FolderTrust.h"  // TrustReader
#include "framework/Win.h"
#include "folders/FolderWalk.h"   // IFolderSystem
#include "ui/Page.h"          // IConfig
#include "ui/TextId.h"

enum class Severity { Ok, Warning, Error };

struct Finding {
    Severity severity;
    std::string where;  // "[SECTION] KEY", "[SECTION]" or a path
    std::string what;   // what is wrong and what the engineer would meet
};

class CheckReport {
public:
    void Ok(const std::string& where, const std::string& what) { Add(Severity::Ok, where, what); }
    void Warning(const std::string& where, const std::string& what) { Add(Severity::Warning, where, what); }
    void Error(const std::string& where, const std::string& what) { Add(Severity::Error, where, what); }
    void Add(Severity severity, const std::string& where, const std::string& what);

    const std::vector<Finding>& Findings() const { return m_findings; }
    int Count(Severity severity) const;
    // 0 without errors and warnings, 1 with warnings only, 2 with errors.
    int ExitCode() const;

private:
    std::vector<Finding> m_findings;
};

// "ERROR   <where>: <what>" (also "WARNING " and "OK      ").
std::string FindingLine(const Finding& finding);
// "<n> errors, <n> warnings".
std::string SummaryLine(const CheckReport& report);

// What the engineer reads: `message <kind> "<English catalogue text>"`, the text's line
// breaks as blanks and its error code filled in.
std::string MessageQuote(TextId kind, int errorCode = 0);
// What the log gets: " Log: <line>" (a finding ends with it, so the line can be searched for).
std::string LogQuote(const std::string& line);

// Who runs the check: an elevated administrator judges as the program, which runs as one;
// another account cannot read everything the program reads, and says so.
struct Checker {
    bool elevated = true;
    // The account the program's own rules count as trusted besides the administrators
    // (the program's: the account running it). Null when not elevated: the program runs as
    // an administrator, never as this account.
    PSID runningUser = nullptr;
};

// The file itself: present, readable, its byte-order mark and code page, and the lines the
// profile functions read as nothing or read twice. False when there is no file to read
// further (missing, a folder, unreadable).
bool CheckConfigFile(const std::string& folder, const Checker& who, CheckReport& report);

// [SUPPORT_PRT]: the lookup of every listed name as the entry dialog makes it. Returns
// the names listed in mode 2.
std::vector<std::string> CheckSupportList(IConfig& config, const std::string& iniPath, CheckReport& report);
// [SCANNER], [WIDTH], [PRT_MODE] as the settings page reads them.
void CheckListSections(IConfig& config, const std::string& iniPath, CheckReport& report);
// [BANDCORRECT] MAKETYPE as Create reads it.
void CheckMakeType(IConfig& config, CheckReport& report);
// [DATA_PATH] PATH as the creation page presets its folder from it.
void CheckDataPath(IConfig& config, CheckReport& report);
// [LIBRARY_HOST] MODE and TIMEOUT as the creation page takes them: what each means, and a
// refused value with the default the program uses instead.
void CheckLibraryHostSettings(IConfig& config, CheckReport& report);
// Every combination the settings page offers: what its Next would copy (and which files of
// the program folder it replaces) or why it refuses, judged by Next's own rules with the
// access lists of `read`. Nothing is copied: each file is only opened for reading.
void CheckSettingsTree(const std::string& folder, IConfig& config, const Checker& who, const SecurityReader& read,
                       CheckReport& report);

// PVLX.dll beside VRNCreator.exe: where [LIBRARY_HOST] MODE runs it (the program's process,
// or a library host of its own, which must then be there); its architecture; then its file
// as the loader that runs it would find it (the nine operations, the simulator's export).
// Nothing of it is loaded and no host is started.
void CheckScannerLibrary(const std::string& folder, IConfig& config, CheckReport& report);
// VRNCreator.exe present, and its version.
void CheckProgram(const std::string& folder, CheckReport& report);
// del_debug2.bat, as shutdown starts it.
void CheckCleanupBatch(const std::string& folder, CheckReport& report);
// The program folder, VRNCreator.exe, del_debug2.bat, the library hosts, the DLLs beside
// it and the folders above it, judged by the start-up's rules.
void CheckFolderTrust(const std::string& folder, const Checker& who, const TrustReader& read, CheckReport& report);
// The folder VRNCheck.exe runs from (`own`), judged by the program's start-up rule before
// anything else is read: what runs from a folder that others may change may be theirs.
// False when it is open: an error says so, and nothing further is to be checked (of the
// program folder `checked` either).
bool CheckOwnFolder(const std::string& own, const std::string& checked, const Checker& who,
                    const SecurityReader& read, CheckReport& report);
// The data root on `drive` walked as start-up walks it, without making anything. Drive D:
// matters only to the machine types in mode 2 (`mode2Names`, or a start with /M=2).
void CheckDataRoot(char drive, IFolderSystem& fs, const Checker& who, const std::vector<std::string>& mode2Names,
                   CheckReport& report);

// The configuration checks together (file, lists, MAKETYPE, DATA_PATH, LIBRARY_HOST,
// settings tree); the mode-2 machine types listed go to `mode2Names`.
void CheckConfiguration(const std::string& folder, const Checker& who, CheckReport& report,
                        std::vector<std::string>* mode2Names = nullptr);
// Everything, on the real system, for the program folder `folder`.
void CheckInstallation(const std::string& folder, const Checker& who, CheckReport& report);

// The account running this process, judged as above (elevated or not); `sid` keeps the
// account's SID that `runningUser` points into.
Checker CurrentChecker(std::vector<BYTE>* sid);

// The machine a PE file is built for (IMAGE_FILE_MACHINE_I386, _AMD64, ...); 0 when it is
// no readable PE file.
WORD PeMachine(const std::string& path);
