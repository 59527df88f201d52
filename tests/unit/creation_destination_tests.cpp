// Where the table goes: its file name and path, the folder shown at set-up, and what
// Create says and logs when the destination cannot take the table.
#include <gtest/gtest.h>

#include <string>

#include "creation/Destination.h"
#include "creation/TableFile.h"
#include "framework/Text.h"

// The serial number is padded with zeros to at least eight digits, so 1234 becomes 00001234. Print
// key 0 gives the extension .VRN and 2 gives .VR3. Key 1 yields NoName, while -1 and 3 yield
// NotPrintMode. Those last two kinds both come with an empty name, so a caller has to look at the
// kind to tell them apart.
TEST(Destination, TableFileNameByPrintMode) {
    struct Case {
        const char* type;
        int serialNo;
        int prtKey;
        TableNameKind kind;
        const char* name;
    } cases[] = {
        {"VRN-DEMO", 1234, 0, TableNameKind::Named, "VRN-DEMO_00001234.VRN"},
        {"VRN-DEMO", 12345678, 2, TableNameKind::Named, "VRN-DEMO_12345678.VR3"},
        {"VRN-640", 123456789, 0, TableNameKind::Named, "VRN-640_123456789.VRN"},  // more digits stay
        {"", 1, 0, TableNameKind::Named, "_00000001.VRN"},
        {"VRN-DEMO", 12345678, 1, TableNameKind::NoName, ""},
        {"VRN-DEMO", 12345678, -1, TableNameKind::NotPrintMode, ""},
        {"VRN-DEMO", 12345678, 3, TableNameKind::NotPrintMode, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prtKey);
        TableName name = MakeTableFileName(c.type, c.serialNo, c.prtKey);
        EXPECT_EQ(name.kind, c.kind);
        EXPECT_EQ(name.name, c.name);
    }
    // The name keeps at most 255 characters.
    std::string longType(300, 'M');
    // Uncut, this name would have 313 characters: 300 of type plus the 13 of "_00000001.VRN". The
    // cut is made at the end, so the serial number and the extension are lost and only type
    // characters remain.
    EXPECT_EQ(MakeTableFileName(longType.c_str(), 1, 0).name, std::string(255, 'M'));
}

TEST(Destination, TablePathAppendsTheNameOrRefusesWhatDoesNotFit) {
    // Every call writes into this one buffer, so each successful join is compared before the next
    // call overwrites it.
    char path[MAX_PATH];
    ASSERT_TRUE(JoinTablePath("C:\\Tables", "VRN-DEMO_00001234.VRN", path));
    EXPECT_STREQ(path, "C:\\Tables\\VRN-DEMO_00001234.VRN");
    // A folder that already ends in a backslash gets no second one; a drive's top folder below
    // follows the same rule.
    ASSERT_TRUE(JoinTablePath("C:\\Tables\\", "A.VRN", path));
    EXPECT_STREQ(path, "C:\\Tables\\A.VRN");
    ASSERT_TRUE(JoinTablePath("D:\\", "A.VR3", path));
    EXPECT_STREQ(path, "D:\\A.VR3");

    std::string folder = "C:\\" + std::string(240, 'f');
    // The folder has 3 + 240 = 243 characters and the name 260 - 2 - 243 - 1 = 14. With the
    // separator the path is 258 characters long, which fits MAX_PATH together with its terminating
    // null.
    EXPECT_TRUE(JoinTablePath(folder, std::string(MAX_PATH - 2 - folder.size() - 1, 'n'), path));
    // The same folder with a 21-character name needs 243 + 1 + 21 = 265 characters, so the join is
    // refused rather than cut short.
    EXPECT_FALSE(JoinTablePath(folder, "VRN-DEMO_00001234.VRN", path));
    // Here the folder alone, at 303 characters, is already longer than the buffer.
    EXPECT_FALSE(JoinTablePath("C:\\" + std::string(300, 'f'), "A.VRN", path));
}

// Level 3 takes the fixed folder even when a data path is given, and only there does the mode
// matter: 0 asks for drive C, 2 for drive D. The other levels take the folder part of the data
// path, or the program folder when that path is empty.
TEST(Destination, DestinationFolderAtSetUp) {
    // The folder lookups are passed in as callables, so the expected results don't depend on the
    // machine running the test. The drive letter is echoed in the result, which shows which drive
    // was asked for.
    auto temp = [](char drive) { return std::string(1, drive) + ":\\Velmarintek\\Printer\\IJCommon\\Temp"; };
    auto program = [] { return std::string("C:\\Program\\VRNCreator"); };
    struct Case {
        int level;
        int mode;
        const char* dataPath;
        const char* folder;
    } cases[] = {
        {3, 0, "", "C:\\Velmarintek\\Printer\\IJCommon\\Temp"},
        {3, 2, "", "D:\\Velmarintek\\Printer\\IJCommon\\Temp"},
        {3, 0, "E:\\Tables\\VRN-DEMO_12345678.VRN", "C:\\Velmarintek\\Printer\\IJCommon\\Temp"},
        {0, 0, "E:\\Tables\\VRN-DEMO_12345678.VRN", "E:\\Tables"},
        {4, 2, "E:\\Tables\\Old\\VRN-DEMO_12345678.VR3", "E:\\Tables\\Old"},
        {2, 0, "E:\\VRN-DEMO_12345678.VRN", "E:\\"},
        {0, 0, "", "C:\\Program\\VRNCreator"},
        {0, 2, "", "C:\\Program\\VRNCreator"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.level << " " << c.mode << " " << c.dataPath);
        EXPECT_EQ(ChooseDestFolder(c.level, c.mode, c.dataPath, temp, program), c.folder);
    }
    EXPECT_TRUE(IsFixedFolderLevel(3));
    // The match is exact: the neighbours 2 and 4, a negative level and 33 are all refused.
    for (int level : {-1, 0, 1, 2, 4, 33}) EXPECT_FALSE(IsFixedFolderLevel(level));
}

// The split and the later join must undo each other. "ab\A.VRN" has its backslash at the same
// position as "D:\A.VR3", and "abc" is as long as "D:\", so recognising a drive's top by position
// or length alone would break these rows, for example by giving "abcA.VRN".
TEST(Destination, TheTablePathSplitsIntoItsFolderAndName) {
    // `place`: the table's path as its place gives it back (Path()) once the folder is set.
    struct Case { const char* path; const char* folder; const char* name; const char* place; } cases[] = {
        {"C:\\Tables\\VRN-DEMO_00001234.VRN", "C:\\Tables", "VRN-DEMO_00001234.VRN", "C:\\Tables\\VRN-DEMO_00001234.VRN"},
        {"D:\\A.VR3", "D:\\", "A.VR3", "D:\\A.VR3"},  // a drive's top folder keeps its backslash
        {"C:\\Velmarintek\\Printer\\IJCommon\\Temp\\T_00000007.VRN", "C:\\Velmarintek\\Printer\\IJCommon\\Temp",
         "T_00000007.VRN", "C:\\Velmarintek\\Printer\\IJCommon\\Temp\\T_00000007.VRN"},
        // Folders the engineer typed relative to the current folder: none is a drive's top.
        {"ab\\A.VRN", "ab", "A.VRN", "ab\\A.VRN"},
        {"abc\\A.VRN", "abc", "A.VRN", "abc\\A.VRN"},
        {"A.VRN", "", "A.VRN", nullptr},  // no folder at all
    };
    for (const Case& c : cases) {
        fw::PathParts parts = fw::SplitPath(c.path);
        EXPECT_EQ(parts.folder, c.folder) << c.path;
        EXPECT_EQ(parts.name, c.name) << c.path;
        // A null place marks a row that checks the split only, with no path to rebuild.
        if (!c.place) continue;
        // A new place for each row keeps a folder set by one row from reaching the next.
        TablePlace place;
        place.SetFolderPath(parts.folder);
        place.name = parts.name;
        EXPECT_EQ(place.Path(), c.place) << c.path;
    }
}

// Log lines are compared whole, so spacing, padding inside the brackets and spelling all count.
// The link and foreign owner lines give only the path, while the held line adds the error as a
// decimal number: ERROR_SHARING_VIOLATION appears as 32.
TEST(Destination, EachRefusalNamesItsReasonAndWhereTheCursorGoes) {
    const std::string tag = "[CVRNCreatorDlg::OnButton2     ] ";
    const std::string table = "C:\\Tables\\VRN-DEMO_00001234.VRN";
    // Builds the result of a folder walk by hand, so each refusal can be tested without preparing
    // real folders, links or owners.
    auto walk = [](WalkRefusal refusal, const char* path, DWORD error) {
        WalkResult w;
        w.refusal = refusal;
        w.path = path;
        w.error = error;
        return w;
    };
    struct Case {
        const char* name;
        DestinationRefusal refusal;
        std::string line;
        // True for a missing folder and an unwritable file; false for a link, a foreign owner or a
        // held folder.
        bool focusFolder;
    } cases[] = {
        {"no folder", NoFolderRefusal(),
         tag + "Destination folder was not input => interupt correction value creation", true},
        {"unwritable", UnwritableRefusal(table, 5),
         tag + "Could not create destination file ( FilePath=" + table +
             " LastError=5 ) => interupt correction value creation",
         true},
        {"link below the data root", WalkRefusalOf(walk(WalkRefusal::Link, "C:\\Velmarintek\\Printer", 0), table),
         tag + "Destination is redirected by a junction or symbolic link ( Path=C:\\Velmarintek\\Printer ) => "
               "interupt correction value creation",
         false},
        {"another account's folder",
         WalkRefusalOf(walk(WalkRefusal::ForeignOwner, "C:\\Velmarintek\\Printer\\IJCommon", 0), table),
         tag + "Destination folder belongs to another account ( Path=C:\\Velmarintek\\Printer\\IJCommon ) => "
               "interupt correction value creation",
         false},
        {"a folder another program holds",
         WalkRefusalOf(walk(WalkRefusal::Held, "C:\\Velmarintek\\Printer", ERROR_SHARING_VIOLATION), table),
         tag + "Destination folder is held by another program ( Path=C:\\Velmarintek\\Printer LastError=32 ) => "
               "interupt correction value creation",
         false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.refusal.line, c.line) << c.name;
        EXPECT_EQ(c.refusal.focusFolder, c.focusFolder) << c.name;
    }
    // A folder that cannot be made or opened is a table that cannot be made: the table's
    // path and the system's error.
    for (WalkRefusal r : {WalkRefusal::CannotOpen, WalkRefusal::NotAFolder, WalkRefusal::CannotMake}) {
        // The walk stopped at C:\Tables, yet the line must show the full table path, so the second
        // argument is what gets reported for these three kinds. Error 3 passes through unchanged.
        DestinationRefusal refusal = WalkRefusalOf(walk(r, "C:\\Tables", 3), table);
        // The expected text comes from UnwritableRefusal itself; its literal wording is pinned by
        // the "unwritable" row above.
        EXPECT_EQ(refusal.line, UnwritableRefusal(table, 3).line);
        EXPECT_TRUE(refusal.focusFolder);
    }
}

TEST(Destination, AMissingFixedFolderNamesItsDriveFolderAndError) {
    // The drive letter is passed separately from the folder and gets its colon in the text. Unlike
    // the refusal lines above, this text carries no bracketed tag.
    EXPECT_EQ(MissingFixedFolderText('D', "D:\\Velmarintek\\Printer\\IJCommon\\Temp", 3),
              "Fixed destination folder is not available, drive D: is missing or not ready ( "
              "Folder=D:\\Velmarintek\\Printer\\IJCommon\\Temp LastError=3 ) => interupt correction value creation");
}
