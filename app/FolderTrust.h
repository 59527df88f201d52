// Whether what the program runs and loads is kept from every account but the
// administrators, the system and the account running the program: the program folder,
// the program itself, the clean-up batch file, every library beside it, and the folders
// above it. The program runs elevated: a file that a standard user may write, delete or
// re-rule there, or a folder above it that such a user may rename or re-rule (and so put
// another folder in its place), would run or load with administrator rights.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "framework/Win.h"

// What makes one path open to another account; empty `rule` when it is protected.
// `rule` reads "Owner=<SID>", "Account=<SID> Rights=0x<mask>", "NoAccessList",
// "ReparsePoint" (a junction or symbolic link in the path's place) or "LastError=<code>"
// (its attributes or access list could not be read).
struct AccessFinding {
    std::string rule;
    bool Open() const { return !rule.empty(); }
};

// What a path is to the program, and so which rights of another account make it open.
enum class TrustRole {
    // The program folder and its files: any right to write, add, delete, change its
    // attributes, rules or owner.
    Content,
    // A folder above the program folder: a right to rename or delete it, to delete what it
    // holds, or to change its rules or owner.
    Parent,
    // The drive's root: as a parent, but a root cannot be renamed or deleted, so a right to
    // delete the root itself does not count.
    Root,
};


// Judges the owner and the access list of `sd` (owner and DACL read) for a path of `role`:
// open when the owner is not trusted, when there is no access list at all, or when an
// allow rule that applies to the path itself, inherited or not, gives another account one
// of the role's rights.
AccessFinding FindForeignAccess(PSECURITY_DESCRIPTOR sd, PSID runningUser, TrustRole role = TrustRole::Content);

// Reads the owner and the access list of `path` into `*sd` (the caller's, freed with
// LocalFree: a fw::LocalMemory);
// returns the system's error code, ERROR_SUCCESS when read.
typedef std::function<DWORD(const std::string& path, PSECURITY_DESCRIPTOR* sd)> SecurityReader;

// What the judgement reads of the file system.
struct TrustReader {
    SecurityReader security;
    // The path's attributes into `*attributes`; returns the system's error code.
    std::function<DWORD(const std::string& path, DWORD* attributes)> attributes;
    // The names of the files (not folders) in `folder` whose names end in ".dll".
    std::function<std::vector<std::string>(const std::string& folder)> libraries;
};

// The file system's: attributes and access lists read without opening anything for writing.
TrustReader FileTrustReader();

// One path the judgement looks at.
struct TrustPath {
    std::string path;
    TrustRole role;
    bool folder;  // a folder: refused as a junction or symbolic link (below the root)
};

// What the program judges of the program folder `folder`, in its order: the folder, the
// program `program` (the running module's own file), "del_debug2.bat", "PVLX.dll", the
// library hosts "VRNHost64.exe" and "VRNHost32.exe", the other ".dll" files of the folder,
// then each folder above it up to the drive's root. A
// file that does not exist is left out (the folder's own rule decides who could add it).
std::vector<TrustPath> ProgramFolderTrustPaths(const std::string& folder, const std::string& program,
                                               const TrustReader& read);

// The path that is open to another account, and why; empty `path` when protected.
struct FolderFinding {
    std::string path;
    std::string rule;
    bool Open() const { return !path.empty(); }
};
// One path of the list: a folder's attributes first (a reparse point is refused, except at
// the drive's root), then its owner and rules for its role. A file that has gone meanwhile
// is not judged.
FolderFinding JudgeTrustPath(const TrustPath& item, PSID runningUser, const TrustReader& read);

// The first open path of ProgramFolderTrustPaths; empty when all are protected.
FolderFinding CheckProgramFolder(const std::string& folder, const std::string& program, PSID runningUser,
                                 const TrustReader& read);

// The log line of a start refused because of `open`.
std::string ProgramFolderOpenLine(const FolderFinding& open);

// The same for the running program: its own file and folder, the file system's access
// lists and the account of this process.
FolderFinding CheckProgramFolder();
