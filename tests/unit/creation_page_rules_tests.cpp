// Decisions of the creation page that need no window: the table file's name and path,
// the destination folder shown at set-up, the run type, and the status line with its
// moving indicator.
#include <gtest/gtest.h>

#include <string>

#include "creation/CreatorDlg.h"
#include "ui/Catalogue.h"

namespace {

// The status line tests pass these two functions as the text source of MakeStatusLine, so the
// language is settled by the caller's lookup and both languages can be checked in one run.
std::wstring English(TextId id) { return FormatCatalogueText(id, false, 0); }
std::wstring Japanese(TextId id) { return FormatCatalogueText(id, true, 0); }

}  // namespace

// Print key 0 gives the extension .VRN and 2 gives .VR3. Key 1 is a recognised mode without a file
// name, while -1 and 3 are no print mode at all; in those cases the name stays empty and only the
// kind tells them apart. The serial number is zero-padded to at least eight digits, so 1234
// becomes 00001234, and an empty type still yields a name that starts with the underscore.
TEST(CreationPageRules, TableFileNameByPrintMode) {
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
    // The cut applies to the whole name, not to the type alone: 300 letters use up all 255 places,
    // so the underscore, serial number and extension are lost.
    EXPECT_EQ(MakeTableFileName(longType.c_str(), 1, 0).name, std::string(255, 'M'));
}

TEST(CreationPageRules, TablePathAppendsTheNameOrRefusesWhatDoesNotFit) {
    char path[MAX_PATH];
    ASSERT_TRUE(JoinTablePath("C:\\Tables", "VRN-DEMO_00001234.VRN", path));
    EXPECT_STREQ(path, "C:\\Tables\\VRN-DEMO_00001234.VRN");
    ASSERT_TRUE(JoinTablePath("C:\\Tables\\", "A.VRN", path));
    EXPECT_STREQ(path, "C:\\Tables\\A.VRN");
    ASSERT_TRUE(JoinTablePath("D:\\", "A.VR3", path));
    EXPECT_STREQ(path, "D:\\A.VR3");

    // The folder has 3 + 240 = 243 characters. With MAX_PATH at 260 the next name gets 14, making
    // 243 + 1 + 14 = 258 plus the terminating null, which fits. The 21-character table name would
    // need 265 and is refused rather than shortened. In the last case the folder alone is too
    // long.
    std::string folder = "C:\\" + std::string(240, 'f');
    EXPECT_TRUE(JoinTablePath(folder, std::string(MAX_PATH - 2 - folder.size() - 1, 'n'), path));
    EXPECT_FALSE(JoinTablePath(folder, "VRN-DEMO_00001234.VRN", path));
    EXPECT_FALSE(JoinTablePath("C:\\" + std::string(300, 'f'), "A.VRN", path));
}

// Level 3 ignores the data path and takes the temp folder, on drive C for mode 0 and drive D for
// mode 2. The other levels listed use the folder part of the data path, or the program folder when
// that path is empty, and there the mode has no effect. A file directly in a root keeps its
// backslash, because E: alone would mean the current directory of that drive.
TEST(CreationPageRules, DestinationFolderAtSetUp) {
    // Both folder sources are handed in as functions, so the decision is tested without asking
    // Windows for real directories.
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
    for (int level : {-1, 0, 1, 2, 4, 33}) EXPECT_FALSE(IsFixedFolderLevel(level));
}

// A failed load decides first and gives the same mark whether nothing was loaded or one operation
// is lacking. For a successful load, a non-empty simulator text is what sets the simulator apart
// from a vendor's library.
TEST(CreationPageRules, TheStatusLabelMarksTheSimulatorAndAnUnusableLibrary) {
    struct Case {
        const char* name;
        bool ok;
        const char* simulator;
        const char* missing;
        TextId mark;
    } cases[] = {
        {"a vendor's library", true, "", "", NO_TEXT},
        {"the simulator", true, "PVLXSim 1.0 ( Scenario=built-in )", "", STS_SIMULATOR_MARK},
        {"not loaded", false, "", "", STS_NO_LIBRARY_MARK},
        {"an operation lacking", false, "", "PVLX_Get", STS_NO_LIBRARY_MARK},
    };
    for (const Case& c : cases) {
        ScannerLoad load;
        load.ok = c.ok;
        load.simulator = c.simulator;
        load.missing = c.missing;
        EXPECT_EQ(LibraryMark(load), c.mark) << c.name;
    }
}

TEST(CreationPageRules, MissingMakeTypeCountsAsZeroAndOthersStayForTheCheck) {
    EXPECT_EQ(EffectiveMakeType(-1), 0);
    // Only -1 stands for a missing value. Another negative such as -2, or an unknown 99, must come
    // through unchanged, or a wrong setting would pass as type 0.
    for (int value : {0, 1, 2, 3, 4, 5, -2, 99}) EXPECT_EQ(EffectiveMakeType(value), value);
}

// One round has six steps, with positions 0, 1, 2, 3, 2, 1. The end positions are not repeated, so
// step 5 runs smoothly into step 0.
TEST(CreationPageRules, IndicatorGoesRightAndBack) {
    const char* expected[] = {"[I   ] ", "[ I  ] ", "[  I ] ", "[   I] ", "[  I ] ", "[ I  ] "};
    for (int i = 0; i < 6; ++i) EXPECT_STREQ(StatusIndicator(i), expected[i]);
}

// The counter is advanced before the indicator is drawn, so a start value of 0 shows step 1 first.
// Seven calls show steps 1, 2, 3, 4, 5, 0, 1, which proves the wrap after 5 and leaves the counter
// at 1.
TEST(CreationPageRules, BusyStatusLinesMoveTheCounterFromItsStart) {
    int counter = 0;  // as at program start
    std::vector<std::wstring> lines;
    for (int i = 0; i < 7; ++i) lines.push_back(MakeStatusLine(6, i * 10, &counter, English));
    EXPECT_EQ(lines, (std::vector<std::wstring>{
                         L"[ I  ] Recognizing ID. . . 0 %", L"[  I ] Recognizing ID. . . 10 %",
                         L"[   I] Recognizing ID. . . 20 %", L"[  I ] Recognizing ID. . . 30 %",
                         L"[ I  ] Recognizing ID. . . 40 %", L"[I   ] Recognizing ID. . . 50 %",
                         L"[ I  ] Recognizing ID. . . 60 %"}));
    EXPECT_EQ(counter, 1);
}

// Statuses 1, 2, 4 and 6 are busy and show indicator, text and progress. 0, 3 and 255 show the
// stand-by text without progress, and the remaining values give an empty line. Progress is printed
// as it comes, even -3.
TEST(CreationPageRules, StatusLineForEveryStatus) {
    struct Case {
        int status;
        int progress;
        const wchar_t* english;
        const wchar_t* japanese;
        bool moves;
    } cases[] = {
        {1, 45, L"[ I  ] Scanning pattern. . . 45 %", L"[ I  ] テストパターン読み込み中... 45 %", true},
        {2, 100, L"[ I  ] Creating correction value. . . 100 %", L"[ I  ] 補正値データ作成中... 100 %", true},
        {4, 0, L"[ I  ] Creating linearscale data. . . 0 %", L"[ I  ] リニアスケールデータ作成中... 0 %", true},
        {6, -3, L"[ I  ] Recognizing ID. . . -3 %", L"[ I  ] 個体ID識別中... -3 %", true},
        {0, 50, L"Stand-by", L"スタンバイ", false},
        {3, 100, L"Stand-by", L"スタンバイ", false},
        {255, 12, L"Stand-by", L"スタンバイ", false},
        {5, 50, L"", L"", false},
        {7, 50, L"", L"", false},
        {-1, 50, L"", L"", false},
        {256, 50, L"", L"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        int counter = 0;
        EXPECT_EQ(MakeStatusLine(c.status, c.progress, &counter, English), c.english);
        // The first call may have moved the counter; without this reset the Japanese line would
        // show the next indicator step.
        counter = 0;
        EXPECT_EQ(MakeStatusLine(c.status, c.progress, &counter, Japanese), c.japanese);
        EXPECT_EQ(counter, c.moves ? 1 : 0);
        // BusyStatusText must name a text for exactly those statuses that move the indicator;
        // stand-by has a label but does not count as busy.
        EXPECT_EQ(BusyStatusText(c.status) != NO_TEXT, c.moves);
    }
}

// Two busy lines bring the counter to 2. Neither stand-by nor the unknown status 9 touches it, so
// the next busy line shows step 3, the right end, instead of starting over.
TEST(CreationPageRules, StandByBetweenPhasesLeavesTheIndicatorWhereItWas) {
    int counter = 0;
    MakeStatusLine(6, 10, &counter, English);
    MakeStatusLine(6, 20, &counter, English);
    EXPECT_EQ(MakeStatusLine(0, 100, &counter, English), L"Stand-by");
    EXPECT_EQ(MakeStatusLine(9, 100, &counter, English), L"");
    EXPECT_EQ(MakeStatusLine(4, 5, &counter, English), L"[   I] Creating linearscale data. . . 5 %");
}

TEST(CreationPageRules, StatusLineKeepsAtMost255Characters) {
    int counter = 0;
    std::wstring line = MakeStatusLine(1, 7, &counter, [](TextId) { return std::wstring(300, L'x'); });
    // The indicator with its trailing space takes 7 characters, leaving 255 - 7 = 248 for the
    // text; the progress at the end is cut off.
    EXPECT_EQ(line, L"[ I  ] " + std::wstring(248, L'x'));
}

// Both limits are allowed, and a refused value keeps the standard pause instead of being moved to
// the nearest limit. 4294967296 is 2 to the 32nd and would become a valid-looking 0 if cut to a
// 32-bit DWORD. The leading space in " 10" is refused too, although strtol-like parsing would skip
// it. The line feed appears in the note as \x0A, so the note stays on one line.
TEST(CreationPageRules, PauseSettingIsHonouredOnlyWithin0To60000Ms) {
    const std::string tag = "[CVRNCreatorDlg::Pause         ] ";
    struct Case { const char* value; DWORD ms; std::string note; } cases[] = {
        {nullptr, 5000, ""},
        {"", 5000, ""},
        {"5000", 5000, ""},  // the standard pause: nothing changes, nothing to say
        {"0", 0, tag + "Pause between phases is 0 ms ( VRN_PHASE_PAUSE_MS=0 )"},
        {"500", 500, tag + "Pause between phases is 500 ms ( VRN_PHASE_PAUSE_MS=500 )"},
        {"60000", 60000, tag + "Pause between phases is 60000 ms ( VRN_PHASE_PAUSE_MS=60000 )"},
        {"-1", 5000, tag + "@@@ ERROR : VRN_PHASE_PAUSE_MS=-1 is not 0 to 60000 ms, the pause stays 5000 ms @@@"},
        {"60001", 5000, tag + "@@@ ERROR : VRN_PHASE_PAUSE_MS=60001 is not 0 to 60000 ms, the pause stays 5000 ms @@@"},
        {"x", 5000, tag + "@@@ ERROR : VRN_PHASE_PAUSE_MS=x is not 0 to 60000 ms, the pause stays 5000 ms @@@"},
        {"4294967296", 5000,
         tag + "@@@ ERROR : VRN_PHASE_PAUSE_MS=4294967296 is not 0 to 60000 ms, the pause stays 5000 ms @@@"},
        {" 10", 5000, tag + "@@@ ERROR : VRN_PHASE_PAUSE_MS= 10 is not 0 to 60000 ms, the pause stays 5000 ms @@@"},
        {"1\n2", 5000, tag + "@@@ ERROR : VRN_PHASE_PAUSE_MS=1\\x0A2 is not 0 to 60000 ms, the pause stays 5000 ms @@@"},
    };
    for (const auto& c : cases) {
        PhasePause p = DecidePhasePause(c.value, 5000);
        // The value is a null pointer in the first row, so the failure message puts a readable
        // text in its place.
        EXPECT_EQ(p.ms, c.ms) << (c.value ? c.value : "(not set)");
        EXPECT_EQ(p.note, c.note) << (c.value ? c.value : "(not set)");
    }
}
