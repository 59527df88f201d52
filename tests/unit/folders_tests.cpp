// The data root and its folders (the log's among them), the folder walk and its access
// rules, the program's folder and the version text.
#include <gtest/gtest.h>

#include "framework/Win.h"
#include <sddl.h>
#include <aclapi.h>

#include <winternl.h>

#include <algorithm>
#include <map>
#include <vector>

#include "folders/DataRoot.h"
#include "folders/FileVersion.h"
#include "folders/FolderWalk.h"
#include "folders/ProgramFolder.h"
#include "framework/FileByHandle.h"
#include "framework/Text.h"
#include "log/LogFile.h"
#include "log/LogFolder.h"

TEST(VersionText, FormatsMajorMinorLetterBuild) {
    struct Case { WORD a, b, c, d; const char* text; } cases[] = {
        {10, 1, 0, 0, "10.001.00"},
        {10, 1, 1, 5, "10.001A.05"},
        {10, 1, 2, 5, "10.001B.05"},
        {2, 15, 0, 123, "2.015.123"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(FormatVersionText(MAKELONG(k.b, k.a), MAKELONG(k.d, k.c)), k.text) << k.text;
}

TEST(VersionText, OwnFileAndFileWithoutResource) {
    // The test program has no version resource.
    EXPECT_EQ(GetVersionText(), "");
    EXPECT_EQ(GetVersionText("C:\\no\\such\\file.exe"), "");
}

TEST(Folders, PathsOfTheDataRoot) {
    EXPECT_EQ(DataRootPath('C'), "C:\\Velmarintek\\Printer\\IJCommon");
    EXPECT_EQ(DataRootPath('D'), "D:\\Velmarintek\\Printer\\IJCommon");
    SYSTEMTIME day = {};
    day.wYear = 2026;
    day.wMonth = 1;
    day.wDay = 2;
    EXPECT_EQ(LogFolderPath("R:\\x", day), "R:\\x\\Log\\20260102");
}

TEST(Folders, ModuleFolderHasNoTrailingBackslash) {
    std::string folder = GetModuleFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder.back(), '\\');
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    EXPECT_EQ(std::string(path).rfind(folder + "\\", 0), 0u);
}

TEST(Folders, LogAndTempFoldersAreMadeOnceAndReturnedWithoutBackslash) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    std::string log = GetLogFolder('C');
    EXPECT_EQ(log, LogFolderPath(DataRootPath('C'), now));
    DWORD attributes = GetFileAttributesA(log.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
    // A second call finds it and changes nothing.
    EXPECT_EQ(GetLogFolder('C'), log);
    EXPECT_EQ(GetTempFolder('C'), DataRootPath('C') + "\\Temp");
}

TEST(Folders, WithoutARootNothingIsMadeAtTheTopOfTheDrive) {
    EXPECT_EQ(LogFolderUnder(""), "");
    EXPECT_EQ(TempFolderUnder(""), "");
    // A folder on a drive that does not exist cannot be made.
    EXPECT_EQ(MakeFolder("Q:\\Velmarintek\\Printer"), "");
}

TEST(Folders, AnExistingPathIsReturnedUnchangedEvenWhenItIsAFile) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::string file = std::string(temp) + "vrn-folder-test.txt";
    HANDLE h = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    EXPECT_EQ(MakeFolder(file), file);
    DeleteFileA(file.c_str());
    std::string fresh = std::string(temp) + "vrn-folder-test\\a\\b";
    EXPECT_EQ(MakeFolder(fresh), fresh);
    EXPECT_TRUE(GetFileAttributesA(fresh.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    RemoveDirectoryA(fresh.c_str());
    RemoveDirectoryA((std::string(temp) + "vrn-folder-test\\a").c_str());
    RemoveDirectoryA((std::string(temp) + "vrn-folder-test").c_str());
}

// Everyone may look, traverse and add; nobody but the administrators and the system may
// delete, rename or re-rule what the program made, and what an account adds is its own.
TEST(FolderAccess, EveryoneMayAddButNotDeleteOrReRule) {
    PSECURITY_DESCRIPTOR sd = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(kFolderAccessSddl, SDDL_REVISION_1, &sd, nullptr));
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ASSERT_TRUE(GetSecurityDescriptorControl(sd, &control, &revision));
    EXPECT_TRUE(control & SE_DACL_PROTECTED);
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(sd, &present, &dacl, &defaulted));
    ASSERT_TRUE(present && dacl);
    const DWORD kNever = DELETE | WRITE_DAC | WRITE_OWNER | FILE_DELETE_CHILD | GENERIC_ALL | GENERIC_WRITE;
    DWORD everyoneOnFolders = 0, everyoneOnFiles = 0, creatorOwner = 0;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        ACCESS_ALLOWED_ACE* ace = nullptr;
        ASSERT_TRUE(GetAce(dacl, i, reinterpret_cast<void**>(&ace)));
        ASSERT_EQ(ace->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
        PSID sid = &ace->SidStart;
        BYTE flags = ace->Header.AceFlags;
        if (IsWellKnownSid(sid, WinWorldSid)) {
            EXPECT_EQ(ace->Mask & kNever, 0u);
            if (!(flags & INHERIT_ONLY_ACE)) everyoneOnFolders |= ace->Mask;
            if (flags & OBJECT_INHERIT_ACE) everyoneOnFiles |= ace->Mask;
        } else if (IsWellKnownSid(sid, WinCreatorOwnerSid)) {
            EXPECT_TRUE(flags & INHERIT_ONLY_ACE);
            EXPECT_EQ(ace->Mask & (WRITE_DAC | WRITE_OWNER), 0u);
            creatorOwner |= ace->Mask;
        } else {
            EXPECT_TRUE(IsWellKnownSid(sid, WinBuiltinAdministratorsSid) || IsWellKnownSid(sid, WinLocalSystemSid));
            EXPECT_EQ(ace->Mask, static_cast<DWORD>(FILE_ALL_ACCESS));
        }
    }
    const DWORD list = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | READ_CONTROL;
    EXPECT_EQ(everyoneOnFolders & list, list);
    EXPECT_EQ(everyoneOnFiles & (FILE_WRITE_DATA | FILE_APPEND_DATA), 0u);
    EXPECT_EQ(creatorOwner & (FILE_WRITE_DATA | DELETE), static_cast<DWORD>(FILE_WRITE_DATA | DELETE));
    LocalFree(sd);
}

TEST(Folders, PathSpellingsOfOneFolder) {
    const std::vector<std::string> names = {"SERVICE-PC"};
    struct Case { const char* in; const char* out; } cases[] = {
        {"C:\\Velmarintek\\x", "C:\\Velmarintek\\x"},
        {"\\\\?\\C:\\Velmarintek\\x", "C:\\Velmarintek\\x"},
        {"\\\\localhost\\C$\\Velmarintek\\x", "C:\\Velmarintek\\x"},
        {"\\\\?\\UNC\\service-pc\\d$\\Velmarintek", "d:\\Velmarintek"},
        {"\\\\127.0.0.1\\C$", "C:\\"},
        {"C:/Velmarintek/x", "C:\\Velmarintek\\x"},
        // Another computer's share, or a share that is no drive, stays a share.
        {"\\\\other\\C$\\Velmarintek", "\\\\other\\C$\\Velmarintek"},
        {"\\\\localhost\\tables\\x", "\\\\localhost\\tables\\x"},
        {"\\\\localhost\\C$x\\y", "\\\\localhost\\C$x\\y"},
    };
    for (const auto& k : cases) EXPECT_EQ(PlainDrivePath(k.in, names), k.out) << k.in;

    const std::string root = DataRootPath('C');
    EXPECT_TRUE(LiesAtOrBelow(root, root));
    EXPECT_TRUE(LiesAtOrBelow(root, "c:\\velmarintek\\printer\\ijcommon\\Temp\\a.VRN"));
    EXPECT_FALSE(LiesAtOrBelow(root, root + "X\\a"));
    EXPECT_FALSE(LiesAtOrBelow(root, "C:\\Velmarintek"));

    struct Steps { const char* path; bool ok; std::vector<std::string> steps; } steps[] = {
        {"C:\\a\\b", true, {"a", "b"}}, {"C:\\", true, {}}, {"C:\\a\\", true, {"a"}},
        {"C:\\a\\..\\b", false, {}}, {"C:\\a\\\\b", false, {}}, {"a\\b", false, {}}, {"\\\\h\\s\\a", false, {}},
    };
    for (const auto& k : steps) {
        std::vector<std::string> got;
        EXPECT_EQ(FolderSteps(k.path, &got), k.ok) << k.path;
        EXPECT_EQ(got, k.steps) << k.path;
    }
}

// However a folder below the data root is spelled, it is found to lie there and is given
// with the root's own spelling, which is what the walk follows.
TEST(Folders, ShortAndDevicePathsOfTheDataRootAreBelowIt) {
    const std::string root = DataRootPath('C');
    ASSERT_EQ(GetTempFolder('C'), root + "\\Temp");
    char shortName[MAX_PATH] = {};
    ASSERT_GT(GetShortPathNameA((root + "\\Temp").c_str(), shortName, MAX_PATH), 0u);
    for (const std::string& path : {std::string(shortName) + "\\new\\x.VRN", "\\\\?\\" + root + "\\Temp\\new\\x.VRN",
                                    root + "\\Temp\\new\\x.VRN"})
        EXPECT_EQ(DataRootSpelling(path), root + "\\Temp\\new\\x.VRN") << path;
    EXPECT_EQ(DataRootSpelling("C:\\windows\\temp\\x.VRN"), "");
    EXPECT_EQ(DataRootSpelling(root + "X\\a"), "");
}

namespace {

// A file system of path texts: what is not listed is missing; what is made is a plain
// folder of this account.
class FakeFolders : public IFolderSystem {
public:
    std::map<std::string, FolderFacts> entries;
    std::vector<std::string> made;
    DWORD makeError = 0;
    std::string madeAs;  // what a folder made "meanwhile" turns out to be: "link"
    std::map<std::string, int> held;  // a folder another program holds for this many opens
    std::vector<DWORD> pauses;

    DWORD OpenTop(const std::string& top) override {
        at = top.substr(0, 2);
        return top == "Q:\\" ? ERROR_PATH_NOT_FOUND : 0;
    }
    FolderFacts OpenNext(const std::string& name) override {
        auto it = entries.find(at + "\\" + name);
        FolderFacts facts;
        auto h = held.find(at + "\\" + name);
        if (h != held.end() && h->second > 0) {
            --h->second;
            facts.error = ERROR_SHARING_VIOLATION;
            return facts;
        }
        if (it == entries.end()) {
            facts.error = ERROR_FILE_NOT_FOUND;
            return facts;
        }
        at += "\\" + name;
        return it->second;
    }
    DWORD MakeNext(const std::string& name) override {
        if (makeError) return makeError;
        FolderFacts facts;
        if (madeAs == "link") {
            facts.link = true;
            entries[at + "\\" + name] = facts;
            return ERROR_ALREADY_EXISTS;
        }
        made.push_back(at + "\\" + name);
        entries[at + "\\" + name] = facts;
        return 0;
    }
    void Pause(DWORD ms) override { pauses.push_back(ms); }
    bool KeepsAccessRules() override { return keepsRules; }
    bool keepsRules = true;

private:
    std::string at;
};

}  // namespace

TEST(FolderWalk, EveryFolderFromTheDriveDownIsCheckedAndMissingOnesMade) {
    const std::string day = "C:\\Velmarintek\\Printer\\IJCommon\\Log\\20261216";
    const std::vector<std::string> levels = {"C:\\Velmarintek", "C:\\Velmarintek\\Printer",
                                             "C:\\Velmarintek\\Printer\\IJCommon",
                                             "C:\\Velmarintek\\Printer\\IJCommon\\Log", day};
    FolderFacts plain, link, foreign, file;
    link.link = true;
    foreign.trustedOwner = false;
    file.folder = false;

    // Everything there: used as it is, nothing made.
    {
        FakeFolders fs;
        for (const auto& l : levels) fs.entries[l] = plain;
        EXPECT_TRUE(WalkFolderPath(fs, day, true).Ok());
        EXPECT_TRUE(fs.made.empty());
    }
    // A link, a folder of another account or a file at any level stops the walk there, and
    // nothing is made below it.
    struct Bad { FolderFacts facts; WalkRefusal refusal; } bads[] = {
        {link, WalkRefusal::Link}, {foreign, WalkRefusal::ForeignOwner}, {file, WalkRefusal::NotAFolder}};
    for (const Bad& bad : bads) {
        for (size_t i = 0; i < levels.size(); ++i) {
            FakeFolders fs;
            for (size_t j = 0; j < i; ++j) fs.entries[levels[j]] = plain;
            fs.entries[levels[i]] = bad.facts;
            WalkResult r = WalkFolderPath(fs, day, true);
            EXPECT_EQ(r.refusal, bad.refusal) << levels[i];
            EXPECT_EQ(r.path, levels[i]);
            EXPECT_TRUE(fs.made.empty()) << levels[i];
        }
    }
    // Missing from IJCommon down: made one by one.
    {
        FakeFolders fs;
        fs.entries[levels[0]] = plain;
        fs.entries[levels[1]] = plain;
        EXPECT_TRUE(WalkFolderPath(fs, day, true).Ok());
        EXPECT_EQ(fs.made, std::vector<std::string>(levels.begin() + 2, levels.end()));
    }
    // Without making, a missing folder is one that cannot be opened.
    {
        FakeFolders fs;
        WalkResult r = WalkFolderPath(fs, day, false);
        EXPECT_EQ(r.refusal, WalkRefusal::CannotOpen);
        EXPECT_EQ(r.path, levels[0]);
        EXPECT_EQ(r.error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    }
    // A folder that cannot be made, one that someone made as a link meanwhile, a drive
    // that is not there and a path with "..".
    {
        FakeFolders fs;
        fs.makeError = ERROR_ACCESS_DENIED;
        WalkResult r = WalkFolderPath(fs, day, true);
        EXPECT_EQ(r.refusal, WalkRefusal::CannotMake);
        EXPECT_EQ(r.error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
    }
    {
        FakeFolders fs;
        fs.madeAs = "link";
        EXPECT_EQ(WalkFolderPath(fs, day, true).refusal, WalkRefusal::Link);
    }
    {
        FakeFolders fs;
        WalkResult r = WalkFolderPath(fs, "Q:\\Velmarintek", true);
        EXPECT_EQ(r.refusal, WalkRefusal::CannotOpen);
        EXPECT_EQ(r.path, "Q:\\");
        EXPECT_EQ(WalkFolderPath(fs, "C:\\Velmarintek\\..\\Windows", true).refusal, WalkRefusal::CannotOpen);
    }
}

// A folder another program holds without sharing is tried once more after a short pause;
// still held, the walk stops there with its own reason and the system's error.
TEST(FolderWalk, AFolderHeldByAnotherProgramIsRetriedOnceThenNamed) {
    const std::string printer = "C:\\Velmarintek\\Printer";
    const std::string day = printer + "\\IJCommon\\Log\\20261216";
    struct Case { const char* name; int heldFor; bool ok; } cases[] = {
        {"let go before the retry", 1, true},
        {"held on", 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeFolders fs;
        fs.entries["C:\\Velmarintek"] = FolderFacts();
        fs.entries[printer] = FolderFacts();
        fs.held[printer] = c.heldFor;
        WalkResult r = WalkFolderPath(fs, day, true);
        EXPECT_EQ(fs.pauses, std::vector<DWORD>{kHeldFolderRetryMs});
        EXPECT_EQ(r.Ok(), c.ok);
        if (c.ok) continue;
        EXPECT_EQ(r.refusal, WalkRefusal::Held);
        EXPECT_EQ(r.path, printer);
        EXPECT_EQ(r.error, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        EXPECT_TRUE(fs.made.empty());
    }
}

// A drive that keeps no access rules (FAT32, exFAT) has no owners: a folder there whose
// owner would be foreign is used, and the walk says the owners went unjudged. Links are
// still refused.
TEST(FolderWalk, OnADriveWithoutAccessRulesOwnersAreNotJudgedButLinksAreRefused) {
    const std::string root = "D:\\Velmarintek\\Printer\\IJCommon";
    FolderFacts foreign, link;
    foreign.trustedOwner = false;
    link.link = true;
    struct Case { const char* name; bool keepsRules; FolderFacts printer; WalkRefusal refusal; } cases[] = {
        {"foreign owner, no rules", false, foreign, WalkRefusal::None},
        {"link, no rules", false, link, WalkRefusal::Link},
        {"foreign owner, rules", true, foreign, WalkRefusal::ForeignOwner},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeFolders fs;
        fs.keepsRules = c.keepsRules;
        fs.entries["D:\\Velmarintek"] = foreign;
        fs.entries["D:\\Velmarintek\\Printer"] = c.printer;
        WalkResult r = WalkFolderPath(fs, root, true);
        EXPECT_EQ(r.refusal, c.refusal);
        EXPECT_EQ(r.noAccessRules, !c.keepsRules);
        EXPECT_EQ(fs.made.size(), c.refusal == WalkRefusal::None ? 1u : 0u);
    }
}

namespace {

// Stands in for NtCreateFile: notes the name and options of each open made relative to a
// held folder, then lets the system's call do it.
fw::NtCreateFileCall g_systemCreate = nullptr;
std::vector<std::pair<std::string, ULONG>> g_relativeOpens;
LONG WINAPI RecordingCreate(PHANDLE h, ACCESS_MASK access, void* attributes, void* io, PLARGE_INTEGER size,
                            ULONG fileAttributes, ULONG share, ULONG disposition, ULONG options, PVOID ea,
                            ULONG eaLength) {
    auto* a = static_cast<OBJECT_ATTRIBUTES*>(attributes);
    if (a->RootDirectory)
        g_relativeOpens.push_back(
            {fw::Narrow(std::wstring(a->ObjectName->Buffer, a->ObjectName->Length / sizeof(wchar_t))), options});
    return g_systemCreate(h, access, attributes, io, size, fileAttributes, share, disposition, options, ea, eaLength);
}

}  // namespace

// Wine follows a link whatever the options say, so the options themselves are looked at:
// every folder of the walk below the drive's top and the log file inside the day folder
// are opened as themselves, never as what a link names.
TEST(FolderWalk, EveryOpenInsideAHeldFolderAsksNotToFollowALink) {
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    const std::string day = LogFolderPath(DataRootPath('C'), now);
    g_relativeOpens.clear();
    g_systemCreate = fw::SetNtCreateFile(RecordingCreate);
    CHeldFolders held;
    WalkResult walk = WalkFolderPath(held, day, true);
    HANDLE file = INVALID_HANDLE_VALUE;
    DWORD opened = walk.Ok() ? OpenLogFileIn(held.Last(), day, "VRNCreator.txt", &file) : 1;
    fw::SetNtCreateFile(nullptr);
    ASSERT_TRUE(walk.Ok()) << walk.path;
    EXPECT_EQ(opened, 0u);
    if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
    std::vector<std::string> names;
    for (const auto& open : g_relativeOpens) {
        names.push_back(open.first);
        EXPECT_TRUE(open.second & fw::kOpenReparsePointOption) << open.first;
    }
    for (const char* name : {"Velmarintek", "Printer", "IJCommon", "Log", "VRNCreator.txt"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

// The files the program writes below the data root keep their own rule: protected, so the
// folder's modify entry for everyone does not reach them.
TEST(FolderAccess, FileRulesAreProtectedFromTheFoldersEntries) {
    for (const char* sddl : {kDataFileSddl, kLogFileSddl}) {
        PSECURITY_DESCRIPTOR sd = nullptr;
        ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl, SDDL_REVISION_1, &sd, nullptr)) << sddl;
        SECURITY_DESCRIPTOR_CONTROL control = 0;
        DWORD revision = 0;
        ASSERT_TRUE(GetSecurityDescriptorControl(sd, &control, &revision));
        EXPECT_TRUE(control & SE_DACL_PROTECTED) << sddl;
        LocalFree(sd);
    }
}
