// What the program trusts of its own folder and of the system before it runs: the access
// rules of the program folder, the clean-up batch file and the scanner library, and the
// single-instance lock in a namespace only administrators can make.
#include <gtest/gtest.h>

#include <windows.h>
#include <sddl.h>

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
        // A rule only for what is made inside does not apply to the folder itself; a deny
        // rule takes rights away.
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
    EXPECT_EQ(FindForeignAccess(&noList, user.sid).rule, "NoAccessList");
}

TEST(FolderTrust, TheFolderTheBatchFileAndTheLibraryAreEachJudged) {
    Sid user(kUser);
    const std::string folder = "C:\\Program Files\\VRNCreator";
    const std::string bat = folder + "\\del_debug2.bat", dll = folder + "\\PVLX.dll";
    const std::string open = "O:BAD:(A;;FA;;;SY)(A;;0x1301ff;;;WD)";
    struct Case {
        std::map<std::string, std::string> files;  // path -> SDDL, or "#<error>" for a failed read
        std::string path, rule;
    } cases[] = {
        {{{folder, "O:BA" + kProtected}, {bat, "O:BA" + kProtected}, {dll, "O:BA" + kProtected}}, "", ""},
        // A missing batch file or library is not judged; the folder decides who could add it.
        {{{folder, "O:BA" + kProtected}}, "", ""},
        {{{folder, open}, {bat, "O:BA" + kProtected}, {dll, "O:BA" + kProtected}}, folder,
         "Account=S-1-1-0 Rights=0x001301FF"},
        {{{folder, "O:BA" + kProtected}, {bat, open}, {dll, "O:BA" + kProtected}}, bat,
         "Account=S-1-1-0 Rights=0x001301FF"},
        {{{folder, "O:BA" + kProtected}, {bat, "O:BA" + kProtected}, {dll, std::string("O:") + kOther + kProtected}},
         dll, std::string("Owner=") + kOther},
        // Rules that cannot be read count as open.
        {{{folder, "O:BA" + kProtected}, {dll, "#5"}}, dll, "LastError=5"},
        {{{folder, "#3"}}, folder, "LastError=3"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> asked;
        FolderFinding f = CheckProgramFolder(folder, user.sid, [&](const std::string& path, PSECURITY_DESCRIPTOR* sd) {
            asked.push_back(path);
            auto it = c.files.find(path);
            if (it == c.files.end()) return static_cast<DWORD>(ERROR_FILE_NOT_FOUND);
            if (it->second[0] == '#') return static_cast<DWORD>(std::stoul(it->second.substr(1)));
            EXPECT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorA(it->second.c_str(), SDDL_REVISION_1, sd,
                                                                               nullptr));
            return static_cast<DWORD>(ERROR_SUCCESS);
        });
        EXPECT_EQ(f.path, c.path) << c.path;
        EXPECT_EQ(f.rule, c.rule) << c.path;
        if (c.path.empty()) {
            EXPECT_EQ(asked, (std::vector<std::string>{folder, bat, dll}));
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
            lock.Release();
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
