// The library in a process of its own, without the process: the frames between the program
// and its host (every record byte for byte, short reads, a broken pipe, frames that do not
// fit), the host's command line, the decision by [LIBRARY_HOST], the simulator's faults, and
// the run when the host fails a call or a close comes during one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "creation/HostWire.h"
#include "creation/HostedLibrary.h"
#include "creation/LibraryHost.h"
#include "creation_fakes.h"
#include "simulator/SimFaults.h"
#include "support/Files.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Events = std::vector<std::string>;

// Bytes read in pieces of at most `piece` bytes, as a pipe may hand them over; the end of
// the bytes is the pipe breaking.
struct PipeBytes {
    Bytes bytes;
    size_t at = 0;
    size_t piece = 3;
    ReadExact Reader() {
        return [this](void* data, size_t size) {
            char* out = static_cast<char*>(data);
            while (size > 0) {
                if (at == bytes.size()) return false;
                size_t n = std::min({size, piece, bytes.size() - at});
                std::memcpy(out, bytes.data() + at, n);
                at += n;
                out += n;
                size -= n;
            }
            return true;
        };
    }
};

Bytes Pattern(size_t size, int seed) {
    Bytes b(size);
    for (size_t i = 0; i < size; ++i) b[i] = static_cast<uint8_t>(seed + i * 7);
    return b;
}

Bytes Cut(const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + static_cast<long>(n)); }

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// A library that records every record it gets and leaves its own bytes in each.
class RecordingLibrary : public FakeScanner {
public:
    std::vector<Bytes> seen;
    template <typename T>
    int Take(T* record, int seed) {
        seen.emplace_back(reinterpret_cast<uint8_t*>(record), reinterpret_cast<uint8_t*>(record) + sizeof *record);
        Bytes mine = Pattern(sizeof *record, seed);
        std::memcpy(record, mine.data(), sizeof *record);
        return seed;
    }
    int Open(PvlxOpenParam* p) override { return Take(p, 11); }
    int ParamSet(PvlxScanParam* p) override { return Take(p, 12); }
    int ScanID(PvlxScanIdParam* p) override { return Take(p, 13); }
    int ScanSts(ScanStatus* s) override { return Take(s, 14); }
    int ScanScale() override { return 15; }
    int Scan(int32_t p) override { return 16 + p; }
    int GetID(char* id) override {
        seen.emplace_back(id, id + kChartIdBufferSize);
        // Past the program's 256 bytes: the host's buffer has room, and only 256 go back.
        std::memset(id, 'I', 1000);
        return 17;
    }
    int Get(TableData* d) override {
        Bytes mine = Pattern(static_cast<size_t>(d->DataSize), 18);
        std::memcpy(d->DataPtr, mine.data(), mine.size());
        d->DataSize = 77;
        return 18;
    }
    int Close() override { return 19; }
};

}  // namespace

// Every request as the program sends it reaches the library byte for byte, and every
// record as the library leaves it comes back byte for byte, over a pipe that hands the
// bytes over in pieces.
TEST(HostWire, EveryRecordCrossesByteForByteInBothDirections) {
    struct Case {
        HostOp op;
        Bytes in;           // the record the program passes
        uint32_t table;     // Get: the table's size
        int32_t code;       // what the library returns
        Bytes out;          // the answer's payload
    } cases[] = {
        {HostOp::Open, Pattern(8, 1), 0, 11, Pattern(8, 11)},
        {HostOp::ParamSet, Pattern(72, 2), 0, 12, Pattern(72, 12)},
        {HostOp::ScanID, Pattern(8, 3), 0, 13, Pattern(8, 13)},
        {HostOp::ScanSts, Pattern(24, 4), 0, 14, Pattern(24, 14)},
        {HostOp::ScanScale, {}, 0, 15, {}},
        {HostOp::Scan, {5, 0, 0, 0}, 0, 21, {}},
        {HostOp::GetID, Pattern(256, 6), 0, 17, Bytes(256, 'I')},
        {HostOp::Get, {0x10, 0x27, 0, 0}, 10000, 18, Cat({{77, 0, 0, 0}, Pattern(10000, 18)})},
        {HostOp::Close, {}, 0, 19, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(HostOpName(c.op));
        PipeBytes requests;
        requests.bytes = EncodeRequest(c.op, c.in.data(), static_cast<uint32_t>(c.in.size()));
        Bytes answers;
        RecordingLibrary lib;
        EXPECT_EQ(ServeHostRequests(lib, requests.Reader(),
                                    [&](const void* data, size_t size) {
                                        const uint8_t* b = static_cast<const uint8_t*>(data);
                                        answers.insert(answers.end(), b, b + size);
                                        return true;
                                    }),
                  ServeEnd::Closed);
        if (!lib.seen.empty()) {
            EXPECT_EQ(lib.seen[0], c.in);
        }
        PipeBytes back;
        back.bytes = answers;
        back.piece = 1;
        HostAnswer answer;
        ASSERT_EQ(ReadAnswer(back.Reader(), c.op, c.table, &answer), FrameRead::Ok);
        EXPECT_EQ(answer.code, c.code);
        EXPECT_TRUE(answer.payload == c.out);
        EXPECT_EQ(back.at, answers.size());
    }
}

// What does not fit is refused, never read past: unknown operations, wrong sizes, answers
// to another call; a frame cut short is a broken pipe.
TEST(HostWire, FramesThatDoNotFitAreRefusedAndCutFramesAreABrokenPipe) {
    auto request = [](uint32_t op, uint32_t size, Bytes payload) {
        Bytes b = {static_cast<uint8_t>(op), 0, 0, 0, static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8), 0, 0};
        return Cat({b, payload});
    };
    struct RequestCase {
        const char* name;
        Bytes bytes;
        FrameRead expected;
    } requests[] = {
        {"no operation 0", request(0, 0, {}), FrameRead::Bad},
        {"no operation 11", request(11, 0, {}), FrameRead::Bad},
        {"Open of 7 bytes", request(2, 7, Bytes(7)), FrameRead::Bad},
        {"Open of 9 bytes", request(2, 9, Bytes(9)), FrameRead::Bad},
        {"GetID of 255 bytes", request(8, 255, Bytes(255)), FrameRead::Bad},
        {"Get of no table", request(9, 4, {0, 0, 0, 0}), FrameRead::Bad},
        {"Get of a negative table", request(9, 4, {0xFF, 0xFF, 0xFF, 0xFF}), FrameRead::Bad},
        {"Open cut short", request(2, 8, Bytes(5)), FrameRead::Broken},
        {"header cut short", Bytes{2, 0, 0}, FrameRead::Broken},
        {"nothing", Bytes(), FrameRead::Broken},
        {"Get of one byte", request(9, 4, {1, 0, 0, 0}), FrameRead::Ok},
    };
    for (const RequestCase& c : requests) {
        SCOPED_TRACE(c.name);
        PipeBytes pipe;
        pipe.bytes = c.bytes;
        HostRequest r;
        EXPECT_EQ(ReadRequest(pipe.Reader(), &r), c.expected);
    }

    const Bytes status = Pattern(24, 1);
    struct AnswerCase {
        const char* name;
        Bytes bytes;
        HostOp asked;
        uint32_t table;
        FrameRead expected;
    } answers[] = {
        {"status", EncodeAnswer(HostOp::ScanSts, 0, status.data(), 24), HostOp::ScanSts, 0, FrameRead::Ok},
        {"answer to another call", EncodeAnswer(HostOp::ScanSts, 0, status.data(), 24), HostOp::Open, 0, FrameRead::Bad},
        {"status of 23 bytes", EncodeAnswer(HostOp::ScanSts, 0, status.data(), 23), HostOp::ScanSts, 0,
         FrameRead::Bad},
        // A table larger than the program's buffer.
        {"table larger than asked", EncodeAnswer(HostOp::Get, 0, Pattern(105, 1).data(), 105), HostOp::Get, 100,
         FrameRead::Bad},
        {"table smaller than asked", EncodeAnswer(HostOp::Get, 0, Pattern(103, 1).data(), 103), HostOp::Get, 100,
         FrameRead::Bad},
        {"table as asked", EncodeAnswer(HostOp::Get, 0, Pattern(104, 1).data(), 104), HostOp::Get, 100, FrameRead::Ok},
        {"load too long", EncodeAnswer(HostOp::Load, 0, Bytes(kMaxLoadAnswerBytes + 1).data(), kMaxLoadAnswerBytes + 1),
         HostOp::Load, 0, FrameRead::Bad},
        {"status cut short", Cut(EncodeAnswer(HostOp::ScanSts, 0, status.data(), 24), 30), HostOp::ScanSts, 0,
         FrameRead::Broken},
    };
    for (const AnswerCase& c : answers) {
        SCOPED_TRACE(c.name);
        PipeBytes pipe;
        pipe.bytes = c.bytes;
        HostAnswer a;
        EXPECT_EQ(ReadAnswer(pipe.Reader(), c.asked, c.table, &a), c.expected);
        // A refused frame's payload is never read.
        if (c.expected == FrameRead::Bad) {
            EXPECT_EQ(pipe.at, kAnswerHeaderBytes);
        }
    }

    // The host stops at the first request that does not fit, after answering the ones before.
    PipeBytes pipe;
    pipe.bytes = Cat({EncodeRequest(HostOp::Close, nullptr, 0), request(2, 7, Bytes(7)),
                      EncodeRequest(HostOp::Close, nullptr, 0)});
    FakeScanner lib;
    size_t written = 0;
    EXPECT_EQ(ServeHostRequests(lib, pipe.Reader(), [&](const void*, size_t n) { return written += n, true; }),
              ServeEnd::BadRequest);
    EXPECT_EQ(lib.calls, Events{"Close"});
    EXPECT_EQ(written, kAnswerHeaderBytes);
}

TEST(HostWire, AScannerLoadCrossesWholeAndNothingElseIsTaken) {
    ScannerLoad load;
    load.ok = true;
    load.fresh = true;
    load.path = "C:\\Program Files\\VRNCreator\\PVLX.dll";
    load.simulator = "PVLXSim 1.0 ( Scenario=built-in )";
    load.absent = {"PVLX_GetID", "PVLX_Get"};
    load.missing = "PVLX_GetID";
    load.lastError = 193;
    load.version = "1.0.2.5";
    load.image.kind = PeKind::Pe;
    load.image.machine = 0x14c;
    load.image.bits = 32;
    load.image.dll = true;
    load.fileError = 5;
    const Bytes bytes = EncodeScannerLoad(load);
    ScannerLoad back;
    ASSERT_TRUE(DecodeScannerLoad(bytes, &back));
    EXPECT_EQ(EncodeScannerLoad(back), bytes);
    EXPECT_EQ(back.path, load.path);
    EXPECT_EQ(back.simulator, load.simulator);
    EXPECT_EQ(back.absent, load.absent);
    EXPECT_EQ(back.image.bits, 32);
    EXPECT_TRUE(back.ok && back.fresh && back.image.dll);

    for (size_t cut = 0; cut < bytes.size(); ++cut)
        EXPECT_FALSE(DecodeScannerLoad(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(cut)), &back)) << cut;
    EXPECT_FALSE(DecodeScannerLoad(Cat({bytes, {0}}), &back));
    Bytes longText = bytes;
    longText[4] = 0xFF;  // the path's length, past the frame
    longText[5] = 0xFF;
    EXPECT_FALSE(DecodeScannerLoad(longText, &back));
}

TEST(HostWire, TheHostTakesOnlyTheTwoHandlesItsParentGives) {
    struct Case {
        const char* line;
        bool ok;
        uintptr_t in, out;
    } cases[] = {
        {"\"C:\\Program Files\\VRNCreator\\VRNHost32.exe\" /in=124 /out=128", true, 124, 128},
        {"VRNHost64.exe /in=4 /out=8", true, 4, 8},
        {"VRNHost64.exe /in=4  /out=8", true, 4, 8},
        {"VRNHost64.exe /out=8 /in=4", false, 0, 0},
        {"VRNHost64.exe /in=4 /out=8 /x", false, 0, 0},
        {"VRNHost64.exe /in=4", false, 0, 0},
        {"VRNHost64.exe /in=0 /out=8", false, 0, 0},
        {"VRNHost64.exe /in=-4 /out=8", false, 0, 0},
        {"VRNHost64.exe /in=4x /out=8", false, 0, 0},
        {"VRNHost64.exe /in=99999999999999999999 /out=8", false, 0, 0},
        {"\"VRNHost64.exe /in=4 /out=8", false, 0, 0},
        {"VRNHost64.exe", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        uintptr_t in = 0, out = 0;
        EXPECT_EQ(ParseHostArguments(c.line, &in, &out), c.ok);
        if (c.ok) {
            EXPECT_EQ(in, c.in);
            EXPECT_EQ(out, c.out);
        }
    }
}

TEST(LibraryHostMode, TheLibraryRunsInItsHostOnlyWhereTheModeAndItsBitnessSaySo) {
    auto image = [](int bits) {
        PeImage i;
        i.kind = bits ? PeKind::Pe : PeKind::Unread;
        i.machine = bits == 64 ? 0x8664 : 0x14c;
        i.bits = bits;
        return i;
    };
    struct Case {
        HostMode mode;
        int library;  // 0: no file
        int program;
        bool hosted;
        int hostBits;
    } cases[] = {
        {HostMode::Auto, 64, 64, false, 0}, {HostMode::Auto, 32, 64, true, 32}, {HostMode::Auto, 64, 32, true, 64},
        {HostMode::Auto, 0, 64, false, 0},  {HostMode::Always, 64, 64, true, 64}, {HostMode::Always, 32, 64, true, 32},
        {HostMode::Always, 0, 32, true, 32}, {HostMode::Never, 32, 64, false, 0}, {HostMode::Never, 64, 64, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(HostModeName(c.mode)) + " library " + std::to_string(c.library) + " program " +
                     std::to_string(c.program));
        LibraryPlace place = DecideLibraryPlace(c.mode, image(c.library), c.program);
        EXPECT_EQ(place.hosted, c.hosted);
        EXPECT_EQ(place.hostBits, c.hostBits);
    }
    EXPECT_STREQ(HostProgramName(64), "VRNHost64.exe");
    EXPECT_STREQ(HostProgramName(32), "VRNHost32.exe");
    EXPECT_EQ(HostProgramName(16), nullptr);
}

TEST(LibraryHostMode, ModeAndTimeoutAreReadWithTheirDefaults) {
    struct Case {
        const char* mode;
        const char* timeout;
        HostMode expectedMode;
        int seconds;
        Events refused;
    } cases[] = {
        {"", "", HostMode::Auto, 60, {}},
        {"AUTO", "5", HostMode::Auto, 5, {}},
        {"always", "600", HostMode::Always, 600, {}},
        {"Never", "30", HostMode::Never, 30, {}},
        {"SOMETIMES", "", HostMode::Auto, 60, {"[LIBRARY_HOST] MODE=SOMETIMES is not AUTO, ALWAYS or NEVER, AUTO is used"}},
        {"ALWAYS", "4", HostMode::Always, 60, {"[LIBRARY_HOST] TIMEOUT=4 is not 5 to 600 seconds, 60 is used"}},
        {"ALWAYS", "601", HostMode::Always, 60, {"[LIBRARY_HOST] TIMEOUT=601 is not 5 to 600 seconds, 60 is used"}},
        {"ALWAYS", "10s", HostMode::Always, 60, {"[LIBRARY_HOST] TIMEOUT=10s is not 5 to 600 seconds, 60 is used"}},
        {"ALWAYS", "-10", HostMode::Always, 60, {"[LIBRARY_HOST] TIMEOUT=-10 is not 5 to 600 seconds, 60 is used"}},
        {"ALWAYS", "0060", HostMode::Always, 60, {"[LIBRARY_HOST] TIMEOUT=0060 is not 5 to 600 seconds, 60 is used"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + "/" + c.timeout);
        HostSettings s = ReadHostSettings(c.mode, c.timeout);
        EXPECT_EQ(s.mode, c.expectedMode);
        EXPECT_EQ(s.timeoutSeconds, c.seconds);
        EXPECT_EQ(s.refused, c.refused);
    }
}

TEST(SimulatorFaults, EachKeyReadsItsItemsAndLeavesOutWhatItCannotRead) {
    static const char* const kOps[] = {"Open", "ScanSts", "Get"};
    struct Case {
        FaultKind kind;
        const char* value;
        std::vector<std::string> faults;  // "op call value"
    } cases[] = {
        {FaultKind::Block, "ScanSts@3:90000", {"1 3 90000"}},
        {FaultKind::Block, "ScanSts@1:6000, Open@2:10", {"1 1 6000", "0 2 10"}},
        {FaultKind::Crash, "Get@1:av", {"2 1 0"}},
        {FaultKind::Exit, "Get@2:7,Open@1:0xC0000005", {"2 2 7", "0 1 3221225477"}},
        {FaultKind::Crash, "Get@1:segv", {}},
        {FaultKind::Block, "scansts@1:5", {}},
        {FaultKind::Block, "ScanSts@0:5", {}},
        {FaultKind::Block, "ScanSts@1", {}},
        {FaultKind::Block, "ScanSts:1:5", {}},
        {FaultKind::Exit, "Get@1:-1, Get@x:1, Get@1:0x100000000, Get@1:99", {"2 1 99"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        std::vector<std::string> got;
        for (const SimFault& f : ParseFaults(c.kind, c.value, kOps, 3)) {
            EXPECT_EQ(f.kind, c.kind);
            got.push_back(fw::Format("%d %ld %lu", f.op, f.call, f.value));
        }
        EXPECT_EQ(got, c.faults);
    }
    std::vector<SimFault> faults = ParseFaults(FaultKind::Block, "ScanSts@3:1", kOps, 3);
    EXPECT_EQ(FaultFor(faults, 1, 2), nullptr);
    ASSERT_NE(FaultFor(faults, 1, 3), nullptr);
}

// ---------------------------------------------------------------- the run

namespace {

struct Rig {
    FakeScanner lib;
    FakePage page;
    CreationRunState state;
    CCreationRun run{lib, page, state};
};

std::string Line(const char* tag, const std::string& text) { return "log " + fw::Format("[%-30s] ", tag) + text; }

HostFailure Failure(HostFault fault, const char* call, DWORD exitCode = 0) {
    HostFailure f;
    f.fault = fault;
    f.call = call;
    f.seconds = 5;
    f.exitCode = exitCode;
    f.host = "C:\\P\\VRNHost32.exe";
    f.hostPid = 77;
    return f;
}

}  // namespace

// A call its host failed: the phase's kind with 9007 or 9008, the line that names the call
// and the seconds or the exit code, no table, and the run's end line.
TEST(HostedRun, AHostFailureShowsItsCodeWithThePhasesKindAndNamesTheCall) {
    const std::string noAnswer =
        "@@@ ERROR : PVLX_ScanSts did not answer within 5 s : its host was ended ( Host=C:\\P\\VRNHost32.exe Pid=77 ) @@@";
    struct Case {
        const char* name;
        FuncType funcType;
        HostFailure failure;
        Events events;  // from the first log line of the failure on
    } cases[] = {
        {"status read", FUNC_SCAN_ID, Failure(HostFault::NoAnswer, "PVLX_ScanSts"),
         {Line("StatusObservationTimer", noAnswer), "timer stop 1", "msg 5/1/9007",
          "log " + RunEndLine("NG [ PVLX_ScanSts Failed in Timer ( ErrorCode=9007 ) ]"), "enable 1"}},
        {"table read", FUNC_SCAN_PATTERN, Failure(HostFault::HostEnded, "PVLX_Get", 0xC0000005),
         {Line("StatusObservationTimer", "@@@ ERROR : The library host ended during PVLX_Get ( Host=C:\\P\\VRNHost32.exe "
                                         "Pid=77 ExitCode=0xC0000005 ) @@@"),
          "timer stop 1", Line("FunctionEnd", "   +++++ FuncType(2) End +++++"), "msg 7/1/9008",
          "log " + RunEndLine("NG [ PVLX_Get Failed in CreateData ( ErrorCode=9008 ) ]"), "enable 1"}},
        {"ID read", FUNC_SCAN_ID, Failure(HostFault::BadAnswer, "PVLX_GetID"),
         {Line("StatusObservationTimer", "@@@ ERROR : The library host answered PVLX_GetID with what does not fit it : "
                                         "it was ended ( Host=C:\\P\\VRNHost32.exe Pid=77 ) @@@"),
          "timer stop 1", Line("FunctionEnd", "   +++++ FuncType(0) End +++++"), "msg 5/1/9008",
          "log " + RunEndLine("NG [ PVLX_GetID Failed in ScanID ( ErrorCode=9008 ) ]"), "enable 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig t;
        t.state.m_nMakeType = MAKETYPE_FULL;
        ASSERT_EQ(t.run.FunctionStart(c.funcType), 1);
        t.page.events.clear();
        t.lib.hostFailures[c.failure.call.substr(5)] = c.failure;
        t.lib.Then(c.failure.call == "PVLX_Get" ? PVLX_STS_DATA_READY : PVLX_STS_IDLE, 100, 16);
        t.run.StatusObservationTimer();
        EXPECT_EQ(t.page.From("log [StatusObservationTimer        ] @@@"), c.events);
        EXPECT_TRUE(t.page.Only("write").empty());
    }

    // At a phase's start: the host's line, its message, no PVLX_Close (the host is gone).
    for (const char* call : {"Load", "Open", "ScanID"}) {
        SCOPED_TRACE(call);
        Rig t;
        t.lib.hostFailures[call] = Failure(HostFault::HostEnded, call, 7);
        EXPECT_EQ(t.run.FunctionStart(FUNC_SCAN_ID), 0);
        const std::string shown = std::string(call) == "Load" ? "Loading PVLX.dll" : call;
        EXPECT_EQ(t.page.Only("log [FunctionStart                 ] @@@"),
                  Events{Line("FunctionStart", "@@@ ERROR : The library host ended during " + shown +
                                                   " ( Host=C:\\P\\VRNHost32.exe Pid=77 ExitCode=0x00000007 ) @@@")});
        EXPECT_EQ(t.page.Only("msg"), Events{"msg 5/1/9008"});
        EXPECT_EQ(std::count(t.lib.calls.begin(), t.lib.calls.end(), "Close"), 0);
    }
}

// A close that reaches the page while a call waits for its host ends the run from outside:
// one end line, and nothing of the run follows the call (no message, no other call, no
// second end line), at a phase's start, at a tick and at a phase's end.
TEST(HostedRun, ARunEndedDuringACallGoesNoFurther) {
    struct Case {
        const char* during;   // the call during which the close comes
        FuncType funcType;
        int status;           // of the tick
        bool atStart;
    } cases[] = {
        {"Load", FUNC_SCAN_ID, 0, true},
        {"Open", FUNC_SCAN_ID, 0, true},
        {"ScanID", FUNC_SCAN_ID, 0, true},
        {"ScanSts", FUNC_SCAN_ID, PVLX_STS_RECOGNIZING, false},
        {"GetID", FUNC_SCAN_ID, PVLX_STS_IDLE, false},
        {"Get", FUNC_SCAN_PATTERN, PVLX_STS_DATA_READY, false},
        {"Close", FUNC_SCAN_SCALE, PVLX_STS_IDLE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.during);
        Rig t;
        t.state.m_nMakeType = MAKETYPE_FULL;
        if (!c.atStart) {
            ASSERT_EQ(t.run.FunctionStart(c.funcType), 1);
            t.page.events.clear();
            t.lib.calls.clear();
            t.lib.Then(c.status, 100, 16);
        }
        bool closed = false;
        t.lib.during = [&](const std::string& name) {
            if (closed || name != c.during) return;
            closed = true;
            // The page's close: the run ends from outside; its library close fails the call.
            t.lib.hostFailures[c.during] = Failure(HostFault::CutShort, c.during);
            EXPECT_TRUE(t.run.EndFromOutside("NG [ Closed during the run ]"));
        };
        if (c.atStart)
            EXPECT_EQ(t.run.FunctionStart(c.funcType), 0);
        else
            t.run.StatusObservationTimer();
        EXPECT_TRUE(closed);
        EXPECT_TRUE(t.page.Only("msg").empty());
        EXPECT_TRUE(t.page.Only("write").empty());
        EXPECT_TRUE(t.page.Only("pause").empty());
        EXPECT_EQ(std::count_if(t.page.events.begin(), t.page.events.end(),
                                [](const std::string& e) { return e.find("End  Correction Value Creation") != std::string::npos; }),
                  1);
        EXPECT_EQ(std::count_if(t.page.events.begin(), t.page.events.end(),
                                [](const std::string& e) { return e.find(" End +++++") != std::string::npos; }),
                  1);
        EXPECT_FALSE(t.run.Running());
        // The call was the last one of the run, apart from the close of its end.
        std::vector<std::string> calls = t.lib.calls;
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back(), "Close");
    }
}

// ---------------------------------------------------------------- the real host

namespace {

// A folder with the host and the simulator as PVLX.dll, as a program folder has them.
std::string HostFolder() {
    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    const std::string folder = std::string(temp) + "vrn-host-test";
    ::CreateDirectoryA(folder.c_str(), nullptr);
    EXPECT_TRUE(::CopyFileA(testfiles::FromUnixPathA(HOST_EXE).c_str(), (folder + "\\" + HOST_NAME).c_str(), FALSE));
    EXPECT_TRUE(::CopyFileA(testfiles::FromUnixPathA(PVLXSIM_DLL).c_str(), (folder + "\\PVLX.dll").c_str(), FALSE));
    ::DeleteFileA((folder + "\\PVLXSim.ini").c_str());
    return folder;
}

// The wait of a thread without windows.
WaitResult PlainWait(const HANDLE* handles, DWORD count, DWORD ms) {
    DWORD woke = ::WaitForMultipleObjects(count, handles, FALSE, ms);
    if (woke < WAIT_OBJECT_0 + count) return {WaitEnd::Signalled, woke - WAIT_OBJECT_0};
    return {WaitEnd::TimeUp, 0};
}

bool Ended(DWORD pid) {
    fw::Handle h(::OpenProcess(SYNCHRONIZE, FALSE, pid));
    return !h || ::WaitForSingleObject(h, 5000) == WAIT_OBJECT_0;
}

}  // namespace

// The host runs the library's calls, and it holds none of the program's handles but its two
// pipe ends: an inheritable handle of the program's stays the program's.
TEST(HostedLibrary, TheHostServesTheCallsAndGetsNoHandleButItsPipes) {
    const std::string folder = HostFolder();
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    fw::Handle mine(::CreateEventA(&inheritable, TRUE, FALSE, nullptr));
    ASSERT_TRUE(mine);

    CHostedLibrary lib(folder + "\\" + HOST_NAME, 5, PlainWait);
    ScannerLoad load = lib.Load();
    ASSERT_TRUE(load.ok) << load.hostProblem;
    EXPECT_EQ(load.path, folder + "\\PVLX.dll");
    EXPECT_EQ(load.simulator.rfind("PVLXSim 1.0", 0), 0u);
    EXPECT_NE(load.hostPid, 0u);
    EXPECT_NE(load.hostPid, ::GetCurrentProcessId());

    // The handle's value in the host names nothing of the program's.
    fw::Handle host(::OpenProcess(PROCESS_DUP_HANDLE | SYNCHRONIZE, FALSE, load.hostPid));
    ASSERT_TRUE(host);
    HANDLE copy = nullptr;
    if (::DuplicateHandle(host, mine, ::GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
        fw::Handle owned(copy);
        ::SetEvent(owned);
        EXPECT_NE(::WaitForSingleObject(mine, 0), WAIT_OBJECT_0) << "the host holds the program's event";
    }

    PvlxOpenParam open = {1, 1};
    EXPECT_EQ(lib.Open(&open), 0);
    PvlxScanIdParam id = {0, 0};
    EXPECT_EQ(lib.ScanID(&id), 0);
    ScanStatus sts = {};
    EXPECT_EQ(lib.ScanSts(&sts), 0);
    EXPECT_EQ(sts.Status, PVLX_STS_RECOGNIZING);
    EXPECT_EQ(lib.Close(), 0);
    EXPECT_EQ(lib.LastHostFailure().fault, HostFault::None);
    EXPECT_FALSE(lib.Load().fresh);
}

// A call that is not answered in time ends the host; the next load starts another.
TEST(HostedLibrary, ACallThatIsNotAnsweredInTimeEndsItsHost) {
    const std::string folder = HostFolder();
    bool giveUp = false;
    CHostedLibrary lib(folder + "\\" + HOST_NAME, 5, [&](const HANDLE* handles, DWORD count, DWORD ms) {
        return giveUp ? WaitResult{WaitEnd::TimeUp, 0} : PlainWait(handles, count, ms);
    });
    ScannerLoad first = lib.Load();
    ASSERT_TRUE(first.ok);
    giveUp = true;
    ScanStatus sts = {};
    EXPECT_EQ(lib.ScanSts(&sts), CPvlxLibrary::kNotLoaded);
    HostFailure f = lib.LastHostFailure();
    EXPECT_EQ(f.fault, HostFault::NoAnswer);
    EXPECT_EQ(f.call, "PVLX_ScanSts");
    EXPECT_EQ(f.seconds, 5);
    EXPECT_EQ(f.hostPid, first.hostPid);
    EXPECT_TRUE(Ended(first.hostPid));
    EXPECT_FALSE(lib.Ready());
    // Nothing to close: the host has gone.
    EXPECT_EQ(lib.Close(), CPvlxLibrary::kNotLoaded);
    EXPECT_EQ(lib.LastHostFailure().fault, HostFault::None);

    giveUp = false;
    ScannerLoad second = lib.Load();
    ASSERT_TRUE(second.ok);
    EXPECT_TRUE(second.fresh);
    EXPECT_NE(second.hostPid, first.hostPid);
}
