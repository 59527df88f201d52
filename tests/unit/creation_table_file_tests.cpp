// Writing the table file: exact bytes, the backup of the table an overwrite replaces, a
// failed or short write that keeps the table and its backup and leaves no temporary file
// behind, an unrelated "<table>.tmp" never touched, and the destination probe of Create.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "creation/TableFile.h"
#include "framework/Text.h"
#include "support/Files.h"

namespace {

using testfiles::ReadAll;
using testfiles::WriteAll;

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE f = FindFirstFileA((folder + "\\*").c_str(), &fd);
    if (f == INVALID_HANDLE_VALUE) return names;
    do {
        std::string n = fd.cFileName;
        if (n != "." && n != "..") names.push_back(n);
    } while (FindNextFileA(f, &fd));
    FindClose(f);
    std::sort(names.begin(), names.end());
    return names;
}

// Stands in for ::WriteFile: stores half of the bytes and says so.
BOOL WINAPI HalfWrite(HANDLE h, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED ov) {
    return ::WriteFile(h, data, size / 2, written, ov);
}

// Stands in for ::WriteFile: the disk is full.
BOOL WINAPI FailedWrite(HANDLE, LPCVOID, DWORD, LPDWORD written, LPOVERLAPPED) {
    *written = 0;
    SetLastError(ERROR_DISK_FULL);
    return FALSE;
}

// Stands in for fw::RenameByHandle: the rename of the new table into the table's name
// (the one that replaces nothing, after the old table went to its backup) fails.
int g_renames = 0;
DWORD SecondRenameFails(HANDLE file, HANDLE folder, const std::string& name, bool replace) {
    if (++g_renames == 2) return ERROR_ACCESS_DENIED;
    return fw::RenameByHandle(file, folder, name, replace);
}

class TableFile : public ::testing::Test {
protected:
    void SetUp() override {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        folder = fw::Format("%svrn_table_%lu_%s", temp, GetCurrentProcessId(),
                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        CreateDirectoryA(folder.c_str(), nullptr);
        path = folder + "\\ABC_00001234.VRN";
    }
    void TearDown() override {
        for (const std::string& n : Names(folder)) {
            std::string p = folder + "\\" + n;
            SetFileAttributesA(p.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (!DeleteFileA(p.c_str())) RemoveDirectoryA(p.c_str());
        }
        RemoveDirectoryA(folder.c_str());
    }
    int Write(std::string bytes, WriteFileFn fn = ::WriteFile, RenameByHandleFn rename = fw::RenameByHandle) {
        TableData data = {&bytes[0], static_cast<int32_t>(bytes.size())};
        return WriteTableFileAt(path.c_str(), data, [this](const std::string& l) { log.push_back(l); }, fn, rename);
    }

    std::string folder;
    std::string path;
    std::vector<std::string> log;
};

TEST_F(TableFile, HoldsExactlyTheDeliveredBytesAndKeepsTheTableItReplacesAsBackup) {
    std::string bytes("\0\x01\xff\r\n\x1aVRN", 9);
    EXPECT_EQ(Write(bytes), 1);
    EXPECT_EQ(ReadAll(path), bytes);
    EXPECT_EQ(Names(folder), std::vector<std::string>{"ABC_00001234.VRN"});

    WriteAll(path, std::string(5000, 'x'));  // a longer older table
    EXPECT_EQ(Write("new"), 1);
    EXPECT_EQ(ReadAll(path), "new");
    EXPECT_EQ(ReadAll(path + ".bak"), std::string(5000, 'x'));
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"ABC_00001234.VRN", "ABC_00001234.VRN.bak"}));

    // One generation: the next overwrite replaces the backup.
    EXPECT_EQ(Write("newer"), 1);
    EXPECT_EQ(ReadAll(path), "newer");
    EXPECT_EQ(ReadAll(path + ".bak"), "new");
    EXPECT_EQ(Names(folder).size(), 2u);
    EXPECT_TRUE(log.empty());
}

TEST_F(TableFile, AnUnrelatedTmpFileBesideTheTableIsNeverTouched) {
    WriteAll(path + ".tmp", "someone else's file");
    EXPECT_EQ(Write("table"), 1);
    EXPECT_EQ(Write("0123456789", FailedWrite), 0);
    EXPECT_EQ(ProbeTableDestination(path.c_str()), 0u);
    EXPECT_EQ(ReadAll(path + ".tmp"), "someone else's file");
    EXPECT_EQ(ReadAll(path), "table");
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"ABC_00001234.VRN", "ABC_00001234.VRN.tmp"}));
}

TEST_F(TableFile, AShortOrFailedWriteKeepsTheOldTableAndRemovesTheTemporaryFile) {
    struct Case {
        WriteFileFn fn;
        const char* sizes;  // expected part of the log line
    } cases[] = {{HalfWrite, "DataSize=10 WriteSize=5 LastError="}, {FailedWrite, "DataSize=10 WriteSize=0 LastError=112"}};
    for (const Case& c : cases) {
        log.clear();
        WriteAll(path, "old table");
        WriteAll(path + ".bak", "older table");
        EXPECT_EQ(Write("0123456789", c.fn), 0);
        EXPECT_EQ(ReadAll(path), "old table");
        EXPECT_EQ(ReadAll(path + ".bak"), "older table");
        EXPECT_EQ(Names(folder), (std::vector<std::string>{"ABC_00001234.VRN", "ABC_00001234.VRN.bak"}));
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].find(fw::Format("[%-30s] @@@ ERROR : Failed to write data to file ( FilePath=%s DataPtr=0x",
                                         "WriteTableFile", path.c_str())),
                  0u)
            << log[0];
        EXPECT_NE(log[0].find(c.sizes), std::string::npos) << log[0];
    }
    // Without an older table nothing is left at all.
    DeleteFileA(path.c_str());
    DeleteFileA((path + ".bak").c_str());
    EXPECT_EQ(Write("0123456789", HalfWrite), 0);
    EXPECT_TRUE(Names(folder).empty());
}

// The old table already went to its backup when the new one cannot take its name: the old
// table gets its name back, and the temporary file goes.
TEST_F(TableFile, WhenTheNewTableCannotTakeTheNameTheOldOneGetsItBack) {
    WriteAll(path, "old table");
    g_renames = 0;
    EXPECT_EQ(Write("0123456789", ::WriteFile, SecondRenameFails), 0);
    EXPECT_EQ(ReadAll(path), "old table");
    EXPECT_EQ(Names(folder), std::vector<std::string>{"ABC_00001234.VRN"});
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("@@@ ERROR : Failed to replace file ( FilePath=" + path), std::string::npos) << log[0];
    EXPECT_NE(log[0].find("LastError=5 ) @@@"), std::string::npos) << log[0];
}

TEST_F(TableFile, ADestinationThatCannotBeReplacedIsLeftAsItWas) {
    // A folder in the place of the file (what a missing file name gives).
    path = folder + "\\sub";
    CreateDirectoryA(path.c_str(), nullptr);
    EXPECT_EQ(Write("data"), 0);
    EXPECT_EQ(GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY, static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ(Names(folder), std::vector<std::string>{"sub"});
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].find(fw::Format("[%-30s] @@@ ERROR : Failed to replace file ( FilePath=%s TempPath=",
                                     "WriteTableFile", path.c_str())),
              0u)
        << log[0];

}

TEST_F(TableFile, AMissingFolderIsReportedAsNoFileHandle) {
    path = folder + "\\missing\\ABC.VRN";
    EXPECT_EQ(Write("data"), 0);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].find(fw::Format("[%-30s] @@@ ERROR : Can't get file handle ( FilePath=%s LastError=",
                                     "WriteTableFile", path.c_str())),
              0u)
        << log[0];
    EXPECT_TRUE(Names(folder).empty());
}

TEST_F(TableFile, TheProbeRefusesWhatCouldNotTakeTheTableAndLeavesNothingBehind) {
    EXPECT_EQ(ProbeTableDestination(path.c_str()), 0u);
    EXPECT_TRUE(Names(folder).empty());

    // The table's name fits, its backup's does not: that matters only when a table is
    // there to become the backup.
    std::string longPath = folder + "\\" + std::string(MAX_PATH - 3 - folder.size(), 'L');
    ASSERT_LT(longPath.size(), static_cast<size_t>(MAX_PATH));
    EXPECT_EQ(ProbeTableDestination(longPath.c_str()), 0u);
    WriteAll(longPath, "old");
    EXPECT_EQ(ProbeTableDestination(longPath.c_str()), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
    DeleteFileA(longPath.c_str());

    EXPECT_NE(ProbeTableDestination((folder + "\\missing\\ABC.VRN").c_str()), 0u);
    // A file where the folder should be.
    WriteAll(folder + "\\file", "x");
    EXPECT_NE(ProbeTableDestination((folder + "\\file\\ABC.VRN").c_str()), 0u);
    EXPECT_EQ(Names(folder), std::vector<std::string>{"file"});
}

}  // namespace
