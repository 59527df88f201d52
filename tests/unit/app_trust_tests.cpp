// What the program trusts of its own folder and of the system before it runs: the access
// rules of the program folder, the program, the clean-up batch file, the libraries beside
// it and the folders above it, and the single-instance lock in a namespace only
// administrators can make.
#include <gtest/gtest.h>

#include <windows.h>
#include <sddl.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/FolderTrust.h"
#include "app/InstanceLock.h"

namespace {

const char kUser[] = "S-1-5-21-1-2-3-1000";      // the account running the program
const char kOther[] = "S-1-5-21-1-2-3-1001";     // a standard user
const char kTrustedInstaller[] = "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";

// A security descriptor from SDDL, freed with the scope.
struct Sd {
    PSECURITY_DESCRIPTOR sd = nullptr;
    explicit Sd(const std::string& sddl) {
        EXPECT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.c_str(), SDDL_REVISION_1, &sd, nullptr))
            << sddl;
    }
    ~Sd() { ::LocalFree(sd); }
};

struct Sid {
    PSID sid = nullptr;
    explicit Sid(const char* text) { EXPECT_TRUE(::ConvertStringSidToSidA(text, &sid)); }
    ~Sid() { ::LocalFree(sid); }
};

const std::string kProtected = "D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)";

}  // namespace

TEST(FolderTrust, OwnerAndRulesOfOneFile) {
    Sid user(kUser);
    const std::string other = kOther;
    struct Case {
        std::string sddl;
        std::string rule;  // empty: protected
    } cases[] = {
        // Protected: owned by Administrators, SYSTEM, TrustedInstaller or the running user;
        // others may read and run only.
        {"O:BA" + kProtected, ""},
        {"O:SY" + kProtected, ""},
        {std::string("O:") + kTrustedInstaller + kProtected, ""},
        {std::string("O:") + kUser + "D:(A;;FA;;;" + kUser + ")(A;;0x1200a9;;;WD)", ""},
        // What Wine reports for a file of mode 644 (and 664: the group's bits count for nothing).
        {std::string("O:") + kUser + "D:(A;;FA;;;SY)(A;;FA;;;" + kUser + ")(A;;0x1200a9;;;WD)", ""},
        // A rule only for what is made inside does not apply to the file or folder itself; a
        // deny rule takes rights away.
        {"O:BA" + kProtected + "(A;OICIIO;GA;;;CO)(D;;FA;;;WD)", ""},
        // Open: another owner, no access list, a changing right for another account.
        {"O:" + other + kProtected, "Owner=" + other},
        {"O:BU" + kProtected, "Owner=S-1-5-32-545"},
        // Wine's rule for a file of mode 666 (chmod o+w).
        {"O:BAD:(A;;FA;;;SY)(A;;0x1301ff;;;WD)", "Account=S-1-1-0 Rights=0x001301FF"},
        {"O:BA" + kProtected + "(A;;0x2;;;BU)", "Account=S-1-5-32-545 Rights=0x00000002"},   // write / add a file
        {"O:BA" + kProtected + "(A;;0x4;;;AU)", "Account=S-1-5-11 Rights=0x00000004"},       // append / add a folder
        {"O:BA" + kProtected + "(A;;0x40;;;BU)", "Account=S-1-5-32-545 Rights=0x00000040"},  // delete a child
        {"O:BA" + kProtected + "(A;;SD;;;BU)", "Account=S-1-5-32-545 Rights=0x00010000"},    // delete
        {"O:BA" + kProtected + "(A;;WD;;;BU)", "Account=S-1-5-32-545 Rights=0x00040000"},    // re-rule
        {"O:BA" + kProtected + "(A;;WO;;;BU)", "Account=S-1-5-32-545 Rights=0x00080000"},    // take ownership
        {"O:BA" + kProtected + "(A;;GW;;;WD)", "Account=S-1-1-0 Rights=0x40000000"},
        {"O:BA" + kProtected + "(A;OICI;GA;;;" + other + ")", "Account=" + other + " Rights=0x10000000"},
        // An inherited rule (a folder that takes its parent's rules) counts as its own does.
        {"O:BAD:AI(A;ID;FA;;;BA)(A;ID;FA;;;SY)(A;ID;0x2;;;BU)", "Account=S-1-5-32-545 Rights=0x00000002"},
    };
    for (const Case& c : cases) {
        Sd sd(c.sddl);
        EXPECT_EQ(FindForeignAccess(sd.sd, user.sid).rule, c.rule) << c.sddl;
    }
    // No access list at all grants everyone everything.
    SECURITY_DESCRIPTOR noList;
    Sid admins("BA");
    ASSERT_TRUE(::InitializeSecurityDescriptor(&noList, SECURITY_DESCRIPTOR_REVISION));
    ASSERT_TRUE(::SetSecurityDescriptorOwner(&noList, admins.sid, FALSE));
    ASSERT_TRUE(::SetSecurityDescriptorDacl(&noList, TRUE, nullptr, FALSE));
    for (TrustRole role : {TrustRole::Content, TrustRole::Parent, TrustRole::Root})
        EXPECT_EQ(FindForeignAccess(&noList, user.sid, role).rule, "NoAccessList");
}

TEST(FolderTrust, AFolderAboveMustNotLetOthersRenameOrReRuleIt) {
    Sid user(kUser);
    const std::string other = kOther;
    const std::string ti = kTrustedInstaller;
    const std::string admins = "O:BAD:(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)";
    struct Case {
        std::string sddl;
        std::string parent, root;  // the finding as a parent and as the drive's root; empty: protected
    } cases[] = {
        {admins, "", ""},
        // A folder of Windows: TrustedInstaller's, full rights only for it, the others' only for
        // what is made inside ("C:\Program Files").
        {"O:" + ti + "D:P(A;;FA;;;" + ti + ")(A;OICIIO;GA;;;" + ti + ")(A;;0x1301bf;;;SY)(A;OICIIO;GA;;;SY)"
             "(A;;0x1301bf;;;BA)(A;OICIIO;GA;;;BA)(A;;0x1200a9;;;BU)(A;OICIIO;GXGR;;;BU)(A;OICIIO;GA;;;CO)",
         "", ""},
        // A system drive's and a data drive's root: users may add folders of their own and
        // change what they make, never rename or re-rule what others made.
        {"O:" + ti + "D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)(A;OICIIO;SDGXGWGR;;;AU)(A;;0x4;;;AU)",
         "", ""},
        {"O:BAD:(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)(A;CI;0x4;;;BU)(A;CIIO;0x2;;;BU)", "", ""},
        // The running account may do anything (a folder in its own profile).
        {std::string("O:") + kUser + "D:(A;OICI;FA;;;" + kUser + ")(A;OICI;FA;;;SY)", "", ""},
        // Writing into it adds only: not a right that renames or re-rules.
        {admins + "(A;;GW;;;BU)(A;;0x1bf;;;AU)", "", ""},
        // Another owner.
        {"O:" + other + admins.substr(4), "Owner=" + other, "Owner=" + other},
        // Delete (rename) the folder itself: a root cannot be renamed.
        {admins + "(A;;SD;;;BU)", "Account=S-1-5-32-545 Rights=0x00010000", ""},
        // A folder made below a data drive's root takes its Modify for Authenticated Users.
        {"O:BAD:AI(A;ID;FA;;;BA)(A;ID;FA;;;SY)(A;ID;0x1301bf;;;AU)(A;OICIIOID;SDGXGWGR;;;AU)(A;ID;0x1200a9;;;BU)",
         "Account=S-1-5-11 Rights=0x001301BF", ""},
        // Wine's rule for a folder of mode 777 (chmod o+w): delete a child as well.
        {"O:BAD:(A;;FA;;;SY)(A;;0x1301ff;;;WD)", "Account=S-1-1-0 Rights=0x001301FF",
         "Account=S-1-1-0 Rights=0x001301FF"},
        {admins + "(A;;0x40;;;BU)", "Account=S-1-5-32-545 Rights=0x00000040", "Account=S-1-5-32-545 Rights=0x00000040"},
        {admins + "(A;;WD;;;AU)", "Account=S-1-5-11 Rights=0x00040000", "Account=S-1-5-11 Rights=0x00040000"},
        {admins + "(A;;WO;;;AU)", "Account=S-1-5-11 Rights=0x00080000", "Account=S-1-5-11 Rights=0x00080000"},
        {admins + "(A;;GA;;;WD)", "Account=S-1-1-0 Rights=0x10000000", "Account=S-1-1-0 Rights=0x10000000"},
        {admins + "(A;ID;WD;;;" + other + ")", "Account=" + other + " Rights=0x00040000",
         "Account=" + other + " Rights=0x00040000"},
    };
    for (const Case& c : cases) {
        Sd sd(c.sddl);
        EXPECT_EQ(FindForeignAccess(sd.sd, user.sid, TrustRole::Parent).rule, c.parent) << c.sddl;
        EXPECT_EQ(FindForeignAccess(sd.sd, user.sid, TrustRole::Root).rule, c.root) << c.sddl;
    }
}

namespace {

// A made-up file system for the judgement: each path's attributes and rules, and the
// calls it got.
struct FakeTree {
    struct Entry {
        DWORD attributes;
        std::string sddl;  // or "#<error>" for rules that cannot be read
    };
    std::map<std::string, Entry> paths;
    std::map<std::string, std::vector<std::string>> libraries;  // folder -> names of its DLLs
    std::vector<std::string> asked;                            // the paths whose rules were read

    void Folder(const std::string& path, const std::string& sddl) { paths[path] = {FILE_ATTRIBUTE_DIRECTORY, sddl}; }
    void File(const std::string& path, const std::string& sddl) { paths[path] = {FILE_ATTRIBUTE_ARCHIVE, sddl}; }

    TrustReader Reader() {
        TrustReader read;
        read.security = [this](const std::string& path, PSECURITY_DESCRIPTOR* sd) {
            asked.push_back(path);
            auto it = paths.find(path);
            if (it == paths.end()) return static_cast<DWORD>(ERROR_FILE_NOT_FOUND);
            if (it->second.sddl[0] == '#') return static_cast<DWORD>(std::stoul(it->second.sddl.substr(1)));
            EXPECT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorA(it->second.sddl.c_str(),
                                                                               SDDL_REVISION_1, sd, nullptr))
                << it->second.sddl;
            return static_cast<DWORD>(ERROR_SUCCESS);
        };
        read.attributes = [this](const std::string& path, DWORD* attributes) {
            auto it = paths.find(path);
            *attributes = it == paths.end() ? INVALID_FILE_ATTRIBUTES : it->second.attributes;
            return it == paths.end() ? static_cast<DWORD>(ERROR_FILE_NOT_FOUND) : static_cast<DWORD>(ERROR_SUCCESS);
        };
        read.libraries = [this](const std::string& folder) { return libraries[folder]; };
        return read;
    }
};

const std::string kAdmins = "O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)";
const std::string kWineOpen = "O:BAD:(A;;FA;;;SY)(A;;0x1301ff;;;WD)";  // chmod o+w under Wine
const std::string kSystemRoot = std::string("O:") + kTrustedInstaller +
                                "D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)(A;OICIIO;SDGXGWGR;;;AU)"
                                "(A;;0x4;;;AU)";
// A folder made by an administrator below a data drive's root, with the root's rules.
const std::string kMadeBelowDataRoot =
    "O:BAD:AI(A;ID;FA;;;BA)(A;ID;FA;;;SY)(A;ID;0x1301bf;;;AU)(A;OICIIOID;SDGXGWGR;;;AU)(A;ID;0x1200a9;;;BU)";

}  // namespace

TEST(FolderTrust, TheProgramItsFilesItsLibrariesAndTheFoldersAboveAreEachJudged) {
    Sid user(kUser);
    const std::string folder = "C:\\Program Files\\Velmarintek\\VRNCreator";
    const std::string exe = folder + "\\VRNCreator.exe", bat = folder + "\\del_debug2.bat";
    const std::string dll = folder + "\\PVLX.dll", dep = folder + "\\pvlxdep.dll";
    const std::string host = folder + "\\VRNHost32.exe";
    const std::string maker = "C:\\Program Files\\Velmarintek", programs = "C:\\Program Files", root = "C:\\";
    auto installed = [&] {
        FakeTree t;
        for (const std::string& f : {folder, maker}) t.Folder(f, kAdmins);
        t.Folder(programs, std::string("O:") + kTrustedInstaller + "D:P(A;;FA;;;" + kTrustedInstaller +
                               ")(A;;0x1301bf;;;SY)(A;OICIIO;GA;;;SY)(A;;0x1301bf;;;BA)(A;OICIIO;GA;;;BA)"
                               "(A;;0x1200a9;;;BU)(A;OICIIO;GXGR;;;BU)(A;OICIIO;GA;;;CO)");
        t.Folder(root, kSystemRoot);
        for (const std::string& f : {exe, bat, dll, dep}) t.File(f, kAdmins);
        // The listing has the library too, in any case.
        t.libraries[folder] = {"pvlxdep.dll", "pvlx.DLL"};
        return t;
    };
    {
        FakeTree t = installed();
        EXPECT_FALSE(CheckProgramFolder(folder, exe, user.sid, t.Reader()).Open());
        EXPECT_EQ(t.asked, (std::vector<std::string>{folder, exe, bat, dll, dep, maker, programs, root}));
    }
    struct Case {
        const char* what;
        std::function<void(FakeTree&)> change;
        std::string path, rule;  // empty path: protected
    } cases[] = {
        {"the folder open", [&](FakeTree& t) { t.Folder(folder, kWineOpen); }, folder,
         "Account=S-1-1-0 Rights=0x001301FF"},
        {"the program open", [&](FakeTree& t) { t.File(exe, kWineOpen); }, exe, "Account=S-1-1-0 Rights=0x001301FF"},
        {"the batch file open", [&](FakeTree& t) { t.File(bat, kWineOpen); }, bat, "Account=S-1-1-0 Rights=0x001301FF"},
        {"the library another's", [&](FakeTree& t) { t.File(dll, std::string("O:") + kOther + kAdmins.substr(4)); },
         dll, std::string("Owner=") + kOther},
        {"a library of the library open", [&](FakeTree& t) { t.File(dep, kWineOpen); }, dep,
         "Account=S-1-1-0 Rights=0x001301FF"},
        {"a library host open", [&](FakeTree& t) { t.File(host, kWineOpen); }, host, "Account=S-1-1-0 Rights=0x001301FF"},
        // A missing batch file or library is not judged; the folder decides who could add it.
        {"no batch file, no library",
         [&](FakeTree& t) {
             t.paths.erase(bat);
             t.paths.erase(dll);
             t.libraries[folder] = {"pvlxdep.dll"};
         },
         "", ""},
        // Rules that cannot be read count as open.
        {"the library's rules unreadable", [&](FakeTree& t) { t.File(dll, "#5"); }, dll, "LastError=5"},
        {"the folder's rules unreadable", [&](FakeTree& t) { t.Folder(folder, "#3"); }, folder, "LastError=3"},
        {"the folder's attributes unreadable", [&](FakeTree& t) { t.paths.erase(folder); }, folder, "LastError=2"},
        // Above: the maker's folder renamable by users, the root's rules re-rulable.
        {"a parent renamable", [&](FakeTree& t) { t.Folder(maker, kAdmins + "(A;;SD;;;BU)"); }, maker,
         "Account=S-1-5-32-545 Rights=0x00010000"},
        {"a parent whose children users may delete", [&](FakeTree& t) { t.Folder(programs, kAdmins + "(A;;0x40;;;BU)"); },
         programs, "Account=S-1-5-32-545 Rights=0x00000040"},
        {"a parent another's", [&](FakeTree& t) { t.Folder(maker, std::string("O:") + kOther + kAdmins.substr(4)); },
         maker, std::string("Owner=") + kOther},
        {"the root renamable (it cannot be)", [&](FakeTree& t) { t.Folder(root, kAdmins + "(A;;SD;;;BU)"); }, "", ""},
        {"the root re-rulable", [&](FakeTree& t) { t.Folder(root, kAdmins + "(A;;WD;;;BU)"); }, root,
         "Account=S-1-5-32-545 Rights=0x00040000"},
        // A junction or symbolic link at the folder or above it, whatever its rules.
        {"the folder a link",
         [&](FakeTree& t) { t.paths[folder].attributes |= FILE_ATTRIBUTE_REPARSE_POINT; }, folder, "ReparsePoint"},
        {"a parent a link", [&](FakeTree& t) { t.paths[maker].attributes |= FILE_ATTRIBUTE_REPARSE_POINT; }, maker,
         "ReparsePoint"},
        // What the drive letter names is the system's (Wine shows its drive's own link so).
        {"the root a link", [&](FakeTree& t) { t.paths[root].attributes |= FILE_ATTRIBUTE_REPARSE_POINT; }, "", ""},
        // A file that is a link is judged by the rules of what it names.
        {"the library a link", [&](FakeTree& t) { t.paths[dll].attributes |= FILE_ATTRIBUTE_REPARSE_POINT; }, "", ""},
    };
    for (const Case& c : cases) {
        FakeTree t = installed();
        c.change(t);
        FolderFinding f = CheckProgramFolder(folder, exe, user.sid, t.Reader());
        EXPECT_EQ(f.path, c.path) << c.what;
        EXPECT_EQ(f.rule, c.rule) << c.what;
    }
}

TEST(FolderTrust, AFolderAtTheRootOfADataDrivePassesAndOneBelowAMadeFolderDoesNot) {
    Sid user(kUser);
    const std::string dataRoot = "O:BAD:AI(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICIIO;SDGXGWGR;;;AU)(A;;0x4;;;AU)"
                                 "(A;OICI;0x1200a9;;;BU)";
    struct Case {
        std::string folder;
        std::vector<std::string> above;  // its parents, the nearest first
        std::string path, rule;
    } cases[] = {
        {"D:\\VRNCreator", {"D:\\"}, "", ""},
        {"D:\\VRNCreator\\", {"D:\\"}, "", ""},
        {"\\\\server\\tools\\VRNCreator", {"\\\\server\\tools\\"}, "", ""},
        {"D:\\Tools\\VRNCreator", {"D:\\Tools", "D:\\"}, "D:\\Tools", "Account=S-1-5-11 Rights=0x001301BF"},
        // The program at a drive's root has no folder above it.
        {"D:\\", {}, "", ""},
    };
    for (const Case& c : cases) {
        FakeTree t;
        t.Folder(c.folder, kAdmins);
        for (const std::string& above : c.above) t.Folder(above, above.back() == '\\' ? dataRoot : kMadeBelowDataRoot);
        FolderFinding f = CheckProgramFolder(c.folder, c.folder + "\\VRNCreator.exe", user.sid, t.Reader());
        EXPECT_EQ(f.path, c.path) << c.folder;
        EXPECT_EQ(f.rule, c.rule) << c.folder;
        std::vector<std::string> asked{c.folder};
        asked.insert(asked.end(), c.above.begin(), c.above.end());
        if (c.path.empty()) {
            EXPECT_EQ(t.asked, asked) << c.folder;
        }
    }
}

namespace {

// The kernel's named objects as the lock sees them, with the calls it made.
struct FakeLockCalls : IInstanceLockCalls {
    bool boundaries = true;        // the system has private namespaces
    bool namespaceExists = false;  // another instance made it
    DWORD namespaceError = 0;      // CreatePrivateNamespace fails with this (0: it does not)
    std::map<std::string, DWORD> refused;  // CreateMutex of the name fails with this
    std::map<std::string, int> mutexes;  // name -> times asked for
    std::vector<std::string> calls;
    std::map<HANDLE, std::string> handles;
    uintptr_t next = 0x100;

    // The real object standing in for the mutex of `name`: one of this process, so the
    // test sees when the lock closes its handle.
    static std::string Real(const std::string& name) {
        std::string real = "VRNLockTest." + name;
        for (char& c : real)
            if (c == '\\') c = '.';
        return real;
    }
    // Whether a mutex of `name` exists now, as another program would find it.
    static bool Exists(const std::string& name) {
        HANDLE h = ::OpenMutexA(SYNCHRONIZE, FALSE, Real(name).c_str());
        if (h) ::CloseHandle(h);
        return h != nullptr;
    }

    HANDLE New(const std::string& what) {
        HANDLE h = reinterpret_cast<HANDLE>(next += 4);
        handles[h] = what;
        return h;
    }
    HANDLE CreateAdminBoundary(const wchar_t*) override {
        calls.push_back("boundary");
        if (!boundaries) {
            ::SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
            return nullptr;
        }
        return New("boundary");
    }
    void DeleteBoundary(HANDLE) override { calls.push_back("delete boundary"); }
    HANDLE CreateNamespace(HANDLE, const wchar_t*) override {
        calls.push_back("create namespace");
        if (namespaceError || namespaceExists) {
            ::SetLastError(namespaceError ? namespaceError : ERROR_ALREADY_EXISTS);
            return nullptr;
        }
        namespaceExists = true;
        return New("namespace");
    }
    HANDLE OpenNamespace(HANDLE, const wchar_t*) override {
        calls.push_back("open namespace");
        return New("namespace");
    }
    void CloseNamespace(HANDLE) override { calls.push_back("close namespace"); }
    HANDLE CreateMutexNamed(const std::string& name) override {
        calls.push_back("mutex " + name);
        ++mutexes[name];
        if (refused.count(name)) {
            ::SetLastError(refused[name]);
            return nullptr;
        }
        return ::CreateMutexA(nullptr, FALSE, Real(name).c_str());
    }
};

}  // namespace

TEST(InstanceLock, TheMutexLivesInTheAdministratorsNamespace) {
    FakeLockCalls k;
    {
        CInstanceLock first(k);
        EXPECT_EQ(first.Take(), CInstanceLock::LOCK_TAKEN);
        EXPECT_EQ(first.Note(), "");
        EXPECT_EQ(first.MutexName(), "VRNCreator\\TW482_VRNCREATOR_MTX");
        // A second instance opens the namespace the first made and finds the lock taken.
        CInstanceLock second(k);
        EXPECT_EQ(second.Take(), CInstanceLock::LOCK_ALREADY_RUNNING);
    }
    // The plain name is only made by the instance that runs, after its lock, to be seen.
    EXPECT_EQ(k.calls, (std::vector<std::string>{
                           "boundary", "create namespace", "mutex VRNCreator\\TW482_VRNCREATOR_MTX",
                           "mutex TW482_VRNCREATOR_MTX",
                           "boundary", "create namespace", "open namespace", "mutex VRNCreator\\TW482_VRNCREATOR_MTX",
                           "close namespace", "delete boundary", "close namespace", "delete boundary"}));
}

// Other programs find a running instance by the plain name, but that name decides
// nothing: made before by anyone, or impossible to make, the instance runs all the same.
TEST(InstanceLock, ThePlainNameIsShownBesideTheLockAndNeverBlocksIt) {
    const std::string plain = "TW482_VRNCREATOR_MTX";
    struct Case {
        const char* name;
        bool madeBefore;   // another program made the plain name first
        DWORD refused;     // making it fails with this (0: it does not)
        const char* note;
    } cases[] = {
        {"free", false, 0, ""},
        {"made before", true, 0, ""},
        {"refused", false, ERROR_ACCESS_DENIED,
         "@@@ ERROR : Failed to CreateMutex TW482_VRNCREATOR_MTX for other programs ( LastError=5 ) : they do not "
         "see this instance running @@@"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeLockCalls k;
        if (c.refused) k.refused[plain] = c.refused;
        HANDLE before = c.madeBefore ? ::CreateMutexA(nullptr, FALSE, FakeLockCalls::Real(plain).c_str()) : nullptr;
        {
            CInstanceLock lock(k);
            EXPECT_EQ(lock.Take(), CInstanceLock::LOCK_TAKEN);
            EXPECT_TRUE(lock.Held());
            EXPECT_EQ(lock.Note(), c.note);
            EXPECT_EQ(k.mutexes[plain], 1);
            EXPECT_TRUE(FakeLockCalls::Exists("VRNCreator\\" + plain));
            EXPECT_EQ(FakeLockCalls::Exists(plain), !c.refused);
            {
                // The lock in the namespace still decides for the next instance.
                CInstanceLock second(k);
                EXPECT_EQ(second.Take(), CInstanceLock::LOCK_ALREADY_RUNNING);
            }
            lock.Close();
            EXPECT_FALSE(FakeLockCalls::Exists("VRNCreator\\" + plain));
            EXPECT_EQ(FakeLockCalls::Exists(plain), c.madeBefore);
        }
        if (before) ::CloseHandle(before);
    }
}

TEST(InstanceLock, WithoutPrivateNamespacesThePlainNameIsUsedAndSaid) {
    FakeLockCalls k;
    k.boundaries = false;
    CInstanceLock first(k), second(k);
    EXPECT_EQ(first.Take(), CInstanceLock::LOCK_TAKEN);
    EXPECT_EQ(first.MutexName(), "TW482_VRNCREATOR_MTX");
    EXPECT_EQ(first.Note(), "Instance lock without a private namespace ( LastError=120 ) : the plain name "
                            "TW482_VRNCREATOR_MTX is used");
    EXPECT_EQ(second.Take(), CInstanceLock::LOCK_ALREADY_RUNNING);
    // The plain name is the lock itself here, made once by each instance.
    EXPECT_EQ(k.mutexes["TW482_VRNCREATOR_MTX"], 2);
}

TEST(InstanceLock, ANamespaceThatCannotBeMadeEndsTheStartNotTheProtection) {
    // Access denied (a process without the Administrators group): no lock at all, never
    // the plain name.
    FakeLockCalls k;
    k.namespaceError = ERROR_ACCESS_DENIED;
    CInstanceLock lock(k);
    EXPECT_EQ(lock.Take(), CInstanceLock::LOCK_FAILED);
    EXPECT_EQ(lock.Error(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_STREQ(lock.Step(), "CreatePrivateNamespace");
    EXPECT_FALSE(lock.Held());
    EXPECT_TRUE(k.mutexes.empty());
}
