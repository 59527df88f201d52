// The walk down a folder path of the shared data root. The root is open to every account,
// and the program runs as an administrator: every folder on the way, from the drive's top
// folder down, is opened without following a junction or symbolic link and held open, so
// that nothing is made or written through a link and no name can be swapped between the
// check and the use. A folder that is missing is made with its protected rule in the same
// call that makes it.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "framework/Raii.h"

// What the walk learns of one folder it opened.
struct FolderFacts {
    DWORD error = 0;        // 0: opened; ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND: missing
    bool link = false;      // a junction, symbolic link or other reparse point
    bool folder = true;     // false: a file has the folder's name
    bool trustedOwner = true;  // owned by the administrators, SYSTEM, TrustedInstaller or this account
};

// The file system as the walk sees it: a chain of held folders, one opened inside the last.
class IFolderSystem {
public:
    virtual ~IFolderSystem() = default;
    // Opens and holds the drive's top folder ("C:\"); 0 or the system's error.
    virtual DWORD OpenTop(const std::string& top) = 0;
    // Opens `name` inside the folder held last, without following a link, and holds it
    // when it opened.
    virtual FolderFacts OpenNext(const std::string& name) = 0;
    // Makes the folder `name` inside the folder held last, with the protected rule; 0,
    // ERROR_ALREADY_EXISTS or another error.
    virtual DWORD MakeNext(const std::string& name) = 0;
    // Waits before a folder that another program holds is tried again.
    virtual void Pause(DWORD ms) { ::Sleep(ms); }
    // Whether the drive of the top folder keeps access rules and owners (FAT32 and exFAT
    // keep none); asked after OpenTop.
    virtual bool KeepsAccessRules() { return true; }
};

// Held: another program has a folder of the path open without sharing it (a sharing
// violation after one short retry).
enum class WalkRefusal { None, CannotOpen, Link, NotAFolder, ForeignOwner, CannotMake, Held };

// How long the walk waits before it tries a folder held by another program once more.
const DWORD kHeldFolderRetryMs = 300;

struct WalkResult {
    WalkRefusal refusal = WalkRefusal::None;
    std::string path;  // where the walk stopped: the folder refused, as a path text
    DWORD error = 0;
    // The drive keeps no access rules: nobody owns its folders, so no owner was judged
    // (links were still refused).
    bool noAccessRules = false;
    bool Ok() const { return refusal == WalkRefusal::None; }
};

// The folders of `path` below its drive's top folder ("C:\a\b" gives "a", "b"); false for a
// path that does not begin with a drive letter, a colon and a backslash, or that holds an
// empty, "." or ".." component.
bool FolderSteps(const std::string& path, std::vector<std::string>* steps);

// Walks `path` ("X:\a\b\c") from the drive's top folder down; with `make`, a missing folder
// is made (when another one was made there meanwhile, it is opened and checked instead).
// On a drive that keeps no access rules the owners are not judged.
WalkResult WalkFolderPath(IFolderSystem& fs, const std::string& path, bool make);

// Protected rule of the folders the program makes below the data root: administrators and
// the system have full control; everyone may list, traverse, read, add files and add
// folders; what an account adds is that account's to change (creator owner); nobody else
// may delete, rename or re-rule. Inherited by what is made inside.
extern const char kFolderAccessSddl[];

// The real file system: the held folders are open without sharing delete, so on Windows
// nobody can rename or remove them while they are held.
class CHeldFolders : public IFolderSystem {
public:
    CHeldFolders();
    ~CHeldFolders() override;
    CHeldFolders(const CHeldFolders&) = delete;
    CHeldFolders& operator=(const CHeldFolders&) = delete;

    DWORD OpenTop(const std::string& top) override;
    FolderFacts OpenNext(const std::string& name) override;
    DWORD MakeNext(const std::string& name) override;
    bool KeepsAccessRules() override;

    // Opens and holds `path` as the system finds it, links followed (a folder the engineer
    // chose outside the data root); 0 or the system's error.
    DWORD OpenWhole(const std::string& path);

    // The folder held last (null when none).
    HANDLE Last() const { return m_held.empty() ? nullptr : m_held.back().Get(); }
    // The path text of the folder held last.
    const std::string& Path() const { return m_path; }
    // Closes every folder held; none is held then.
    void Close();

private:
    DWORD HoldFirst(const std::string& path, const std::string& shownAs);

    std::vector<fw::Handle> m_held;
    std::string m_path;
    std::vector<BYTE> m_self;  // this account's SID
};

// The one owner rule of the program, its checker and its data root, also for the accounts
// an access rule names: Administrators, SYSTEM, TrustedInstaller and `runningUser` (the
// account running the program; may be null) are trusted.
bool IsTrustedAccount(PSID sid, PSID runningUser);
// Whether the owner of an open file or folder is trusted (IsTrustedAccount, with `self`
// this account's SID).
bool HasTrustedOwner(HANDLE h, const void* self);
// The SID of the account running the program.
std::vector<BYTE> CurrentAccountSid();
// Whether the drive of the open file or folder `h` keeps access rules (its volume has
// persistent ACLs); true when the volume's flags cannot be read, so owners are then judged.
bool VolumeKeepsAccessRules(HANDLE h);
// A junction, symbolic link or other reparse point, as the open handle (opened without
// following it) or, where the system opened what it names, its path text says.
bool IsLink(HANDLE h, const std::string& path);
