// The main log output (file, console, debugger) and the access rules of what the log
// creates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log/LogFile.h"
#include "log/LogMem2.h"
#include "log_support.h"

using logtest::ReadAll;
using logtest::ScratchDir;

namespace {

std::vector<std::string> g_debugText;
void WINAPI CaptureDebugOutput(LPCSTR text) { g_debugText.push_back(text); }

}  // namespace

TEST(LogFile, PerLineFileIsCreatedByTheFirstWriteAndAppendedWithCrLf) {
    ScratchDir dir;
    std::string path = dir / "log.txt";
    CLogFile out;
    ASSERT_EQ(out.Open(path.c_str(), 0), 1);
    EXPECT_FALSE(logtest::Exists(path));
    EXPECT_NE(out.Write("first"), 0);
    EXPECT_NE(out.Write("second"), 0);
    EXPECT_EQ(ReadAll(path), "first\r\nsecond\r\n");
    // Nothing is held between lines: another program may open it for writing.
    HANDLE other = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(other, INVALID_HANDLE_VALUE);
    ::CloseHandle(other);
}

TEST(LogFile, LinesAreCutTo1023CharactersBeforeCrLf) {
    ScratchDir dir;
    std::string path = dir / "log.txt";
    CLogFile out;
    ASSERT_EQ(out.Open(path.c_str(), 0), 1);
    std::string expected;
    for (size_t length : {0u, 1022u, 1023u, 1024u, 3000u}) {
        std::string line(length, 'a' + static_cast<char>(length % 26));
        EXPECT_NE(out.Write(line.c_str()), 0) << length;
        expected += line.substr(0, 1023) + "\r\n";
    }
    EXPECT_EQ(ReadAll(path), expected);
}

TEST(LogFile, BytesAnotherProgramAppendedStayAndTheNextLineFollowsThem) {
    ScratchDir dir;
    std::string path = dir / "log.txt";
    CLogFile out;
    ASSERT_EQ(out.Open(path.c_str(), 0), 1);
    ASSERT_NE(out.Write("ours 1"), 0);
    ASSERT_TRUE(logtest::WriteAll(path, "theirs, no line end", OPEN_EXISTING));
    ASSERT_NE(out.Write("ours 2"), 0);
    EXPECT_EQ(ReadAll(path), "ours 1\r\ntheirs, no line end" "ours 2\r\n");
}

namespace {

// The day folder held as the program holds it, and the program's log file opened and
// checked in it, taken by a channel.
struct HeldLog {
    ScratchDir dir;
    const std::string path = dir / "VRNCreator.txt";
    CLogFile out;
    DWORD opened = ERROR_INVALID_HANDLE;

    HeldLog() {
        HANDLE folder = ::CreateFileA(dir.Path().c_str(), FILE_LIST_DIRECTORY | FILE_TRAVERSE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        HANDLE file = INVALID_HANDLE_VALUE;
        opened = OpenLogFileIn(folder, dir.Path(), "VRNCreator.txt", &file);
        if (opened == 0) out.Adopt(path.c_str(), folder, file);
    }
};

}  // namespace

// The program's log file is opened inside its held day folder for each line: another
// program may append meanwhile (its bytes stay, the next line follows them), and between
// lines a reader that shares reading only, or a copy, gets the whole file.
TEST(LogFile, TheProgramsFileTakesEachLineAtItsEndAndIsReadableBetweenLines) {
    HeldLog log;
    ASSERT_EQ(log.opened, 0u);
    ASSERT_NE(log.out.Write("ours 1"), 0);
    ASSERT_TRUE(logtest::WriteAll(log.path, "theirs", OPEN_EXISTING));
    ASSERT_NE(log.out.Write("ours 2"), 0);
    const std::string text = "ours 1\r\ntheirsours 2\r\n";
    HANDLE reader = ::CreateFileA(log.path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE) << ::GetLastError();
    EXPECT_EQ(testfiles::ReadHandle(reader), text);
    const std::string copy = log.dir / "copy.txt";
    EXPECT_TRUE(::CopyFileA(log.path.c_str(), copy.c_str(), FALSE)) << ::GetLastError();
    EXPECT_EQ(ReadAll(copy), text);
}

// A file that is no longer the one checked at the start takes no line: one given a second
// name (a hard link elsewhere), or another file put in its place; its own lines go on
// once it is itself again.
TEST(LogFile, AFileThatIsNoLongerTheOneOfTheStartGetsNoLine) {
    for (const char* change : {"second name", "replaced"}) {
        SCOPED_TRACE(change);
        HeldLog log;
        ASSERT_EQ(log.opened, 0u);
        ASSERT_NE(log.out.Write("ours"), 0);
        const std::string other = log.dir / "other.txt";
        if (std::string(change) == "second name") {
            ASSERT_TRUE(::CreateHardLinkA(other.c_str(), log.path.c_str(), nullptr));
            EXPECT_EQ(log.out.Write("lost"), 0);
            EXPECT_EQ(ReadAll(log.path), "ours\r\n");
            ASSERT_TRUE(::DeleteFileA(other.c_str()));
            EXPECT_NE(log.out.Write("again"), 0);
            EXPECT_EQ(ReadAll(log.path), "ours\r\nagain\r\n");
        } else {
            ASSERT_TRUE(::MoveFileA(log.path.c_str(), other.c_str()));
            ASSERT_TRUE(logtest::WriteAll(log.path, "someone else's\r\n"));
            EXPECT_EQ(log.out.Write("lost"), 0);
            EXPECT_EQ(ReadAll(log.path), "someone else's\r\n");
            EXPECT_EQ(ReadAll(other), "ours\r\n");
        }
    }
}

// A log file planted with a second name before the start (a hard link to a file
// elsewhere) is not taken: no line reaches the other file.
TEST(LogFile, APlantedFileWithASecondNameIsRefusedAtTheStart) {
    ScratchDir dir;
    const std::string victim = dir / "victim.txt";
    ASSERT_TRUE(logtest::WriteAll(victim, "victim\r\n"));
    ASSERT_TRUE(::CreateHardLinkA((dir / "VRNCreator.txt").c_str(), victim.c_str(), nullptr));
    HANDLE folder = ::CreateFileA(dir.Path().c_str(), FILE_LIST_DIRECTORY | FILE_TRAVERSE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    HANDLE file = INVALID_HANDLE_VALUE;
    EXPECT_EQ(OpenLogFileIn(folder, dir.Path(), "VRNCreator.txt", &file), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(file, INVALID_HANDLE_VALUE);
    ::CloseHandle(folder);
    EXPECT_EQ(ReadAll(victim), "victim\r\n");
}

TEST(LogFile, ALineIsLostWhileAnotherWriterHoldsTheFileAndTheNextOneTriesAgain) {
    ScratchDir dir;
    std::string path = dir / "log.txt";
    CLogFile out;
    ASSERT_EQ(out.Open(path.c_str(), 0), 1);
    HANDLE other = ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    EXPECT_EQ(out.Write("lost"), 0);
    ::CloseHandle(other);
    EXPECT_NE(out.Write("kept"), 0);
    EXPECT_EQ(ReadAll(path), "kept\r\n");
}

TEST(LogFile, MissingFolder) {
    ScratchDir dir;
    std::string path = dir / "no\\such\\log.txt";
    CLogFile perLine;
    EXPECT_EQ(perLine.Open(path.c_str(), 0), 1);
    EXPECT_EQ(perLine.Write("lost"), 0);
    CLogFile kept;
    EXPECT_EQ(kept.Open(path.c_str(), 1), 0);
    EXPECT_EQ(kept.Write("lost"), 0);
}

TEST(LogFile, KeptOpenFileIsCreatedAtOnceAndSharedForReadingOnly) {
    ScratchDir dir;
    std::string path = dir / "log.txt";
    CLogFile out;
    ASSERT_EQ(out.Open(path.c_str(), 1), 1);
    EXPECT_TRUE(logtest::Exists(path));
    EXPECT_NE(out.Write("one"), 0);
    EXPECT_EQ(ReadAll(path), "one\r\n");
    EXPECT_EQ(::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                            nullptr),
              INVALID_HANDLE_VALUE);
    out.Close();
    EXPECT_EQ(out.Write("closed"), 0);
    EXPECT_EQ(ReadAll(path), "one\r\n");
}

TEST(LogFile, DebuggerGetsTheTextWithCrLfAndWriteReportsZero) {
    g_debugText.clear();
    DebugOutputFn previous = SetDebugOutput(CaptureDebugOutput);
    CLogFile out;
    ASSERT_EQ(out.Open("debugger", 0), 1);
    EXPECT_EQ(out.GetKind(), CLogFile::KIND_DEBUGGER);
    EXPECT_EQ(out.Write("to the debugger"), 0);
    EXPECT_EQ(out.Write(std::string(1500, 'd').c_str()), 0);
    SetDebugOutput(previous);
    ASSERT_EQ(g_debugText.size(), 2u);
    EXPECT_EQ(g_debugText[0], "to the debugger\r\n");
    EXPECT_EQ(g_debugText[1], std::string(1023, 'd') + "\r\n");
}

TEST(LogFile, KeywordsAreCaseSensitive) {
    ScratchDir dir;
    char previousDir[MAX_PATH];
    ::GetCurrentDirectoryA(MAX_PATH, previousDir);
    ASSERT_TRUE(::SetCurrentDirectoryA(dir.Path().c_str()));
    {
        CLogFile out;
        ASSERT_EQ(out.Open("Console", 0), 1);
        EXPECT_EQ(out.GetKind(), CLogFile::KIND_FILE);
        EXPECT_NE(out.Write("in a file"), 0);
        ASSERT_EQ(out.Open("DEBUGGER", 0), 1);
        EXPECT_EQ(out.GetKind(), CLogFile::KIND_FILE);
    }
    ::SetCurrentDirectoryA(previousDir);
    EXPECT_EQ(ReadAll(dir / "Console"), "in a file\r\n");
}

TEST(LogFile, ConsoleChannelThenAFile) {
    if (::AllocConsole()) {
        ::FreeConsole();
        GTEST_SKIP() << "the test program runs without a console";
    }
    // The program already has a console, so none can be allocated: the channel still opens
    // and its lines are lost. Closing it must not take the program's own console away.
    ScratchDir dir;
    CLogFile out;
    ASSERT_EQ(out.Open("console", 0), 1);
    EXPECT_EQ(out.GetKind(), CLogFile::KIND_CONSOLE);
    EXPECT_EQ(out.Write("lost"), 0);
    out.Close();
    BOOL allocated = ::AllocConsole();
    if (allocated) ::FreeConsole();
    EXPECT_FALSE(allocated) << "closing the channel detached the program's console";

    std::string path = dir / "after-console.txt";
    ASSERT_EQ(out.Open(path.c_str(), 0), 1);
    EXPECT_EQ(out.GetKind(), CLogFile::KIND_FILE);
    EXPECT_NE(out.Write("now a file"), 0);
    EXPECT_EQ(ReadAll(path), "now a file\r\n");
}

// Every account gets exactly the rights the feature needs and nothing that changes
// permissions or ownership; administrators and the system get full control. The owner-rights
// entry repeats the everyone entry so that a creating account gains nothing as owner.
TEST(LogSecurity, AccessRulesOfFileMutexMappingAndImages) {
    const DWORD kFileAll = FILE_ALL_ACCESS;
    struct Case {
        const char* name;
        const char* sddl;
        DWORD adminRights;
        DWORD everyoneRights;
    } cases[] = {
        {"log file", kLogFileSddl, kFileAll, FILE_GENERIC_READ | FILE_APPEND_DATA},
        {"mutex", kLogMutexSddl, GENERIC_ALL, SYNCHRONIZE | MUTEX_MODIFY_STATE},
        {"mapping", kLogMappingSddl, GENERIC_ALL, SECTION_MAP_READ | SECTION_MAP_WRITE},
        {"image files", kLogImageSddl, kFileAll, FILE_GENERIC_READ | FILE_GENERIC_WRITE | DELETE},
    };
    const DWORD kNeverForEveryone = WRITE_DAC | WRITE_OWNER | GENERIC_ALL | GENERIC_WRITE | ACCESS_SYSTEM_SECURITY;
    for (const Case& c : cases) {
        bool converted = false;
        std::map<std::string, DWORD> access = logtest::AllowedAccess(c.sddl, &converted);
        ASSERT_TRUE(converted) << c.name;
        std::map<std::string, DWORD> expected = {
            {"S-1-5-18", c.adminRights},        // system
            {"S-1-5-32-544", c.adminRights},    // administrators
            {"S-1-1-0", c.everyoneRights},      // everyone
            {"S-1-3-4", c.everyoneRights},      // owner rights
        };
        EXPECT_EQ(access, expected) << c.name;
        EXPECT_EQ(c.everyoneRights & kNeverForEveryone, 0u) << c.name;
    }
}
