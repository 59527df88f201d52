// Whether the program's folder, the clean-up batch file and the scanner library are kept
// from every account but the administrators, the system and the account running the
// program. The program runs elevated: a file that a standard user may write, delete or
// re-rule in that folder would run or load with administrator rights.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "framework/Win.h"

// What makes one file open to another account; empty `rule` when it is protected.
// `rule` reads "Owner=<SID>", "Account=<SID> Rights=0x<mask>", "NoAccessList" or
// "LastError=<code>" (the access list could not be read).
struct AccessFinding {
    std::string rule;
    bool Open() const { return !rule.empty(); }
};

// Judges the owner and the access list of `sd` (owner and DACL read): open when the owner
// is an account other than Administrators, SYSTEM, TrustedInstaller and `runningUser`, when
// there is no access list at all, or when an allow rule that applies to the file itself
// gives another account a right to write, add, delete or change its rules or owner.
AccessFinding FindForeignAccess(PSECURITY_DESCRIPTOR sd, PSID runningUser);

// Reads the owner and the access list of `path` into `*sd` (freed with LocalFree);
// returns the system's error code, ERROR_SUCCESS when read.
typedef std::function<DWORD(const std::string& path, PSECURITY_DESCRIPTOR* sd)> SecurityReader;

// The file of the program folder that is open to another account, and why; empty `path`
// when the folder, "del_debug2.bat" and "PVLX.dll" are all protected. A file that does
// not exist is not judged (the folder's own rule decides who could add it).
struct FolderFinding {
    std::string path;
    std::string rule;
    bool Open() const { return !path.empty(); }
};
FolderFinding CheckProgramFolder(const std::string& folder, PSID runningUser, const SecurityReader& read);

// The paths CheckProgramFolder judges, in its order: the folder, "del_debug2.bat", "PVLX.dll".
std::vector<std::string> ProgramFolderTrustPaths(const std::string& folder);
// One of them: what makes it open, empty when protected. `isFile`: a file that does not
// exist is not judged.
FolderFinding JudgeTrustPath(const std::string& path, bool isFile, PSID runningUser, const SecurityReader& read);

// The log line of a start refused because of `open`.
std::string ProgramFolderOpenLine(const FolderFinding& open);

// The file system's access lists, read without opening the file for writing.
SecurityReader FileSecurityReader();

// The same with the file system's access lists and the account of this process.
FolderFinding CheckProgramFolder(const std::string& folder);
