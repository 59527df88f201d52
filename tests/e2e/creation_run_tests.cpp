// Correction value creation runs through the real program and the scanner simulator
// loaded as PVLX.dll: the order of the library calls (the simulator's trace), the message
// that ends each run, the table file, the remembered path and the exit code.
#include <gtest/gtest.h>

#include <string>

#include "creation_support.h"

using namespace e2e;

namespace {

// Makes a test table whose byte i is the low byte of (i * 37) ^ (i >> 3): byte 1 is 37 and byte 8
// is 296 ^ 1 = 297, cut to 41. Without the shifted part the table would repeat every 256 bytes;
// with it byte 256 is 32 where byte 0 is 0, so a block written twice or in the wrong place shows.
// Byte 0 being zero, a table handled as a C string would come out empty.
std::string Pattern(size_t size) {
    std::string table;
    for (size_t i = 0; i < size; ++i) table += static_cast<char>((i * 37) ^ (i >> 3));
    return table;
}

}  // namespace

TEST(CreationRun, AFullRunWritesExactlyTheDeliveredTableAndRecordsItsPath) {
    std::string table = Pattern(3000);
    // The extra key lands in the [General] section that the session writes, so it must end with
    // its own line break.
    CreationSession r("run-full", "TableFile=table.bin\r\n");
    // The table has to lie in the program folder before Create() starts the program, and the
    // folder's path comes from the session, hence this order.
    WriteFile(r.s.Path(L"table.bin"), table);
    LogWatch log;
    ASSERT_TRUE(r.Create());

    ExpectEndMessage(r, L"<Attention>", L"Correction values were created successfully.");

    // Calls() folds successive status reads into one, so the comparison does not depend on how
    // often the program polled during a scan.
    EXPECT_EQ(r.Calls(), Join({kIdPhase, kScalePhase, kPatternPhase}));
    EXPECT_EQ(ReadFile(r.TablePath()), table);
    EXPECT_EQ(r.DataPath(), r.TablePath());
    EXPECT_EQ(r.Close(), 1u);  // a table was written

    // A() cuts each wide character to one char, so the expected log line is dependable only for a
    // program folder with a plain ASCII path.
    std::string text = log.NewText();
    std::string folder = A(r.s.Folder());
    // Each fragment is searched from the end of the one before, so other lines may stand between
    // them. The progress fragment starts in the middle of its line, which leaves the state before
    // the 3 open.
    EXPECT_TRUE(InOrder(text, {"[CVRNCreatorDlg::InitialDspSetup] Loaded scanner library ( Path=" + folder +
                                   "\\PVLX.dll " + LibraryDetails(kSimulatorVersion) +
                                   " ) : SIMULATOR PVLXSim 1.0 ( Scenario=" + folder + "\\PVLXSim.ini )",
                               "[FunctionStart                 ]    +++++ Scaning Linear Scale Start +++++",
                               " -> 3 ) [ Progress=100 ErrKind=0 ] -----",
                               "[FunctionEnd                   ]    +++++ FuncType(2) End +++++",
                               EndLine("OK : Create Data")}));
}

// MakeType picks the phases: 0 runs all three, 1 leaves out the ID, 2 runs the linear scale alone,
// 3 the ID alone and 4 the pattern alone. A table results just where the pattern phase is among
// them.
TEST(CreationRun, EveryMakeTypeRunsItsPhasesAndEndsItsWay) {
    struct Case {
        int makeType;
        Calls calls;
        const wchar_t* caption;
        const wchar_t* text;
        // Also decides the remembered path and the exit code: a run without a table leaves the
        // path empty and exits with 0.
        bool table;
        std::string endLine;
    } cases[] = {
        {0, Join({kIdPhase, kScalePhase, kPatternPhase}), L"<Attention>",
         L"Correction values were created successfully.", true, EndLine("OK : Create Data")},
        {1, Join({kScalePhase, kPatternPhase}), L"<Attention>", L"Correction values were created successfully.", true,
         EndLine("OK : Create Data")},
        {2, kScalePhase, L"Success to create linear scall data", L"Createing data complete.", false,
         EndLine("OK : LinearScall Only")},
        {3, kIdPhase, L"Success to get ID", L"123456781", false, EndLine("OK : ScanID Only")},
        {4, kPatternPhase, L"<Attention>", L"Correction values were created successfully.", true,
         EndLine("OK : Create Data")},
        // A configuration without the key runs as 0.
        {kNoMakeType, Join({kIdPhase, kScalePhase, kPatternPhase}), L"<Attention>",
         L"Correction values were created successfully.", true, EndLine("OK : Create Data")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.makeType);
        // The cases share one folder name, and MakeType 2 and 3 expect no table right after a case
        // that wrote one. They rely on starting with nothing left over from the session before.
        CreationSession r("run-maketype", "", "", c.makeType);
        LogWatch log;
        // A failed ASSERT here leaves the whole test, so the remaining cases do not run; one
        // inside ExpectEndMessage leaves just that helper.
        ASSERT_TRUE(r.Create());
        ExpectEndMessage(r, c.caption, c.text);
        EXPECT_EQ(r.Calls(), c.calls);
        EXPECT_EQ(Exists(r.TablePath()), c.table);
        EXPECT_EQ(r.DataPath(), c.table ? r.TablePath() : L"");
        EXPECT_EQ(r.Close(), c.table ? 1u : 0u);
        std::string text = log.NewText();
        // kNoMakeType is a marker of the tests that makes the session remove the key. The log must
        // show the value the program fell back to, 0, and not the marker.
        EXPECT_TRUE(InOrder(text, {StartLine(c.makeType == kNoMakeType ? 0 : c.makeType, A(r.TablePath())), c.endLine}));
    }
}

// The calls show the cleanup rule: when PVLX_Open itself fails no PVLX_Close follows, while a
// failure at any later step still ends with PVLX_Close, and no further phase begins.
TEST(CreationRun, EachFailureEndsTheRunWithItsMessageAfterTheCallsItNeeds) {
    struct Case {
        const char* name;
        // Keys for [General]. A ChartID is eight digits of serial number and then the print mode:
        // 876543212 reads as 87654321 and 2, against the 12345678 and 1 of these runs, and
        // 876543211 leaves just the serial number wrong.
        std::string general;
        // Appended directly to the keys above, so it has to open with a section header of its own.
        std::string sections;
        Calls calls;
        const wchar_t* caption;
        // Open=5 gives code 10005, the library's result plus 10000, and so do ParamSet, ScanSts,
        // GetID and Get. A scan that reports an error in its steps gives 8000 plus the last number
        // of Steps: 12 becomes 8012. Failed starts of a scan have results of their own: ScanID=21
        // gives 9004, ScanScale=104 gives 9005 and Scan=53 a message without a code.
        const wchar_t* text;
        std::string endLine;
    } cases[] = {
        {"open", "", "[Results]\r\nOpen=5\r\n", {"PVLX_Open"}, L"<Error>", L"Failed to recognize ID.\nErrorcode: 10005",
         EndLine("NG [ Failed to First FunctionStart ]")},
        {"paramset", "", "[Results]\r\nParamSet=3\r\n", {"PVLX_Open", "PVLX_ParamSet", "PVLX_Close"}, L"<Error>",
         L"Failed to recognize ID.\nErrorcode: 10003", EndLine("NG [ Failed to First FunctionStart ]")},
        {"scanid", "", "[Results]\r\nScanID=21\r\n", {"PVLX_Open", "PVLX_ParamSet", "PVLX_ScanID", "PVLX_Close"},
         L"<Error>", L"Communication error has occurred.\nErrorcode: 9004", EndLine("NG [ Failed to First FunctionStart ]")},
        {"scansts", "", "[Results]\r\nScanSts=9@2\r\n",
         {"PVLX_Open", "PVLX_ParamSet", "PVLX_ScanID", "PVLX_ScanSts", "PVLX_Close"}, L"<Error>",
         L"Failed to recognize ID.\nErrorcode: 10009", EndLine("NG [ PVLX_ScanSts Failed in Timer ( ErrorCode=10009 ) ]")},
        {"getid", "", "[Results]\r\nGetID=8\r\n", kIdPhase, L"<Error>", L"Failed to recognize ID.\nErrorcode: 10008",
         EndLine("NG [ PVLX_GetID Failed in ScanID ( ErrorCode=10008 ) ]")},
        {"unreadable", "ChartID=1234?6781\r\n", "", kIdPhase, L"<Error>", L"Failed to recognize ID.\nErrorcode: 9002",
         EndLine("NG [ Incorrect ScanID : 1234?6781 ]")},
        // Both numbers wrong: the print mode is compared first.
        {"prtmode", "ChartID=876543212\r\n", "", kIdPhase, L"<Attention>",
         L"Print Mode of the test chart is incorrect.\nConfirm the Print Mode on the test chart.",
         EndLine("NG [ Different PrintMode : Input PrintMode=00000001 ScanPrintMode=876543212 Scanned PrintMode=00000002 ]")},
        {"serial", "ChartID=876543211\r\n", "", kIdPhase, L"<Attention>",
         L"Serial number of the test chart is incorrect.\nConfirm the serial number on the test chart.",
         EndLine("NG [ Different SerialNo : Input S/N=12345678 ScanID=876543211 Scanned S/N=87654321 ]")},
        {"scale-start", "", "[Results]\r\nScanScale=104\r\n",
         Join({kIdPhase, {"PVLX_Open", "PVLX_ParamSet", "PVLX_ScanScale", "PVLX_Close"}}), L"<Error>",
         L"Communication error has occurred.\nErrorcode: 9005",
         EndLine("NG [ Failed to ScanID->LineaScale FunctionStart ]")},
        {"scale-error", "", "[ScanScale]\r\nSteps=4:0-50:600,255:50:0:12\r\n", Join({kIdPhase, kScalePhase}),
         L"<Error>", L"Failed to scan linearscale.\nErrorcode: 8012", EndLine("NG [ Error Occurred ( ErrKind=8012 ) ]")},
        {"scan-start", "", "[Results]\r\nScan=53\r\n",
         Join({kIdPhase, kScalePhase, {"PVLX_Open", "PVLX_ParamSet", "PVLX_Scan", "PVLX_Close"}}), L"<Attention>",
         L"Could not create a correction value with the selected scanner or chart width.",
         EndLine("NG [ Failed to LineaScale->CreateData FunctionStart ]")},
        {"scan-error", "", "[Scan]\r\nSteps=1:0-50:600,255:50:0:3\r\n", Join({kIdPhase, kScalePhase,
                                                                               {"PVLX_Open", "PVLX_ParamSet", "PVLX_Scan",
                                                                                "PVLX_ScanSts", "PVLX_Close"}}),
         L"<Error>", L"Failed to create the correction value.\nErrorcode: 8003",
         EndLine("NG [ Error Occurred ( ErrKind=8003 ) ]")},
        {"get", "", "[Results]\r\nGet=7\r\n", Join({kIdPhase, kScalePhase, kPatternPhase}), L"<Error>",
         L"Failed to create the correction value.\nErrorcode: 10007",
         EndLine("NG [ PVLX_Get Failed in CreateData ( ErrorCode=10007 ) ]")},
        {"no-table", "DataSize=0\r\n", "", Join({kIdPhase, kScalePhase,
                                                 {"PVLX_Open", "PVLX_ParamSet", "PVLX_Scan", "PVLX_ScanSts", "PVLX_Close"}}),
         L"<Error>", L"Failed to create the correction value.\nErrorcode: 9003", EndLine("NG [ Failed to Write File ]")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CreationSession r(std::string("run-") + c.name, c.general, c.sections);
        // An older table and its backup stay when the run fails.
        ::CreateDirectoryW(r.s.Path(L"out").c_str(), nullptr);
        // This file is what makes the program ask the overwrite question. Without it Overwrite()
        // would meet the end message instead and fail on its text.
        WriteFile(r.TablePath(), "older table");
        // The two contents differ so that a failed run that had already moved the table to its
        // backup would show up here as "older table".
        WriteFile(r.TablePath() + L".bak", "oldest table");
        LogWatch log;
        ASSERT_TRUE(r.Create());
        // The question comes before the end message and has to be answered first, since both are
        // read as the box the program shows at that moment.
        Overwrite(r);
        ExpectEndMessage(r, c.caption, c.text);
        EXPECT_EQ(r.Calls(), c.calls);
        EXPECT_EQ(ReadFile(r.TablePath()), "older table");
        EXPECT_EQ(ReadFile(r.TablePath() + L".bak"), "oldest table");
        EXPECT_EQ(r.DataPath(), L"");
        // The exit code tells whether this session wrote a table, not whether one exists: the
        // older table is still there and the code is 0.
        EXPECT_EQ(r.Close(), 0u);
        EXPECT_NE(log.NewText().find(c.endLine), std::string::npos);
    }
}

TEST(CreationRun, WithoutItsLibraryTheRunFailsWithCode9006AndTheProgramGoesOn) {
    // The session stages the library along with the program, so it is deleted before Create()
    // starts the program, which loads it by the time the creation page is up.
    CreationSession r("run-nolib");
    ::DeleteFileW(r.s.Path(L"PVLX.dll").c_str());
    LogWatch log;
    ASSERT_TRUE(r.Create());
    // The load failure appears as an ID failure because MakeType 0 starts with the ID phase. The
    // helper also waits for the page to be usable again, which shows that the program goes on.
    ExpectEndMessage(r, L"<Error>", L"Failed to recognize ID.\nErrorcode: 9006");
    EXPECT_EQ(r.Close(), 0u);
    std::string text = log.NewText();
    // LastError 126 is the system's ERROR_MOD_NOT_FOUND. The tag is padded to 30 characters, as
    // Tagged() does it.
    EXPECT_NE(text.find("[FunctionStart                 ] @@@ ERROR : Failed to load PVLX.dll ( Path=" +
                        A(r.s.Folder()) + "\\PVLX.dll LastError=126 ) : PVLX.dll is missing @@@"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(EndLine("NG [ Failed to First FunctionStart ]")), std::string::npos);
}
