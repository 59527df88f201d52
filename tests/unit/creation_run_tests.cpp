// The creation run driven by an in-process scanner and page: phase starts and their
// failures, the status ticks, the chart ID check and the retrieval of the table.
#include <gtest/gtest.h>

#include "creation_fakes.h"

namespace {

using Events = std::vector<std::string>;

// Builds a log event as the fake page records it: the tag is left-aligned and padded to 30
// characters inside the brackets. "FunctionStart" has 13 characters, so 17 spaces follow before
// the closing bracket. A change to the padding width shifts nearly all expected log events here at
// once.
std::string Line(const char* tag, const std::string& text) { return "log " + fw::Format("[%-30s] ", tag) + text; }
// Takes the wording from RunEndLine itself, so tests that use this helper check the result text
// and its place among the events, not the frame around it. The full run test spells the frame out
// literally and is the one that pins it.
std::string EndLine(const std::string& result) { return "log " + RunEndLine(result); }

// One run against the fakes; a table of cases makes a fresh one per case.
struct Rig {
    FakeScanner lib;
    FakePage page;
    CreationRunState state;
    // Declared last because members are built in order and this one is handed the three above. The
    // tests go on changing the fakes and the state after construction, and the run has to see
    // those changes.
    CCreationRun run{lib, page, state};

    // Calls the timer handler directly, so no message loop or real time is involved. One call is
    // one status read as long as a phase is running.
    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) run.StatusObservationTimer();
    }
    // Starts phase `funcType` with success and forgets what that start did.
    void Started(FuncType funcType, MakeType makeType) {
        state.m_nMakeType = makeType;
        // A fatal assertion leaves only the function it stands in, here this helper. If the start
        // fails, the lists below are not cleared and the calling test still goes on, so its later
        // mismatches are consequences of this one.
        ASSERT_EQ(run.FunctionStart(funcType), 1);
        // After this both lists start empty, while the state keeps what the start set, such as
        // timer ID 1. Expected lists in the tests therefore begin with the first effect after the
        // start.
        lib.calls.clear();
        page.events.clear();
    }
};

// Gives a TEST_F one fresh Rig whose members can be used by bare name. Tests that loop over cases
// build their own Rig instead and leave this one untouched, so one case cannot leak a status,
// timer or call into the next.
class Run : public ::testing::Test, protected Rig {};

// ---------------------------------------------------------------- phase start

TEST_F(Run, StartOpensSetsParametersStartsThePhaseAndItsTimer) {
    struct Case {
        FuncType funcType;
        const char* startCall;
        const char* startLine;
    } cases[] = {
        {FUNC_SCAN_ID, "ScanID(0,0)", "   +++++ Recognizing ID Start +++++"},
        {FUNC_SCAN_SCALE, "ScanScale", "   +++++ Scaning Linear Scale Start +++++"},
        {FUNC_SCAN_PATTERN, "Scan(0)", "   +++++ Creating Correction Value Start +++++"},
    };
    for (const Case& c : cases) {
        Rig t;
        EXPECT_EQ(t.run.FunctionStart(c.funcType), 1);
        // Library calls and page events are recorded in two separate lists. Each list fixes its
        // own order, but the order between a library call and a log line is not checked here.
        EXPECT_EQ(t.lib.calls, (Events{"Open(1,1)", "ParamSet(1,1)", c.startCall}));
        EXPECT_EQ(t.page.events, (Events{Line("FunctionStart", "Loaded scanner library ( Path=C:\\Program\\PVLX.dll "
                                                                        "FileVersion=2.0.1.7 Machine=x64 Bits=64 )"),
                                       Line("FunctionStart", c.startLine), "timer start"}));
        EXPECT_EQ(t.state.m_nTimerID, 1u);
        // The phase is stored once the start has succeeded. The failure test further down checks
        // the other half: a start that fails leaves the previous phase in place.
        EXPECT_EQ(t.state.m_nFuncType, c.funcType);
    }
}

TEST_F(Run, StartFailuresShowTheirMessageLogTheCodePlus10000AndCloseUnlessOpenFailed) {
    enum Fail { OPEN, PARAMSET, START, TIMER };
    struct Case {
        FuncType funcType;
        Fail where;
        // The code that the failing call gives back. For library calls the log shows it plus
        // 10000: 21 becomes 10021 and -3 becomes 9997. The SetTimer case differs: 1400 is the
        // system's error and is logged unchanged, while the message carries the fixed 19001.
        int code;
        const char* logLine;
        // Message kind, style and shown code. "msg 9/1/9004" is the communication error in error
        // style with code 9004; "msg 2/0/0" is the unsupported settings notice, which shows no
        // code. The number here can therefore differ from the one in the log line.
        const char* message;
        // False for the Open failures: a library that did not open is not closed. Once Open has
        // succeeded, each later failure has to give the library back before the start returns 0.
        bool closed;
    } cases[] = {
        {FUNC_SCAN_ID, OPEN, 5, "@@@ ERROR : Failed to PVLX_Open ( ErorrCode=10005 ) @@@", "msg 5/1/10005", false},
        {FUNC_SCAN_PATTERN, OPEN, 21, "@@@ ERROR : Failed to PVLX_Open ( ErorrCode=10021 ) @@@", "msg 9/1/9004", false},
        {FUNC_SCAN_SCALE, PARAMSET, 3, "@@@ ERROR : Failed to PVLX_ParamSet ( ErrorCode=10003 ) @@@", "msg 6/1/10003",
         true},
        {FUNC_SCAN_ID, START, 21, "@@@ ERROR : Failed to PVLX_ScanID ( ErrorCode=10021 ) @@@", "msg 9/1/9004", true},
        {FUNC_SCAN_ID, START, 50, "@@@ ERROR : Failed to PVLX_ScanID ( ErrorCode=10050 ) @@@", "msg 5/1/10050", true},
        {FUNC_SCAN_SCALE, START, 51, "@@@ ERROR : Failed to PVLX_ScanScale ( ErrCode=10051 ) @@@", "msg 2/0/0", true},
        {FUNC_SCAN_SCALE, START, 53, "@@@ ERROR : Failed to PVLX_ScanScale ( ErrCode=10053 ) @@@", "msg 2/0/0", true},
        {FUNC_SCAN_PATTERN, START, 54, "@@@ ERROR : Failed to PVLX_Scan ( ErrorCode=10054 ) @@@", "msg 2/0/0", true},
        {FUNC_SCAN_PATTERN, START, 55, "@@@ ERROR : Failed to PVLX_Scan ( ErrorCode=10055 ) @@@", "msg 7/1/10055",
         true},
        {FUNC_SCAN_PATTERN, START, 104, "@@@ ERROR : Failed to PVLX_Scan ( ErrorCode=10104 ) @@@", "msg 9/1/9005",
         true},
        {FUNC_SCAN_SCALE, START, -3, "@@@ ERROR : Failed to PVLX_ScanScale ( ErrCode=9997 ) @@@", "msg 6/1/9997", true},
        {FUNC_SCAN_PATTERN, TIMER, 1400, "@@@ ERROR : Failed to SetTimer ( LastError=1400 ) @@@", "msg 7/1/19001",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logLine);
        Rig t;
        // Preset so that the last check of the loop can tell whether a failed start overwrote the
        // phase. It tells something for the ID and pattern cases; for the linear scale cases the
        // old and the new value are the same.
        t.state.m_nFuncType = FUNC_SCAN_SCALE;  // the phase before
        // With this off, the start does not log the "Loaded scanner library" line, which leaves
        // the failure's own events to look at.
        t.lib.load.fresh = false;
        switch (c.where) {
        case OPEN: t.lib.openCode = c.code; break;
        case PARAMSET: t.lib.paramSetCode = c.code; break;
        // All three start calls get the code, since the case's phase decides which of them is
        // made.
        case START: t.lib.scanIdCode = t.lib.scanScaleCode = t.lib.scanCode = c.code; break;
        // SetTimer reports failure with 0, and the reason comes from the last error, which the
        // fake page supplies separately.
        case TIMER: t.page.timerId = 0; t.page.timerError = static_cast<DWORD>(c.code); break;
        }
        EXPECT_EQ(t.run.FunctionStart(c.funcType), 0);
        // After a failed Open the last recorded call is Open itself, so this comparison covers
        // both directions: Close where it is needed, and no Close where it is not.
        EXPECT_EQ(t.lib.calls.back() == "Close", c.closed);
        // One log line, then the message; the failure's line always precedes the message.
        Events last = t.page.From("log " + fw::Format("[%-30s] @@@", "FunctionStart"));
        // Stops the test before front() and back(), which are undefined on an empty vector. The
        // list is empty when no failure line was logged at all.
        ASSERT_FALSE(last.empty());
        EXPECT_EQ(last.front(), Line("FunctionStart", c.logLine));
        EXPECT_EQ(last.back(), c.message);
        EXPECT_EQ(t.page.Only("msg").size(), 1u);
        EXPECT_TRUE(t.page.Only("enable").empty());  // the caller re-enables
        EXPECT_EQ(t.state.m_nTimerID, 0u);
        EXPECT_EQ(t.state.m_nFuncType, 1);
    }
}

TEST_F(Run, AnInvalidPhaseClosesTheLibraryAndLogsWithoutAMessage) {
    lib.load.fresh = false;
    // The number is judged after the library has been opened and its parameters set, as the calls
    // below show. That is why this path has to close the library although no scan was ever
    // started.
    EXPECT_EQ(run.FunctionStart(static_cast<FuncType>(3)), 0);
    EXPECT_EQ(lib.calls, (Events{"Open(1,1)", "ParamSet(1,1)", "Close"}));
    EXPECT_EQ(page.events,
              (Events{Line("FunctionStart", "@@@ ERROR : Invalid maketype was specified ( FuncType=3 ) @@@")}));
}

TEST_F(Run, AnUnusableLibraryFailsThePhaseWithCode9006AndCallsNothing) {
    lib.load.ok = false;
    lib.load.fresh = false;
    lib.load.lastError = 126;
    // An image with nothing read from it, together with a file error of "not found", is what turns
    // the log line into "PVLX.dll is missing". The 126 alone would not tell whether the DLL itself
    // or something it depends on is absent.
    lib.load.image = PeImage{};
    lib.load.fileError = ERROR_FILE_NOT_FOUND;
    EXPECT_EQ(run.FunctionStart(FUNC_SCAN_ID), 0);
    EXPECT_TRUE(lib.calls.empty());
    EXPECT_EQ(page.events, (Events{Line("FunctionStart", "@@@ ERROR : Failed to load PVLX.dll ( Path=C:\\Program\\PVLX.dll "
                                                         "LastError=126 ) : PVLX.dll is missing @@@"),
                      "msg 5/1/9006"}));

    page.events.clear();
    // The file error and the last error from above are still set, yet neither shows up in the next
    // log line: a named missing operation takes precedence over them. The message changes from
    // kind 5 to kind 7 with the phase, and the code stays 9006.
    lib.load.missing = "PVLX_GetID";
    EXPECT_EQ(run.FunctionStart(FUNC_SCAN_PATTERN), 0);
    EXPECT_TRUE(lib.calls.empty());
    EXPECT_EQ(page.events,
              (Events{Line("FunctionStart", "@@@ ERROR : PVLX.dll has no PVLX_GetID ( Path=C:\\Program\\PVLX.dll ) @@@"),
                      "msg 7/1/9006"}));
}

TEST_F(Run, TheLibraryIsNamedOnceAndTheSimulatorSaysSo) {
    // The fresh flag keeps its default here, unlike in the failure tests, because this test is
    // about the "Loaded" line itself. Two successful starts with a proper end between them must
    // yield it once, with the simulator's text appended after the colon.
    lib.load.simulator = "PVLXSim 1.0 ( Scenario=built-in )";
    EXPECT_EQ(run.FunctionStart(FUNC_SCAN_ID), 1);
    run.FunctionEnd();
    EXPECT_EQ(run.FunctionStart(FUNC_SCAN_SCALE), 1);
    Events loaded;
    for (const std::string& e : page.Only("log"))
        if (e.find("Loaded") != std::string::npos) loaded.push_back(e);
    EXPECT_EQ(loaded, (Events{Line("FunctionStart", "Loaded scanner library ( Path=C:\\Program\\PVLX.dll "
                                                    "FileVersion=2.0.1.7 Machine=x64 Bits=64 ) : "
                                                    "SIMULATOR PVLXSim 1.0 ( Scenario=built-in )")}));
}

TEST(ScannerLines, TheLoadedLineNamesVersionMachineAndBitness) {
    ScannerLoad load;
    load.ok = true;
    load.path = "C:\\Program\\PVLX.dll";
    // Kind, machine and bits as read from the DLL's header. The version is left empty, which must
    // print as "none" rather than leave a gap in the line.
    load.image = {PeKind::Pe, 0x14C, 32};
    EXPECT_EQ(ScannerLoadedLine("Tag", load),
              fw::Format("[%-30s] ", "Tag") +
                  "Loaded scanner library ( Path=C:\\Program\\PVLX.dll FileVersion=none Machine=x86 Bits=32 )");
    load.version = "10.0.3.22";
    load.image = {PeKind::Pe, 0xAA64, 64};
    EXPECT_EQ(ScannerLoadedLine("Tag", load),
              fw::Format("[%-30s] ", "Tag") +
                  "Loaded scanner library ( Path=C:\\Program\\PVLX.dll FileVersion=10.0.3.22 Machine=ARM64 Bits=64 )");
}

// A library that cannot be used: the system's error, and what the file tells in plain words.
TEST(ScannerLines, AFailedLoadSaysInPlainWordsWhatIsWrongWithTheFile) {
    // The expected texts depend on how the test program itself is built. Deriving the cases from
    // its bitness lets the same table hold in a 32-bit and in a 64-bit build.
    const bool x64 = ProgramBits() == 64;
    // A library of the other bitness, and one of this bitness for another processor.
    const PeImage otherBits = x64 ? PeImage{PeKind::Pe, 0x14C, 32} : PeImage{PeKind::Pe, 0x8664, 64};
    // Has the program's bitness but another machine type, so the bitness comparison finds nothing
    // and the processor comparison has to catch it: ARM64 against x64, or ARM against x86.
    const PeImage otherMachine = x64 ? PeImage{PeKind::Pe, 0xAA64, 64} : PeImage{PeKind::Pe, 0x1C4, 32};
    const PeImage right{PeKind::Pe, ProgramMachine(), ProgramBits()};
    const std::string head = "@@@ ERROR : Failed to load PVLX.dll ( Path=C:\\P\\PVLX.dll ";
    struct Case {
        const char* name;
        PeImage image;
        // The error from looking at the file itself, kept apart from the loader's error. Both
        // "file not found" and "path not found" read as missing; "access denied" does not, as the
        // file may well be there, so that line gets no explanation.
        DWORD fileError;
        // The loader gives 193 for a file that is no DLL, for one of the wrong bitness and for one
        // for another processor. The number alone cannot separate the three, so the plain words
        // have to come from the image.
        DWORD lastError;
        std::string line;
    } cases[] = {
        {"missing", PeImage{}, ERROR_FILE_NOT_FOUND, 126, head + "LastError=126 ) : PVLX.dll is missing @@@"},
        {"folder missing", PeImage{}, ERROR_PATH_NOT_FOUND, 3, head + "LastError=3 ) : PVLX.dll is missing @@@"},
        {"unreadable", PeImage{}, ERROR_ACCESS_DENIED, 5, head + "LastError=5 ) @@@"},
        {"no DLL", PeImage{PeKind::NotPe, 0, 0}, 0, 193, head + "LastError=193 ) : PVLX.dll is not a Windows DLL @@@"},
        {"other bitness", otherBits, 0, 193,
         head + (x64 ? "LastError=193 ) : PVLX.dll is a 32-bit library ( Machine=x86 ), VRNCreator is a 64-bit "
                       "program and needs the 64-bit PVLX.dll @@@"
                     : "LastError=193 ) : PVLX.dll is a 64-bit library ( Machine=x64 ), VRNCreator is a 32-bit "
                       "program and needs the 32-bit PVLX.dll @@@")},
        {"other processor", otherMachine, 0, 193,
         head + (x64 ? "LastError=193 ) : PVLX.dll is built for ARM64, VRNCreator for x64 @@@"
                     : "LastError=193 ) : PVLX.dll is built for ARM, VRNCreator for x86 @@@")},
        // The file is right; the system's error is all there is (here: its start failed).
        {"right file", right, 0, 1114, head + "LastError=1114 ) @@@"},
    };
    for (const Case& c : cases) {
        ScannerLoad load;
        load.path = "C:\\P\\PVLX.dll";
        load.image = c.image;
        load.fileError = c.fileError;
        load.lastError = c.lastError;
        // The line goes through the same tag padding as the other log lines, but without the "log
        // " that the fake page puts in front, because the function is called directly here.
        EXPECT_EQ(ScannerFailureLine("FunctionStart", load), fw::Format("[%-30s] ", "FunctionStart") + c.line)
            << c.name;
    }
    // A library that loads but lacks an operation is named by that operation.
    ScannerLoad partial;
    partial.path = "C:\\P\\PVLX.dll";
    partial.missing = "PVLX_Scan";
    // The file suits the program in every respect the image shows, so the missing operation is the
    // one thing left to report.
    partial.image = right;
    EXPECT_EQ(ScannerFailureLine("Tag", partial),
              fw::Format("[%-30s] ", "Tag") + "@@@ ERROR : PVLX.dll has no PVLX_Scan ( Path=C:\\P\\PVLX.dll ) @@@");
}

TEST_F(Run, FunctionEndClosesStopsTheTimerAndKeepsThePhase) {
    // On a page that never ran a phase.
    run.FunctionEnd();
    // FunctionEnd has no guard of its own: even without a phase it calls Close, stops timer 0 and
    // logs phase 0. Callers that must not do this twice have to check first, as the tick and
    // EndFromOutside do.
    EXPECT_EQ(lib.calls, (Events{"Close"}));
    EXPECT_EQ(page.events, (Events{"timer stop 0", Line("FunctionEnd", "   +++++ FuncType(0) End +++++")}));

    Started(FUNC_SCAN_PATTERN, MAKETYPE_PATTERN_ONLY);
    run.FunctionEnd();
    EXPECT_EQ(page.events, (Events{"timer stop 1", Line("FunctionEnd", "   +++++ FuncType(2) End +++++")}));
    EXPECT_EQ(state.m_nTimerID, 0u);
    // Keeping the phase number matters to code that runs after the end, for instance when a
    // message is chosen by phase. The cleared timer ID, not the phase number, marks that no phase
    // is active.
    EXPECT_EQ(state.m_nFuncType, 2);
}

// ---------------------------------------------------------------- ticks

TEST_F(Run, StatusChangesAreLoggedOnceAndEveryTickRefreshesTheStatusLine) {
    Started(FUNC_SCAN_ID, MAKETYPE_FULL);
    // The arguments are status, progress, table size and ErrKind; those left out do not matter to
    // the case. The three statuses are equal and differ in progress, so one change line is
    // expected but three status lines.
    lib.Then(6, 10);
    lib.Then(6, 40);
    lib.Then(6, 70);
    Tick(3);
    EXPECT_EQ(page.events,
              (Events{Line("StatusObservationTimer", "     ----- Change Status ( 0 -> 6 ) [ Progress=10 ErrKind=0 ] -----"),
                      "status 6 10", "status 6 40", "status 6 70"}));
    EXPECT_EQ(state.m_nLastStatus, 6);
    // The last status carries into the next phase.
    run.FunctionEnd();
    Started(FUNC_SCAN_SCALE, MAKETYPE_FULL);
    // Drops the first phase's script, so that the next tick reads the status added below and not
    // one left from before.
    lib.statuses.clear();
    lib.Then(4, 5, 0, 0);
    Tick();
    // Starting a phase does not reset m_nLastStatus. The change is therefore logged as 6 -> 4 and
    // not as 0 -> 4, and a new phase that begins with the old phase's last status would log no
    // change.
    EXPECT_EQ(page.events.front(),
              Line("StatusObservationTimer", "     ----- Change Status ( 6 -> 4 ) [ Progress=5 ErrKind=0 ] -----"));
}

TEST_F(Run, AFailedStatusReadEndsTheRunWithTheCodePlus10000) {
    Started(FUNC_SCAN_SCALE, MAKETYPE_FULL);
    lib.scanStsCode = 9;
    Tick();
    EXPECT_EQ(lib.calls, (Events{"ScanSts", "Close"}));
    // On this path the timer is stopped and the library closed without the "FuncType(1) End" line
    // that other endings log. The message precedes the end line, and the page is enabled last,
    // once nothing of the run is left to do.
    EXPECT_EQ(page.events,
              (Events{"timer stop 1", "msg 6/1/10009",
                      EndLine("NG [ PVLX_ScanSts Failed in Timer ( ErrorCode=10009 ) ]"), "enable 1"}));
    EXPECT_EQ(state.m_nTimerID, 0u);
}

TEST_F(Run, AnErrorStatusShowsErrKindPlus8000InThePhasesKind) {
    struct Case {
        FuncType funcType;
        const char* message;
    } cases[] = {
        {FUNC_SCAN_ID, "msg 5/1/8012"}, {FUNC_SCAN_SCALE, "msg 6/1/8012"}, {FUNC_SCAN_PATTERN, "msg 7/1/8012"}};
    for (const Case& c : cases) {
        Rig t;
        t.Started(c.funcType, MAKETYPE_FULL);
        // Status 255 reports an error and the fourth argument is its ErrKind: 12 is shown as 8000
        // + 12 = 8012. The ErrKind is passed on as a number; the phase picks the message kind, 5,
        // 6 or 7.
        t.lib.Then(255, 0, 0, 12);
        t.Tick();
        EXPECT_EQ(t.page.From("timer stop"),
                  (Events{"timer stop 1", Line("FunctionEnd", fw::Format("   +++++ FuncType(%d) End +++++", c.funcType)),
                          c.message, EndLine("NG [ Error Occurred ( ErrKind=8012 ) ]"), "enable 1"}));
        EXPECT_EQ(t.lib.calls.back(), "Close");
    }
}

TEST_F(Run, AnUndefinedStatusEndsTheRunVisiblyAndReenablesThePage) {
    // Values beside the statuses that the run handles, plus a negative one. Without an ending of
    // its own, such a status would leave the timer running and the page disabled for good.
    for (int status : {5, 7, -1, 254}) {
        Rig t;
        t.Started(FUNC_SCAN_SCALE, MAKETYPE_FULL);
        t.lib.Then(status);
        t.Tick();
        EXPECT_EQ(t.page.From("timer stop"),
                  (Events{"timer stop 1", Line("FunctionEnd", "   +++++ FuncType(1) End +++++"), "msg 9999/1/0",
                          EndLine(fw::Format("NG [ Unknown Status ( Status=%d ) ]", status)), "enable 1"}));
    }
}

TEST_F(Run, LibraryCodesAndErrKindsOfAnyValueAreOffsetWithoutOverflow) {
    // The minimum is written as a subtraction because 2147483648 does not fit an int, so negating
    // that literal would not be an int expression.
    const int kMax = 2147483647, kMin = -2147483647 - 1;
    // Start failures: the code + 10000, held at the ends of the 32-bit range.
    for (int code : {kMax, kMax - 9999, kMin}) {
        Rig t;
        t.lib.openCode = code;
        EXPECT_EQ(t.run.FunctionStart(FUNC_SCAN_PATTERN), 0);
        // Compares before adding, so that the test's own arithmetic does not overflow, which would
        // be undefined for a signed int.
        int shown = code > kMax - 10000 ? kMax : code + 10000;
        EXPECT_EQ(t.page.Only("msg"), (Events{fw::Format("msg 7/1/%d", shown)})) << code;
        EXPECT_EQ(t.page.Only("log").back(),
                  Line("FunctionStart", fw::Format("@@@ ERROR : Failed to PVLX_Open ( ErorrCode=%d ) @@@", shown)));
    }
    // A status read failure and an error status with extreme values.
    Rig read;
    read.Started(FUNC_SCAN_SCALE, MAKETYPE_FULL);
    read.lib.scanStsCode = kMax;
    read.Tick();
    EXPECT_EQ(read.page.Only("msg"), (Events{fw::Format("msg 6/1/%d", kMax)}));
    Rig error;
    error.Started(FUNC_SCAN_PATTERN, MAKETYPE_FULL);
    // The same limit applies to the offset of 8000: an ErrKind at the maximum is shown as the
    // maximum.
    error.lib.Then(255, 0, 0, kMax);
    error.Tick();
    EXPECT_EQ(error.page.Only("msg"), (Events{fw::Format("msg 7/1/%d", kMax)}));
    // Results inside the range are plain sums, also for negative codes: the clamp must not pull -5
    // up to 0.
    EXPECT_EQ(OffsetCode(kMin, 8000), kMin + 8000);
    EXPECT_EQ(OffsetCode(-10005, 10000), -5);
}

TEST_F(Run, ATickWithoutARunningPhaseDoesNothing) {
    // Never started, and after the phase has ended.
    lib.Then(3, 100, 16);
    // The scripted status announces a finished table of 16 bytes. If the tick read it without a
    // phase, a Get and a file write would follow, so the empty lists below show that it stops
    // before the status read.
    Tick();
    EXPECT_TRUE(lib.calls.empty());
    EXPECT_TRUE(page.events.empty());
    Started(FUNC_SCAN_ID, MAKETYPE_FULL);
    run.FunctionEnd();
    lib.calls.clear();
    page.events.clear();
    // Covers ticks that arrive after the phase has ended, when the library is already closed and
    // must not be asked for its status.
    Tick(2);
    EXPECT_TRUE(lib.calls.empty());
    EXPECT_TRUE(page.events.empty());
}

TEST_F(Run, StatusZeroDoesNotEndThePatternScan) {
    Started(FUNC_SCAN_PATTERN, MAKETYPE_PATTERN_ONLY);
    lib.Then(1, 50);
    lib.Then(0);
    // Status 0 ends the ID and linear scale phases, but here the pattern scan has to go on being
    // polled. Its regular end is status 3, which also announces the table; treating 0 as the end
    // would lose the table.
    Tick(3);
    EXPECT_EQ(lib.calls, (Events{"ScanSts", "ScanSts", "ScanSts"}));
    EXPECT_TRUE(page.Only("msg").empty());
    EXPECT_TRUE(page.Only("timer stop").empty());
    EXPECT_EQ(state.m_nTimerID, 1u);
}

// ---------------------------------------------------------------- end of the ID phase

TEST_F(Run, TheIdCheckDecidesHowTheIdPhaseEnds) {
    struct Case {
        // Built with an explicit length so that the terminating zero is part of the bytes; a plain
        // literal would stop before it. "123456781" needs 10: nine characters and the zero.
        std::string id;  // bytes PVLX_GetID writes
        // Compared with the number in the first eight characters of the ID. "00001234003" splits
        // into 00001234 and 003, that is 1234 and 3; a leading space or sign counts as one of the
        // eight.
        int serialNo;
        // Zero-based, while the ID carries the print mode from 1: key 2 matches the 003 of
        // "00001234003". The -1 in the "?" case makes the expected mode 0, so both numbers would
        // match and the question mark alone causes the rejection.
        int prtKey;
        // A first entry of "pause 5000" also tells the loop below that the ID is accepted and the
        // next phase follows. Otherwise the list is the complete ending, compared as a whole.
        Events outcome;  // events after the phase's end line
    } cases[] = {
        {std::string("123456781\0", 10), 12345678, 0, {"pause 5000"}},
        {std::string("00001234003\0", 12), 1234, 2, {"pause 5000"}},
        {std::string(" 1234567 2\0", 11), 1234567, 1, {"pause 5000"}},
        {std::string("+1234567+2\0", 11), 1234567, 1, {"pause 5000"}},
        // 24 characters and no terminating zero: all 24 are the ID, nothing beyond.
        {"123456781ABCDEFGHIJKLMNO", 12345678, 0, {"pause 5000"}},
        // A library that writes a longer ID: only its first 24 characters count.
        {"123456781ABCDEFGHIJKLMNO?" + std::string(200, 'Z') + std::string(1, '\0'), 12345678, 0, {"pause 5000"}},
        {"123456781ABCDEFGHIJKLMN?" + std::string(200, 'Z') + std::string(1, '\0'), 12345678, 0,
         {"msg 5/1/9002", EndLine("NG [ Incorrect ScanID : 123456781ABCDEFGHIJKLMN? ]"), "enable 1"}},
        {std::string("1234?6781\0", 10), 12345678, 0,
         {"msg 5/1/9002", EndLine("NG [ Incorrect ScanID : 1234?6781 ]"), "enable 1"}},
        // "?" is looked for before the numbers, wherever it is.
        {std::string("?\0", 2), 0, -1, {"msg 5/1/9002", EndLine("NG [ Incorrect ScanID : ? ]"), "enable 1"}},
        {std::string("123456781?\0", 11), 12345678, 0,
         {"msg 5/1/9002", EndLine("NG [ Incorrect ScanID : 123456781? ]"), "enable 1"}},
        // Both numbers wrong: the print mode is compared first.
        {std::string("876543212\0", 10), 12345678, 0,
         {"msg 12/0/0",
          EndLine("NG [ Different PrintMode : Input PrintMode=00000001 ScanPrintMode=876543212 Scanned "
                  "PrintMode=00000002 ]"),
          "enable 1"}},
        // Fewer than nine characters: print mode number 0.
        {std::string("12345678\0", 9), 12345678, 0,
         {"msg 12/0/0",
          EndLine("NG [ Different PrintMode : Input PrintMode=00000001 ScanPrintMode=12345678 Scanned "
                  "PrintMode=00000000 ]"),
          "enable 1"}},
        {std::string("876543211\0", 10), 12345678, 0,
         {"msg 4/0/0",
          EndLine("NG [ Different SerialNo : Input S/N=12345678 ScanID=876543211 Scanned S/N=87654321 ]"),
          "enable 1"}},
        {std::string("ABCDEFGH1\0", 10), 1, 0,
         {"msg 4/0/0", EndLine("NG [ Different SerialNo : Input S/N=00000001 ScanID=ABCDEFGH1 Scanned S/N=00000000 ]"),
          "enable 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Rig t;
        t.page.serialNo = c.serialNo;
        t.page.prtKey = c.prtKey;
        t.Started(FUNC_SCAN_ID, MAKETYPE_FULL);
        t.lib.idBytes = c.id;
        t.lib.Then(0);
        t.Tick();
        // The ID is read and the phase ended before the ID is looked at.
        ASSERT_GE(t.lib.calls.size(), 3u);
        // GetID has to come before Close, while the library is still open. The check itself works
        // on the copied ID and needs no library, so a rejection has nothing left to release.
        EXPECT_EQ(Events(t.lib.calls.begin(), t.lib.calls.begin() + 3), (Events{"ScanSts", "GetID", "Close"}));
        Events after = t.page.From("log " + fw::Format("[%-30s]", "FunctionEnd"));
        ASSERT_FALSE(after.empty());
        after.erase(after.begin());
        if (c.outcome.front() == "pause 5000") {
            // The linear scale starts after the pause.
            ASSERT_GE(after.size(), 1u);
            EXPECT_EQ(after.front(), "pause 5000");
            // The new phase opens the library and sets its parameters again, because the end of
            // the ID phase closed it. Nothing of the earlier session is carried over.
            EXPECT_EQ(Events(t.lib.calls.begin() + 3, t.lib.calls.end()),
                      (Events{"Open(1,1)", "ParamSet(1,1)", "ScanScale"}));
            EXPECT_EQ(after.back(), "timer start");
            EXPECT_EQ(t.state.m_nFuncType, 1);
        } else {
            EXPECT_EQ(after, c.outcome);
            // The count is still the three calls of the ID phase: a rejected ID must not open the
            // library for the linear scale.
            EXPECT_EQ(t.lib.calls.size(), 3u);
        }
    }
}

TEST_F(Run, TheIdPhaseEndsByMakeType) {
    struct Case {
        MakeType makeType;
        Events outcome;
    } cases[] = {
        // ID only: the ID is shown as it is, even unreadable.
        {MAKETYPE_ID_ONLY, {"info 1234?6781|Success to get ID", EndLine("OK : ScanID Only"), "enable 1"}},
        {MAKETYPE_FROM_SCALE, {"msg 9999/1/0", EndLine("NG [ Invalid Maketype ]"), "enable 1"}},
        {MAKETYPE_SCALE_ONLY, {"msg 9999/1/0", EndLine("NG [ Invalid Maketype ]"), "enable 1"}},
        {MAKETYPE_PATTERN_ONLY, {"msg 9999/1/0", EndLine("NG [ Invalid Maketype ]"), "enable 1"}},
    };
    for (const Case& c : cases) {
        Rig t;
        // The start succeeds with any of these make types; they are judged when the phase ends.
        // The scan is thus done before "Invalid Maketype" is reported.
        t.Started(FUNC_SCAN_ID, c.makeType);
        // The same ID that the full run rejects for its question mark. Reaching "OK : ScanID Only"
        // with it shows that the check is skipped for this make type.
        t.lib.idBytes = std::string("1234?6781\0", 10);
        t.lib.Then(0);
        t.Tick();
        Events after = t.page.From("log " + fw::Format("[%-30s]", "FunctionEnd"));
        ASSERT_FALSE(after.empty());
        EXPECT_EQ(Events(after.begin() + 1, after.end()), c.outcome);
    }
}

TEST_F(Run, AFailedIdReadShowsTheCodePlus10000) {
    Started(FUNC_SCAN_ID, MAKETYPE_FULL);
    // The failing read still has to close the library and stop the timer, and no ID may be checked
    // or shown. The message carries 8 + 10000 = 10008 in the ID phase's kind.
    lib.getIdCode = 8;
    lib.Then(0);
    Tick();
    EXPECT_EQ(lib.calls, (Events{"ScanSts", "GetID", "Close"}));
    EXPECT_EQ(page.From("timer stop"),
              (Events{"timer stop 1", Line("FunctionEnd", "   +++++ FuncType(0) End +++++"), "msg 5/1/10008",
                      EndLine("NG [ PVLX_GetID Failed in ScanID ( ErrorCode=10008 ) ]"), "enable 1"}));
}

TEST_F(Run, ANextPhaseThatCannotStartEndsTheRunAfterItsOwnMessage) {
    Started(FUNC_SCAN_ID, MAKETYPE_FULL);
    // FunctionStart shows its own message but neither writes the end line nor enables the page.
    // The tick that asked for the next phase does both, so a single message appears and the page
    // does not stay locked.
    lib.scanScaleCode = 53;
    lib.Then(0);
    Tick();
    EXPECT_EQ(page.From("pause"),
              (Events{"pause 5000",
                      Line("FunctionStart", "@@@ ERROR : Failed to PVLX_ScanScale ( ErrCode=10053 ) @@@"), "msg 2/0/0",
                      EndLine("NG [ Failed to ScanID->LineaScale FunctionStart ]"), "enable 1"}));

    Rig second;
    second.Started(FUNC_SCAN_SCALE, MAKETYPE_FROM_SCALE);
    // The other transition, from linear scale to pattern scan. Code 7 has no message of its own,
    // so the phase's kind 7 appears with 10007, whereas 53 above gave the settings notice without
    // a number.
    second.lib.scanCode = 7;
    second.lib.Then(0);
    second.Tick();
    EXPECT_EQ(second.page.From("pause"),
              (Events{"pause 5000", Line("FunctionStart", "@@@ ERROR : Failed to PVLX_Scan ( ErrorCode=10007 ) @@@"),
                      "msg 7/1/10007", EndLine("NG [ Failed to LineaScale->CreateData FunctionStart ]"), "enable 1"}));
}

// ---------------------------------------------------------------- ended from outside

// Closing the page or the end of the session, at each point of a run: the library closed
// once, one end line, and nothing started after it.
TEST_F(Run, ARunEndedFromOutsideClosesTheLibraryOnceAndStartsNothingMore) {
    const std::string closed = EndLine("NG [ Closed during the run ]");
    struct Case {
        const char* name;
        FuncType funcType;  // phase that ends with status 0 (-1: no run at all)
        MakeType makeType;
        bool endedByPage;  // the page ends the run during the pause; else it just goes away
        Events calls;      // library calls from the end of the phase on
        Events events;     // page effects from the pause on
    } cases[] = {
        {"pause after the ID", FUNC_SCAN_ID, MAKETYPE_FULL, true, {"ScanSts", "GetID", "Close"},
         {"pause 5000", closed}},
        {"pause after the linear scale", FUNC_SCAN_SCALE, MAKETYPE_FROM_SCALE, true, {"ScanSts", "Close"},
         {"pause 5000", closed}},
        {"pause cut short", FUNC_SCAN_SCALE, MAKETYPE_FULL, false, {"ScanSts", "Close"},
         {"pause 5000", EndLine("NG [ Program ended during the pause ]")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig t;
        t.Started(c.funcType, c.makeType);
        // Runs inside the tick, while the page waits between two phases. The captured references
        // stay valid because the tick below is made within the same loop pass.
        t.page.duringPause = [&] {
            // Between phases the library is closed and the timer stopped, yet the run still counts
            // as running. Judging it by the timer ID alone would let a close during the pause pass
            // without an end line.
            EXPECT_TRUE(t.run.Running());
            if (c.endedByPage) {
                EXPECT_TRUE(t.run.EndFromOutside("NG [ Closed during the run ]"));
                // Once: the page's window going after its close ends nothing more.
                EXPECT_FALSE(t.run.Running());
                EXPECT_FALSE(t.run.EndFromOutside("NG [ Page closed during the run ]"));
            }
            // Reports that the pause did not run to its end, so the tick must not start the next
            // phase. If the run was already ended from outside, the tick adds no line; otherwise
            // it writes "Program ended during the pause" itself.
            return false;
        };
        t.lib.Then(0);
        t.Tick();
        // The one Close is that of the finished phase. Ending during the pause must not close a
        // second time, and no Open may follow.
        EXPECT_EQ(t.lib.calls, c.calls);
        EXPECT_EQ(t.page.From("pause"), c.events);
        EXPECT_FALSE(t.run.Running());
        EXPECT_FALSE(t.run.EndFromOutside("NG [ again ]"));
    }

    // During a phase: its end, then the line.
    Started(FUNC_SCAN_PATTERN, MAKETYPE_PATTERN_ONLY);
    EXPECT_TRUE(run.Running());
    // Unlike in the pause, the library is open and the timer running here, so the phase is ended
    // first. No message and no "enable" follow, as the page is going away.
    EXPECT_TRUE(run.EndFromOutside("NG [ The system ends the session ( Shutdown ) ]"));
    EXPECT_EQ(lib.calls, Events{"Close"});
    EXPECT_EQ(page.events, (Events{"timer stop 1", Line("FunctionEnd", "   +++++ FuncType(2) End +++++"),
                                   EndLine("NG [ The system ends the session ( Shutdown ) ]")}));
    EXPECT_FALSE(run.Running());
    Tick();  // a tick still queued belongs to no phase
    EXPECT_EQ(lib.calls, Events{"Close"});

    // No run: nothing to end.
    Rig idle;
    EXPECT_FALSE(idle.run.EndFromOutside("NG [ x ]"));
    EXPECT_TRUE(idle.lib.calls.empty());
    EXPECT_TRUE(idle.page.events.empty());
}

// ---------------------------------------------------------------- end of the linear scale

TEST_F(Run, TheLinearScalePhaseEndsByMakeType) {
    struct Case {
        MakeType makeType;
        Events outcome;
    } cases[] = {
        {MAKETYPE_FULL, {"pause 5000"}},
        {MAKETYPE_FROM_SCALE, {"pause 5000"}},
        {MAKETYPE_SCALE_ONLY,
         {"info Createing data complete.|Success to create linear scall data", EndLine("OK : LinearScall Only"),
          "enable 1"}},
        {MAKETYPE_ID_ONLY, {"msg 9999/1/0", EndLine("NG [ Invalid Maketype ]"), "enable 1"}},
        {MAKETYPE_PATTERN_ONLY, {"msg 9999/1/0", EndLine("NG [ Invalid Maketype ]"), "enable 1"}},
    };
    for (const Case& c : cases) {
        Rig t;
        t.Started(FUNC_SCAN_SCALE, c.makeType);
        t.lib.Then(0);
        t.Tick();
        Events after = t.page.From("log " + fw::Format("[%-30s]", "FunctionEnd"));
        ASSERT_FALSE(after.empty());
        after.erase(after.begin());
        if (c.outcome.front() == "pause 5000") {
            EXPECT_EQ(after.front(), "pause 5000");
            // No ID is read at the end of this phase and nothing is compared: status 0 leads
            // straight to Close and, after the pause, to the pattern scan with its own Open and
            // ParamSet.
            EXPECT_EQ(t.lib.calls, (Events{"ScanSts", "Close", "Open(1,1)", "ParamSet(1,1)", "Scan(0)"}));
            EXPECT_EQ(t.state.m_nFuncType, 2);
        } else {
            EXPECT_EQ(after, c.outcome);
            EXPECT_EQ(t.lib.calls, (Events{"ScanSts", "Close"}));
        }
    }
}

// ---------------------------------------------------------------- the table

TEST_F(Run, AFullRunOfMakeType0WritesTheDeliveredTableAndRecordsItsPath) {
    std::strcpy(state.m_szFilePath, "C:\\Data\\ABC_12345678.VRN");
    state.m_nMakeType = MAKETYPE_FULL;
    lib.table = "0123456789";
    // Started() is not used here because it would clear the record; the expected calls below begin
    // with the very first Open.
    ASSERT_EQ(run.FunctionStart(FUNC_SCAN_ID), 1);
    lib.Then(6, 50);
    lib.Then(0);
    Tick(2);
    // Fatal on purpose: if the linear scale did not start, the statuses scripted next would be
    // read by no phase or the wrong one. Getting here also needs an ID that passes the check with
    // the fakes' defaults.
    ASSERT_EQ(state.m_nFuncType, 1);
    lib.statuses.clear();
    lib.Then(4, 50);
    lib.Then(0);
    Tick(2);
    ASSERT_EQ(state.m_nFuncType, 2);
    lib.statuses.clear();
    lib.Then(1, 20);
    lib.Then(2, 80);
    // The third argument announces the table size. It equals the ten characters of lib.table, and
    // the same 10 must reach the Get call as its size.
    lib.Then(3, 100, 10);
    Tick(3);

    EXPECT_EQ(lib.calls,
              (Events{"Open(1,1)", "ParamSet(1,1)", "ScanID(0,0)", "ScanSts", "ScanSts", "GetID", "Close",
                      "Open(1,1)", "ParamSet(1,1)", "ScanScale", "ScanSts", "ScanSts", "Close", "Open(1,1)",
                      "ParamSet(1,1)", "Scan(0)", "ScanSts", "ScanSts", "ScanSts", "Get", "Close"}));
    EXPECT_EQ(lib.lastGetSize, 10);
    EXPECT_EQ(page.written, "0123456789");
    EXPECT_EQ(page.Only("pause"), (Events{"pause 5000", "pause 5000"}));
    // The file is written while the phase is still open; the timer is stopped and the phase ended
    // after that. The End line is written out literally here, with its empty 30-character tag, so
    // a changed wording in RunEndLine is caught.
    EXPECT_EQ(page.From("write"),
              (Events{"write", "timer stop 1", Line("FunctionEnd", "   +++++ FuncType(2) End +++++"),
                      // The table is recorded before the message, which may outlive the program.
                      "ini DATA_PATH PATH C:\\Data\\ABC_12345678.VRN", "created", "msg 0/0/0",
                      "log [                              ] ///////////////  End  Correction Value Creation ( "
                      "Result=OK : Create Data ) ///////////////",
                      "enable 1"}));
    EXPECT_EQ(page.Only("msg").size(), 1u);
    EXPECT_EQ(page.Only("enable").size(), 1u);
}

TEST_F(Run, StatusThreeInAnyPhaseRetrievesAndWritesTheTable) {
    for (FuncType funcType : {FUNC_SCAN_ID, FUNC_SCAN_SCALE, FUNC_SCAN_PATTERN}) {
        Rig t;
        // Runs that would not reach the pattern scan.
        t.Started(funcType, funcType == FUNC_SCAN_ID ? MAKETYPE_ID_ONLY : MAKETYPE_SCALE_ONLY);
        // Size 5 fits the fake's "TABLE". The status alone decides: neither the phase nor the make
        // type is consulted, and no "Invalid Maketype" appears for the linear scale only run.
        t.lib.Then(3, 100, 5);
        t.Tick();
        EXPECT_EQ(t.lib.calls.back(), "Close");
        EXPECT_EQ(t.lib.calls[t.lib.calls.size() - 2], "Get");
        EXPECT_EQ(t.page.written, "TABLE");
        EXPECT_EQ(t.page.Only("msg"), (Events{"msg 0/0/0"}));
        EXPECT_EQ(t.page.Only("created"), (Events{"created"}));
    }
}

TEST_F(Run, TableFailuresShowKind7AndLeaveThePathAndExitCodeAlone) {
    struct Case {
        const char* name;
        int getCode;
        // 0 makes the page's write fail. It shares code 9003 with a missing table, so the user
        // sees the same message for both; a failing Get is told apart by its own code, 7 + 10000.
        int writeResult;
        // Anything below 1 must be stopped before a buffer is made: -1 converted to an unsigned
        // size would ask for an enormous allocation.
        int dataSize;
        bool getCalled;
        Events outcome;
    } cases[] = {
        {"Get fails", 7, 1, 5, true,
         {"msg 7/1/10007", EndLine("NG [ PVLX_Get Failed in CreateData ( ErrorCode=10007 ) ]"), "enable 1"}},
        {"write fails", 0, 0, 5, true, {"msg 7/1/9003", EndLine("NG [ Failed to Write File ]"), "enable 1"}},
        // No table announced: nothing to allocate, nothing to fetch.
        {"size 0", 0, 1, 0, false, {"msg 7/1/9003", EndLine("NG [ Failed to Write File ]"), "enable 1"}},
        {"size -1", 0, 1, -1, false, {"msg 7/1/9003", EndLine("NG [ Failed to Write File ]"), "enable 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig t;
        t.page.writeResult = c.writeResult;
        t.Started(FUNC_SCAN_PATTERN, MAKETYPE_FULL);
        t.lib.getCode = c.getCode;
        t.lib.Then(3, 100, c.dataSize);
        t.Tick();
        EXPECT_EQ(t.lib.calls, c.getCalled ? (Events{"ScanSts", "Get", "Close"}) : (Events{"ScanSts", "Close"}));
        Events after = t.page.From("log " + fw::Format("[%-30s]", "FunctionEnd"));
        ASSERT_FALSE(after.empty());
        EXPECT_EQ(Events(after.begin() + 1, after.end()), c.outcome);
        // A write is expected only after a Get that was made and succeeded, so a buffer that was
        // never filled does not reach the file.
        EXPECT_EQ(t.page.Only("write").size(), c.getCode == 0 && c.getCalled ? 1u : 0u);
        // The path is recorded and the creation marked after a successful write. Doing either
        // earlier would point later users of the path at a table that is missing or incomplete.
        EXPECT_TRUE(t.page.Only("ini").empty());
        EXPECT_TRUE(t.page.Only("created").empty());
    }
}

// ---------------------------------------------------------------- decisions

TEST(ChartId, IsReadWithinItsBufferWithOrWithoutATerminator) {
    struct {
        char id[kChartIdSize];
        char beyond[8];
    } buffer;
    std::memset(buffer.id, 'A', sizeof buffer.id);
    // Lies directly behind the ID, so a reader that runs past the end picks up "BEYOND!" and the
    // comparison fails visibly. The eight bytes include the terminating zero, which stops such a
    // reader inside the struct.
    std::memcpy(buffer.beyond, "BEYOND!", 8);
    EXPECT_EQ(ChartIdText(buffer.id), std::string(kChartIdSize, 'A'));
    buffer.id[9] = '\0';
    EXPECT_EQ(ChartIdText(buffer.id), "AAAAAAAAA");
}

TEST(ChartId, NumbersAreReadAsCDecimalsThatSaturate) {
    // Leading white space and one sign are accepted and reading stops at the first character that
    // is no digit. Text without leading digits gives 0, which is how "ABCDEFGH" becomes serial
    // number 0 in the ID check.
    EXPECT_EQ(ReadDecimal("  -42x"), -42);
    EXPECT_EQ(ReadDecimal("x42"), 0);
    EXPECT_EQ(ReadDecimal(""), 0);
    EXPECT_EQ(ReadDecimal("\t+7"), 7);
    // Too many digits end at the limit of int. The C function atoi leaves this case undefined, so
    // replacing this reader with it would lose a guarantee.
    EXPECT_EQ(ReadDecimal("99999999999999999999"), 2147483647);
    EXPECT_EQ(ReadDecimal("-99999999999999999999"), -2147483647 - 1);
}

}  // namespace

TEST(RunDecisions, MissingMakeTypeCountsAsZeroAndOthersStayForTheCheck) {
    EXPECT_EQ(EffectiveMakeType(-1), 0);
    // Includes 5, -2 and 99, which are no make types. They have to come through unchanged so that
    // the end of a phase can refuse them; mapping them to 0 would turn a bad value into a full
    // run.
    for (int value : {0, 1, 2, 3, 4, 5, -2, 99}) EXPECT_EQ(EffectiveMakeType(value), value);
}

// What the engineer sees for each library call's failure, and the number in its log line.
TEST(RunDecisions, LibraryCodesMapToWhatTheEngineerSees) {
    struct Case {
        LibCall call;
        // Picks the message kind for most calls. Get is the exception: its failure is a creation
        // failure even when the ID phase is the running one. A phase number outside the three also
        // falls to the creation message.
        FuncType funcType;
        int code;
        TextId kind;
        MsgStyle style;
        // What the message shows, which may differ from the logged number below. Code 21 at a
        // start is shown as 9004 but logged as 10021; code 51 shows 0 and is logged as 10051, so
        // the library's code can still be found in the log.
        int shown;
        int logged;
    } cases[] = {
        // A phase's start: the communication and settings codes have messages of their own.
        {LibCall::Start, FUNC_SCAN_ID, 21, MSG_COMMUNICATION_ERROR, MSG_STYLE_ERROR, 9004, 10021},
        {LibCall::Start, FUNC_SCAN_PATTERN, 104, MSG_COMMUNICATION_ERROR, MSG_STYLE_ERROR, 9005, 10104},
        {LibCall::Start, FUNC_SCAN_SCALE, 51, MSG_UNSUPPORTED_SETTINGS, MSG_STYLE_NOTICE, 0, 10051},
        {LibCall::Start, FUNC_SCAN_ID, 54, MSG_UNSUPPORTED_SETTINGS, MSG_STYLE_NOTICE, 0, 10054},
        {LibCall::Start, FUNC_SCAN_ID, 50, MSG_ID_FAILED, MSG_STYLE_ERROR, 10050, 10050},
        {LibCall::Start, FUNC_SCAN_SCALE, 55, MSG_LINEARSCALE_FAILED, MSG_STYLE_ERROR, 10055, 10055},
        {LibCall::Start, FUNC_SCAN_PATTERN, 7, MSG_CREATION_FAILED, MSG_STYLE_ERROR, 10007, 10007},
        // A number no phase has.
        {LibCall::Start, static_cast<FuncType>(9), 7, MSG_CREATION_FAILED, MSG_STYLE_ERROR, 10007, 10007},
        {LibCall::Start, FUNC_SCAN_ID, kTimerFailureCode, MSG_ID_FAILED, MSG_STYLE_ERROR, 19001, 19001},
        {LibCall::Start, FUNC_SCAN_ID, -1, MSG_ID_FAILED, MSG_STYLE_ERROR, 9999, 9999},
        // A library that cannot be used: the phase's message with 9006, whatever the code.
        {LibCall::Load, FUNC_SCAN_ID, 0, MSG_ID_FAILED, MSG_STYLE_ERROR, kLibraryUnusableCode, 0},
        {LibCall::Load, FUNC_SCAN_PATTERN, 0, MSG_CREATION_FAILED, MSG_STYLE_ERROR, kLibraryUnusableCode, 0},
        // After the start the codes are shown + 10000, also 21, 51 to 54 and 104.
        {LibCall::ScanSts, FUNC_SCAN_SCALE, 21, MSG_LINEARSCALE_FAILED, MSG_STYLE_ERROR, 10021, 10021},
        {LibCall::ScanSts, FUNC_SCAN_PATTERN, 53, MSG_CREATION_FAILED, MSG_STYLE_ERROR, 10053, 10053},
        {LibCall::GetID, FUNC_SCAN_ID, 104, MSG_ID_FAILED, MSG_STYLE_ERROR, 10104, 10104},
        {LibCall::Get, FUNC_SCAN_ID, 7, MSG_CREATION_FAILED, MSG_STYLE_ERROR, 10007, 10007},
        {LibCall::Get, FUNC_SCAN_SCALE, 21, MSG_CREATION_FAILED, MSG_STYLE_ERROR, 10021, 10021},
        // An error status: its ErrKind + 8000 in the phase's message.
        {LibCall::ErrorStatus, FUNC_SCAN_SCALE, 12, MSG_LINEARSCALE_FAILED, MSG_STYLE_ERROR, 8012, 8012},
        {LibCall::ErrorStatus, FUNC_SCAN_ID, 21, MSG_ID_FAILED, MSG_STYLE_ERROR, 8021, 8021},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "call " << static_cast<int>(c.call) << " phase " << c.funcType << " code "
                                        << c.code);
        LibraryFailure f = LibraryFailureOf(c.call, c.funcType, c.code);
        EXPECT_EQ(f.shown.kind, c.kind);
        EXPECT_EQ(f.shown.style, c.style);
        EXPECT_EQ(f.shown.errorCode, c.shown);
        // An unusable library has no call code to log; its line is built from the load result
        // instead. The 0 in those two rows is a filler and is not compared.
        if (c.call != LibCall::Load) {
            EXPECT_EQ(f.logged, c.logged);
        }
    }
}
