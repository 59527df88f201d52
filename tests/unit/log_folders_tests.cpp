// Folders of the data root, the version text and the event-log report.
#include <gtest/gtest.h>

#include "framework/Win.h"
#include <sddl.h>
#include <aclapi.h>

#include <cstdarg>

#include "framework/Text.h"
#include "log/Folders.h"
#include "log/LogFile.h"

// MAKELONG takes the low word first, so a and c become the high words and b and d the low words.
// The third number turns into a letter: 0 gives none, 1 gives A, 2 gives B. The second is padded
// to three digits and the last to at least two, so 10, 1, 1, 5 becomes 10.001A.05, while a build
// of 123 keeps its three digits.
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
    // A file that cannot be read gives the same empty text as one without a version resource, so a
    // caller cannot tell the two apart.
    EXPECT_EQ(GetVersionText("C:\\no\\such\\file.exe"), "");
}

TEST(Folders, PathsOfTheDataRoot) {
    EXPECT_EQ(DataRootPath('C'), "C:\\Velmarintek\\Printer\\IJCommon");
    EXPECT_EQ(DataRootPath('D'), "D:\\Velmarintek\\Printer\\IJCommon");
    SYSTEMTIME day = {};
    // A month and a day of one digit show the zero padding: year 2026, month 1 and day 2 must give
    // 20260102, not 202612.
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
    // Searching backwards from position 0 can match at the start alone, so this is a "begins with"
    // test: the program's path must start with the folder and a backslash.
    EXPECT_EQ(std::string(path).rfind(folder + "\\", 0), 0u);
}

TEST(Folders, LogAndTempFoldersAreMadeOnceAndReturnedWithoutBackslash) {
    SYSTEMTIME now;
    // The expected path is built from local time, so a folder named after the UTC date would fail
    // in the hours when the two dates differ.
    GetLocalTime(&now);
    std::string log = GetLogFolder('C');
    EXPECT_EQ(log, LogFolderPath(DataRootPath('C'), now));
    // The returned text alone would not prove that the folder was made, so the disk is asked as
    // well.
    DWORD attributes = GetFileAttributesA(log.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
    // A second call finds it and changes nothing.
    EXPECT_EQ(GetLogFolder('C'), log);
    EXPECT_EQ(GetTempFolder('C'), DataRootPath('C') + "\\Temp");
}

TEST(Folders, WithoutARootNothingIsMadeAtTheTopOfTheDrive) {
    // With an empty root the appended part would begin with a backslash and so mean the top of the
    // current drive. The empty result stops that.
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
    // MakeFolder takes a path that exists as done, whatever it is. A caller that needs a folder
    // cannot conclude from the result that it got one.
    EXPECT_EQ(MakeFolder(file), file);
    DeleteFileA(file.c_str());
    // Neither the folder nor its two parents is expected to exist, so this shows that missing
    // parents are made too.
    std::string fresh = std::string(temp) + "vrn-folder-test\\a\\b";
    EXPECT_EQ(MakeFolder(fresh), fresh);
    EXPECT_TRUE(GetFileAttributesA(fresh.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    // RemoveDirectoryA removes empty folders only, so the deepest one goes first.
    RemoveDirectoryA(fresh.c_str());
    RemoveDirectoryA((std::string(temp) + "vrn-folder-test\\a").c_str());
    RemoveDirectoryA((std::string(temp) + "vrn-folder-test").c_str());
}

TEST(FolderAccess, RuleGivesModifyToEveryoneAndFullControlOnlyToAdminsAndSystem) {
    PSECURITY_DESCRIPTOR sd = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(kFolderAccessSddl, SDDL_REVISION_1, &sd, nullptr));
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(sd, &present, &dacl, &defaulted));
    ASSERT_TRUE(present);
    // A DACL that is present but null grants everyone full access and has no entries to read, so
    // it is ruled out before AceCount is used.
    ASSERT_NE(dacl, nullptr);
    ASSERT_EQ(dacl->AceCount, 3);
    BYTE everyoneSid[SECURITY_MAX_SID_SIZE], adminsSid[SECURITY_MAX_SID_SIZE], systemSid[SECURITY_MAX_SID_SIZE];
    // CreateWellKnownSid reads n as the size of the buffer and overwrites it with the length used,
    // so n is set again before each call.
    DWORD n = sizeof everyoneSid;
    CreateWellKnownSid(WinWorldSid, nullptr, everyoneSid, &n);
    n = sizeof adminsSid;
    CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, adminsSid, &n);
    n = sizeof systemSid;
    CreateWellKnownSid(WinLocalSystemSid, nullptr, systemSid, &n);
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        ACCESS_ALLOWED_ACE* ace = nullptr;
        ASSERT_TRUE(GetAce(dacl, i, reinterpret_cast<void**>(&ace)));
        EXPECT_EQ(ace->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
        // Both inheritance flags are needed: one passes the entry on to files, the other to
        // subfolders made later below the folder.
        EXPECT_EQ(ace->Header.AceFlags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE),
                  OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
        // SidStart is the first part of the SID itself, stored in place at the end of the entry,
        // so its address serves as the SID pointer.
        PSID sid = &ace->SidStart;
        if (EqualSid(sid, everyoneSid)) {
            // Read, write, create, delete and run; never permissions or ownership.
            EXPECT_EQ(ace->Mask & (WRITE_DAC | WRITE_OWNER), 0u);
            EXPECT_EQ(ace->Mask & (FILE_GENERIC_READ | FILE_GENERIC_WRITE | FILE_GENERIC_EXECUTE | DELETE),
                      static_cast<DWORD>(FILE_GENERIC_READ | FILE_GENERIC_WRITE | FILE_GENERIC_EXECUTE | DELETE));
        } else {
            // An entry for an account other than these three fails here.
            EXPECT_TRUE(EqualSid(sid, adminsSid) || EqualSid(sid, systemSid));
            EXPECT_EQ(ace->Mask, static_cast<DWORD>(FILE_ALL_ACCESS));
        }
    }
    // dacl, ace and sid point into this one block, so it is released after the last look at them.
    LocalFree(sd);
}

namespace {
// FormatEventMessage takes a va_list, so this wrapper turns a plain argument list into one. It
// passes no size, so the 1024 bytes of buf must match what that function fills.
std::string Formatted(const char* format, ...) {
    char buf[1024];
    va_list args;
    va_start(args, format);
    FormatEventMessage(buf, format, args);
    va_end(args);
    return buf;
}
}  // namespace

TEST(EventLog, CategoriesAndMessage) {
    // The category is the number plus one: 0 gives 1 and 3 gives 4. The neighbours just outside, 4
    // and -1, give 0.
    EXPECT_EQ(EventCategoryFor(0), 1);
    EXPECT_EQ(EventCategoryFor(3), 4);
    EXPECT_EQ(EventCategoryFor(4), 0);
    EXPECT_EQ(EventCategoryFor(-1), 0);
    EXPECT_EQ(Formatted("[%-5s] %d", "ab", 7), "[ab   ] 7");
    // 2000 characters are cut to 1023, which leaves the last of the 1024 bytes for the terminating
    // zero.
    EXPECT_EQ(Formatted("%s", std::string(2000, 'y').c_str()), std::string(1023, 'y'));
}

TEST(Folders, AFolderWhoseAccessRuleCannotBeSetIsUsedAndNoted) {
    std::string path = DataRootPath('C') + "\\Temp\\norules-" + std::to_string(GetCurrentProcessId());
    // A folder left by an earlier run with the same process id would be found instead of made, and
    // then no note would be written.
    RemoveDirectoryA(path.c_str());
    SetEnvironmentVariableA("VRN_NO_ACCESS_RULES", "1");
    FolderNotes notes;
    std::string made = MakeFolder(path, &notes);
    // The variable belongs to the whole process, so it is cleared before the checks; otherwise
    // later tests would make their folders without rules.
    SetEnvironmentVariableA("VRN_NO_ACCESS_RULES", nullptr);
    EXPECT_EQ(made, path);
    EXPECT_NE(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].folder, path);
    EXPECT_EQ(notes[0].error, static_cast<DWORD>(ERROR_NOT_SUPPORTED));
    // Found again: nothing more to note.
    notes.clear();
    EXPECT_EQ(MakeFolder(path, &notes), path);
    EXPECT_TRUE(notes.empty());
    RemoveDirectoryA(path.c_str());
}

TEST(Folders, RedirectionIsLookedForBelowTheDataRootOnly) {
    const std::string root = DataRootPath('C');
    // Plain folders, made or not: nothing found.
    EXPECT_EQ(FindRedirection(root, root + "\\Temp\\x.VRN"), "");
    EXPECT_EQ(FindRedirection(root, root + "\\Log\\19990101\\VRNCreator.txt"), "");
    // A path outside the root is given back whole (refused).
    EXPECT_EQ(FindRedirection(root, "C:\\Velmarintek\\Printer\\IJCommonX\\a"), "C:\\Velmarintek\\Printer\\IJCommonX\\a");
    // The root is not below itself, so it is refused like an outside path.
    EXPECT_EQ(FindRedirection(root, root), root);
    // The comparison ignores case and accepts the root on drive D too. The next line shares the
    // root's text as a prefix but names another folder, so a bare prefix test would be wrong.
    EXPECT_TRUE(IsBelowDataRoot("d:\\velmarintek\\printer\\ijcommon\\Temp\\a.VRN"));
    EXPECT_FALSE(IsBelowDataRoot("C:\\Velmarintek\\Printer\\IJCommonX\\a"));
    EXPECT_EQ(FindDataRootRedirection("E:\\Tables\\a.VRN"), "");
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
        // This flag blocks inherited entries. Without it, the folder's inheritable entry would be
        // added to the file's own rule.
        EXPECT_TRUE(control & SE_DACL_PROTECTED) << sddl;
        LocalFree(sd);
    }
}
