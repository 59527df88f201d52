// The scanner library in a process of its own, through the real program and the
// simulator: [LIBRARY_HOST] MODE AUTO with a library of the other bitness, ALWAYS with a
// call that does not answer, with a host that crashes or ends, with the program closed or
// killed during a hosted call, NEVER as the program was without a host, and a missing host.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "creation_support.h"
#include "support/Files.h"

using namespace e2e;

namespace {

const bool kX64 = sizeof(void*) == 8;
const char* const kOwnHost = kX64 ? "VRNHost64.exe" : "VRNHost32.exe";

std::string HostSection(const char* mode, const char* timeout = nullptr) {
    std::string text = std::string("\r\n[LIBRARY_HOST]\r\nMODE=") + mode + "\r\n";
    if (timeout) text += std::string("TIMEOUT=") + timeout + "\r\n";
    return text;
}

// The configuration of the session with [LIBRARY_HOST] added.
void SetHost(const CreationSession& r, const char* mode, const char* timeout = nullptr) {
    WriteFile(r.s.Path(L"VRNCreator.ini"), r.s.Ini() + HostSection(mode, timeout));
}

// The simulator's scenario, as CreationSession writes it.
void Scenario(const CreationSession& r, const std::string& more) {
    WriteFile(r.s.Path(L"PVLXSim.ini"), "[General]\r\nTimeScale=0.2\r\nTrace=trace.txt\r\n" + more);
}

// The process id of the last "Loaded scanner library ... in its own process" line; 0 when none.
DWORD HostPidIn(const std::string& log) {
    const std::string mark = " in its own process ( Host=";
    size_t at = log.rfind(mark);
    if (at == std::string::npos) return 0;
    at = log.find(" Pid=", at);
    return at == std::string::npos ? 0 : static_cast<DWORD>(std::strtoul(log.c_str() + at + 5, nullptr, 10));
}

// Whether the process `pid` has ended (or is not there at all).
bool Ended(DWORD pid) {
    HANDLE h = ::OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (!h) return true;
    const bool ended = ::WaitForSingleObject(h, 0) == WAIT_OBJECT_0;
    ::CloseHandle(h);
    return ended;
}

// Waits until the simulator's trace holds `text`.
bool TraceShows(const CreationSession& r, const std::string& text) {
    return ui::WaitUntil([&] { return ReadFile(r.s.Path(L"trace.txt")).find(text) != std::string::npos; });
}

// Goes to the creation page and waits until its set-up has loaded the library (or failed
// to): a hosted load waits with the window served, and what a test types meanwhile would
// reach the folder field before the set-up fills it.
bool ToSetUpPage(CreationSession& r, const LogWatch& log) {
    if (!r.ToCreationPage()) return false;
    const bool done = ui::WaitUntil([&] {
        const std::string text = log.NewText();
        return text.find("[CVRNCreatorDlg::InitialDspSetup] Loaded scanner library") != std::string::npos ||
               text.find("[CVRNCreatorDlg::InitialDspSetup] @@@ ERROR") != std::string::npos;
    });
    EXPECT_TRUE(done) << "the creation page's set-up did not end";
    return done;
}

// The same, then Create into "out" of the program folder.
bool CreateWhenSetUp(CreationSession& r, const LogWatch& log) {
    if (!ToSetUpPage(r, log)) return false;
    r.Create(r.s.Path(L"out"));
    return true;
}

// The log's lines without what depends on the moment: their time stamps ("2026/01/02
// 09:15:30'042 ") and the progress a status change was seen at.
std::string WithoutTimes(const std::string& log) {
    std::string out;
    size_t start = 0, end;
    while ((end = log.find("\r\n", start)) != std::string::npos) {
        std::string line = log.substr(start, end - start);
        start = end + 2;
        line = line.size() > 24 ? line.substr(24) : line;
        const size_t progress = line.find("Progress=");
        if (progress != std::string::npos) {
            size_t digits = progress + 9;
            while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
            line.replace(progress + 9, digits - progress - 9, "#");
        }
        out += line + "\n";
    }
    return out;
}

}  // namespace

// AUTO (the key missing) with a 32-bit PVLX.dll beside the 64-bit program: the library runs
// in VRNHost32.exe, marked as the simulator, and its table is the one the 64-bit simulator
// makes in the program's own process.
TEST(LibraryHost, AutoRunsALibraryOfTheOtherBitnessInItsHostWithTheSameTable) {
#ifndef SIM32_DLL
    GTEST_SKIP() << "the 32-bit package has no 64-bit host";
#else
    std::string tables[2];
    for (int hosted = 0; hosted < 2; ++hosted) {
        SCOPED_TRACE(hosted ? "hosted" : "in the program");
        CreationSession r("host-auto", "DataSize=5000\r\n");
        if (hosted) {
            ASSERT_TRUE(::CopyFileW(testfiles::FromUnixPath(SIM32_DLL).c_str(), r.s.Path(L"PVLX.dll").c_str(), FALSE));
        }
        LogWatch log;
        ASSERT_TRUE(ToSetUpPage(r, log));
        EXPECT_EQ(ui::Text(r[IDC_CRE_LBL_STATUS]), L"Status  [SIMULATOR]");
        r.Create(r.s.Path(L"out"));
        ExpectEndMessage(r, L"<Attention>", L"Correction values were created successfully.");
        EXPECT_EQ(r.Calls(), Join({kIdPhase, kScalePhase, kPatternPhase}));
        tables[hosted] = ReadFile(r.TablePath());
        EXPECT_EQ(r.Close(), 1u);
        const std::string text = log.NewText();
        const std::string loaded = "[CVRNCreatorDlg::InitialDspSetup] Loaded scanner library ( Path=" + A(r.s.Folder()) +
                                   "\\PVLX.dll FileVersion=1.0.2.5 Machine=";
        if (hosted) {
            EXPECT_TRUE(InOrder(text, {loaded + "x86 Bits=32 ) in its own process ( Host=" + A(r.s.Folder()) +
                                           "\\VRNHost32.exe Pid=",
                                       " ) : SIMULATOR PVLXSim 1.0 ( Scenario=", EndLine("OK : Create Data")}));
            const DWORD pid = HostPidIn(text);
            EXPECT_NE(pid, 0u);
            EXPECT_TRUE(ui::WaitUntil([&] { return Ended(pid); }));
        } else {
            EXPECT_TRUE(InOrder(text, {loaded + "x64 Bits=64 ) : SIMULATOR", EndLine("OK : Create Data")}));
            EXPECT_EQ(text.find("in its own process"), std::string::npos);
        }
    }
    EXPECT_EQ(tables[0].size(), 5000u);
    EXPECT_TRUE(tables[1] == tables[0]) << "the hosted run's table differs";
#endif
}

// A call that does not answer within TIMEOUT: the window answers meanwhile; then the host
// is ended, the phase fails with 9007, and the next Create starts a new host.
TEST(LibraryHost, ACallThatDoesNotAnswerEndsItsHostAndTheRunWith9007) {
    CreationSession r("host-timeout", "", "[Faults]\r\nBlock=ScanSts@1:8000\r\n");
    SetHost(r, "ALWAYS", "5");
    LogWatch log;
    ASSERT_TRUE(CreateWhenSetUp(r, log));
    ASSERT_TRUE(TraceShows(r, "PVLX_ScanSts() blocks for 8000 ms"));
    // The library does not answer, the window does.
    DWORD_PTR answer = 0;
    EXPECT_NE(::SendMessageTimeoutW(r.frame, WM_NULL, 0, 0, SMTO_NORMAL, 1000, &answer), 0);
    ExpectEndMessage(r, L"<Error>", L"Failed to recognize ID.\nErrorcode: 9007");

    std::string text = log.NewText();
    const DWORD pid = HostPidIn(text);
    ASSERT_NE(pid, 0u) << text;
    const std::string host = A(r.s.Folder()) + "\\" + kOwnHost + " Pid=" + std::to_string(pid);
    EXPECT_TRUE(InOrder(text, {Tagged("StatusObservationTimer",
                                      "@@@ ERROR : PVLX_ScanSts did not answer within 5 s : its host was ended ( Host=" +
                                          host + " ) @@@"),
                               EndLine("NG [ PVLX_ScanSts Failed in Timer ( ErrorCode=9007 ) ]")}))
        << text;
    EXPECT_TRUE(Ended(pid));

    // The next Create starts a new host, which reads the scenario anew.
    Scenario(r, "");
    ui::Click(r[IDC_CRE_CREATE]);
    ExpectEndMessage(r, L"<Attention>", L"Correction values were created successfully.");
    text = log.NewText();
    EXPECT_NE(text.find("[FunctionStart                 ] Loaded scanner library ( Path="), std::string::npos) << text;
    EXPECT_NE(HostPidIn(text), pid);
    EXPECT_EQ(r.Close(), 1u);
}

// A host that ends during a call (the library crashes in the table read or a start, or ends
// the process): the call fails at once with 9008 and the host's exit code, the program
// stays, the old table stays, and the next Create starts a new host.
TEST(LibraryHost, AHostThatEndsFailsTheCallWith9008AndTheProgramGoesOn) {
    struct Case {
        const char* name;
        const char* fault;
        const wchar_t* text;
        std::string line;     // up to the host's path
        const char* exitCode; // the end of that line
        std::string endLine;
    } cases[] = {
        {"crash in PVLX_Get", "Crash=Get@1:av", L"Failed to create the correction value.\nErrorcode: 9008",
         "@@@ ERROR : The library host ended during PVLX_Get ( Host=", "ExitCode=0xC0000005 ) @@@",
         EndLine("NG [ PVLX_Get Failed in CreateData ( ErrorCode=9008 ) ]")},
        {"crash in PVLX_ScanID", "Crash=ScanID@1:av", L"Failed to recognize ID.\nErrorcode: 9008",
         "@@@ ERROR : The library host ended during PVLX_ScanID ( Host=", "ExitCode=0xC0000005 ) @@@",
         EndLine("NG [ Failed to First FunctionStart ]")},
        {"end in PVLX_ScanScale", "Exit=ScanScale@1:7", L"Failed to scan linearscale.\nErrorcode: 9008",
         "@@@ ERROR : The library host ended during PVLX_ScanScale ( Host=", "ExitCode=0x00000007 ) @@@",
         EndLine("NG [ Failed to ScanID->LineaScale FunctionStart ]")},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CreationSession r("host-ends-" + std::to_string(i++), "", std::string("[Faults]\r\n") + c.fault + "\r\n");
        SetHost(r, "ALWAYS");
        ::CreateDirectoryW(r.s.Path(L"out").c_str(), nullptr);
        WriteFile(r.TablePath(), "older table");
        WriteFile(r.TablePath() + L".bak", "oldest table");
        LogWatch log;
        ASSERT_TRUE(CreateWhenSetUp(r, log));
        Overwrite(r);
        ExpectEndMessage(r, L"<Error>", c.text);
        EXPECT_TRUE(ReadFile(r.TablePath()) == "older table") << "the table was changed";
        EXPECT_TRUE(ReadFile(r.TablePath() + L".bak") == "oldest table") << "the backup was changed";
        std::string text = log.NewText();
        const DWORD pid = HostPidIn(text);
        EXPECT_TRUE(InOrder(text, {c.line + A(r.s.Folder()) + "\\" + kOwnHost + " Pid=" + std::to_string(pid) + " " +
                                       c.exitCode,
                                   c.endLine}))
            << text;

        Scenario(r, "");
        ui::Click(r[IDC_CRE_CREATE]);
        Overwrite(r);
        ExpectEndMessage(r, L"<Attention>", L"Correction values were created successfully.");
        EXPECT_EQ(ReadFile(r.TablePath()).size(), 16384u);
        EXPECT_EQ(r.Close(), 1u);
    }
}

// The program closed, or killed, while a hosted call does not answer: no host is left, and
// a close ends the run with its one end line.
TEST(LibraryHost, AProgramClosedOrKilledDuringAHostedCallLeavesNoHost) {
    for (bool kill : {false, true}) {
        SCOPED_TRACE(kill ? "killed" : "closed");
        CreationSession r("host-gone", "", "[Faults]\r\nBlock=ScanSts@1:60000\r\n");
        SetHost(r, "ALWAYS");
        LogWatch log;
        ASSERT_TRUE(CreateWhenSetUp(r, log));
        ASSERT_TRUE(TraceShows(r, "PVLX_ScanSts() blocks for 60000 ms"));
        const DWORD pid = HostPidIn(log.NewText());
        ASSERT_NE(pid, 0u);
        if (kill) {
            r.program->Kill();
        } else {
            EXPECT_EQ(r.Close(), 0u);
            const std::string text = log.NewText();
            const std::string end = EndLine("NG [ Closed during the run ]");
            ASSERT_NE(text.find(end), std::string::npos) << text;
            EXPECT_EQ(text.find(end, text.find(end) + 1), std::string::npos) << text;
            EXPECT_EQ(text.find("Failed in Timer"), std::string::npos) << text;
        }
        EXPECT_TRUE(ui::WaitUntil([&] { return Ended(pid); })) << "the host " << pid << " is left";
    }
}

// NEVER: the library runs in the program's process; the calls and the log are those of a
// program without [LIBRARY_HOST] and a library of its own bitness.
TEST(LibraryHost, NeverKeepsTheLibraryInTheProgramAsWithoutTheSection) {
    std::string logs[2];
    for (int never = 0; never < 2; ++never) {
        CreationSession r("host-never");
        if (never) SetHost(r, "NEVER");
        LogWatch log;
        ASSERT_TRUE(r.Create());
        ExpectEndMessage(r, L"<Attention>", L"Correction values were created successfully.");
        EXPECT_EQ(r.Calls(), Join({kIdPhase, kScalePhase, kPatternPhase}));
        EXPECT_EQ(r.Close(), 1u);
        logs[never] = WithoutTimes(log.NewText());
        EXPECT_EQ(logs[never].find("own process"), std::string::npos) << logs[never];
    }
    EXPECT_EQ(logs[1], logs[0]);
}

// A host that is needed but missing is shown as a missing library (9006), in plain words.
TEST(LibraryHost, AMissingHostIsShownLikeAMissingLibrary) {
    struct Case {
        const char* name;
        const char* mode;
        bool otherBits;     // PVLX.dll of the other bitness
        const char* gone;   // the host taken away
        std::string why;
    } cases[] = {
        {"auto", "AUTO", true, kX64 ? "VRNHost32.exe" : "VRNHost64.exe",
         kX64 ? " ) : PVLX.dll is a 32-bit library ( Machine=x86 ) and runs only in its own process, but the library host "
                "VRNHost32.exe is missing @@@"
              : " ) : PVLX.dll is a 64-bit library ( Machine=x64 ) and runs only in its own process, but the library host "
                "VRNHost64.exe is missing @@@"},
        {"always", "ALWAYS", false, kOwnHost,
         std::string(" ) : [LIBRARY_HOST] MODE=ALWAYS runs PVLX.dll in the library host ") + kOwnHost +
             ", which is missing @@@"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CreationSession r("host-missing");
        SetHost(r, c.mode);
        if (c.otherBits) {
            ASSERT_TRUE(
                ::CopyFileW(testfiles::FromUnixPath(OTHER_BITS_DLL).c_str(), r.s.Path(L"PVLX.dll").c_str(), FALSE));
        }
        ::DeleteFileW(r.s.Path(W(c.gone)).c_str());
        LogWatch log;
        ASSERT_TRUE(ToSetUpPage(r, log));
        EXPECT_EQ(ui::Text(r[IDC_CRE_LBL_STATUS]), L"Status  [NO SCANNER LIBRARY]");
        r.Create(r.s.Path(L"out"));
        ExpectEndMessage(r, L"<Error>", L"Failed to recognize ID.\nErrorcode: 9006");
        const std::string text = log.NewText();
        const std::string failure = "@@@ ERROR : Failed to load PVLX.dll ( Path=" + A(r.s.Path(L"PVLX.dll")) +
                                    " LastError=2";
        EXPECT_TRUE(InOrder(text, {Tagged("CVRNCreatorDlg::InitialDspSetup", failure), c.why,
                                   Tagged("FunctionStart", failure), c.why,
                                   EndLine("NG [ Failed to First FunctionStart ]")}))
            << text;
        EXPECT_EQ(r.Close(), 0u);
    }
}
