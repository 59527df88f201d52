// The real library loader against the scanner simulator DLL (undecorated exports on both
// architectures), where the library is taken from, what the library's file says about
// itself (PE header, file version), and the simulator's scripting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "creation/LibraryFile.h"
#include "creation/ScannerLib.h"
#include "framework/Text.h"
#include "support/Files.h"

namespace {

using testfiles::ReadAll;
using testfiles::WriteAll;

// Runs the library loader against real DLL files and checks the parsers that judge such a file
// without loading it. The fixture gives each test a program folder of its own holding the
// simulator as PVLX.dll; a test may replace that file, write a scenario, load the library, drive
// it through open, parameters, scan, status and close, then compare the trace. The parser tests
// need no folder: they build PE images in memory, spoil single fields and parse them. The last
// tests join both halves by comparing the name rules and the judgement of a file with what the
// loader does. A scenario or a replaced DLL has to be in place before Load is called.
std::string FromUnix(const char* path) { return testfiles::FromUnixPathA(path); }

// Owns a temporary folder for one test, with the program folder inside it. The scenario, trace and
// table files live in the outer folder, so a scenario is found there only through the environment
// variable.
class Library : public ::testing::Test {
protected:
    void SetUp() override {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        // The process id and the test's name keep parallel or repeated runs out of each other's
        // folders, which matters because the DLL, scenario and trace names are the same in all of
        // them.
        root = fw::Format("%svrn_lib_%lu_%s", temp, GetCurrentProcessId(),
                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
        program = root + "\\program";
        CreateDirectoryA(root.c_str(), nullptr);
        CreateDirectoryA(program.c_str(), nullptr);
        ASSERT_TRUE(CopyFileA(FromUnix(PVLXSIM_DLL).c_str(), (program + "\\PVLX.dll").c_str(), FALSE));
        // A value inherited from the shell that started the tests would otherwise change the
        // script or the timing the simulator runs with.
        SetEnvironmentVariableA("PVLXSIM_SCENARIO", nullptr);
        SetEnvironmentVariableA("PVLXSIM_TIMESCALE", nullptr);
    }
    void TearDown() override {
        SetEnvironmentVariableA("PVLXSIM_SCENARIO", nullptr);
        SetEnvironmentVariableA("PVLXSIM_TIMESCALE", nullptr);
        // One test makes the temporary folder the current one, and Windows does not remove a
        // folder that is some process's current folder, so the process leaves it first.
        SetCurrentDirectoryA(FromUnix("/tmp").c_str());
        // RemoveDirectoryA removes empty folders only, so each file a test may have left goes
        // first. Files that a test did not make simply fail to delete, which is ignored. A test
        // that writes a new file name must add it here.
        for (const char* f : {"\\program\\PVLX.dll", "\\program\\PVLXSim.ini", "\\PVLX.dll", "\\scenario.ini",
                              "\\trace.txt", "\\table.bin"})
            DeleteFileA((root + f).c_str());
        RemoveDirectoryA(program.c_str());
        RemoveDirectoryA(root.c_str());
    }
    // Scenario file named by PVLXSIM_SCENARIO; its trace goes to trace.txt beside it.
    void Scenario(const std::string& text) {
        // The text continues the [General] section until it opens another one, so keys such as
        // ChartID or TimeScale can be passed without a section header.
        WriteAll(root + "\\scenario.ini", "[General]\r\nTrace=trace.txt\r\n" + text);
        SetEnvironmentVariableA("PVLXSIM_SCENARIO", (root + "\\scenario.ini").c_str());
    }
    std::vector<std::string> Trace() const {
        std::vector<std::string> lines;
        std::string text = ReadAll(root + "\\trace.txt");
        size_t start = 0, pos;
        // Each line needs its closing CRLF to be counted; text after the last one is dropped. An
        // absent trace therefore has to be caught by the caller's own check of the line count.
        while ((pos = text.find("\r\n", start)) != std::string::npos) {
            lines.push_back(text.substr(start, pos - start));
            start = pos + 2;
        }
        return lines;
    }
    // Opens and starts one phase (0 ID, 1 linear scale, 2 pattern).
    static void StartPhase(CPvlxLibrary& lib, int phase) {
        PvlxOpenParam open = {1, 1};
        // A failed ASSERT returns from this helper only, and the calling test goes on. The
        // operations must come in this order: open, then parameters, then the start of one phase.
        ASSERT_EQ(lib.Open(&open), 0);
        PvlxScanParam param = {1, 1, {}};
        ASSERT_EQ(lib.ParamSet(&param), 0);
        PvlxScanIdParam id = {0, 0};
        ASSERT_EQ(phase == 0 ? lib.ScanID(&id) : phase == 1 ? lib.ScanScale() : lib.Scan(0), 0);
    }
    // Starts from a zeroed record, so fields the library leaves alone read as 0 rather than as
    // leftovers.
    static ScanStatus Status(CPvlxLibrary& lib) {
        ScanStatus s{};
        EXPECT_EQ(lib.ScanSts(&s), 0);
        return s;
    }
    // The built-in run through every operation, at once (time scale 0): the ID phase and
    // the pattern scan with its table.
    static void RunEveryOperation(CPvlxLibrary& lib) {
        StartPhase(lib, 0);
        EXPECT_EQ(Status(lib).Status, 0);
        // The zeroed buffer guarantees a terminator after a short ID, so the string comparison
        // below stays inside it.
        char id[kChartIdBufferSize] = {};
        ASSERT_EQ(lib.GetID(id), 0);
        EXPECT_STREQ(id, "123456781");
        EXPECT_EQ(lib.Close(), 0);
        StartPhase(lib, 2);
        ScanStatus s = Status(lib);
        EXPECT_EQ(s.Status, 3);
        // Stops here when no size was announced, because the buffer for the table is made from
        // this value and its first byte is addressed below.
        ASSERT_GT(s.DataSize, 0);
        std::string table(static_cast<size_t>(s.DataSize), '\0');
        TableData data = {&table[0], s.DataSize};
        EXPECT_EQ(lib.Get(&data), 0);
        // The buffer began as all zeros, so any difference shows that the call really delivered
        // bytes and did not merely return 0.
        EXPECT_NE(table, std::string(table.size(), '\0'));
        EXPECT_EQ(lib.Close(), 0);
    }

    std::string root;
    std::string program;
};

TEST_F(Library, IsLoadedByFullPathFromTheProgramFolderWithEveryOperation) {
    // With the time scale at 0 the built-in run finishes at once, so the first status read already
    // shows the end of the phase.
    SetEnvironmentVariableA("PVLXSIM_TIMESCALE", "0");
    CPvlxLibrary lib(program);
    ScannerLoad load = lib.Load();
    ASSERT_TRUE(load.ok) << load.lastError << " " << load.missing;
    EXPECT_TRUE(load.fresh);
    EXPECT_EQ(load.path, program + "\\PVLX.dll");
    EXPECT_EQ(load.simulator, "PVLXSim 1.0 ( Scenario=built-in )");
    // A second call on the same object reports the same library but is no longer fresh, which lets
    // a caller tell the first load from later ones.
    ScannerLoad again = lib.Load();
    EXPECT_FALSE(again.fresh);
    EXPECT_EQ(again.simulator, load.simulator);  // the page marks the simulator at every set-up

    RunEveryOperation(lib);
}

TEST_F(Library, APlantedLibraryOutsideTheProgramFolderIsNeverLoaded) {
    // The program folder has none; the current folder has one.
    ASSERT_TRUE(MoveFileA((program + "\\PVLX.dll").c_str(), (root + "\\PVLX.dll").c_str()));
    // Making the planted DLL's folder current is what gives the test its meaning: a load by bare
    // file name could search this folder, while a load by full path does not.
    ASSERT_TRUE(SetCurrentDirectoryA(root.c_str()));
    // One object gets its folder from the test and the other is built with the default
    // constructor, so both ways of settling the folder are covered.
    for (CPvlxLibrary* lib : {new CPvlxLibrary(program), new CPvlxLibrary()}) {
        ScannerLoad load = lib->Load();
        EXPECT_FALSE(load.ok);
        EXPECT_EQ(load.lastError, static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
        // A null handle proves that the module was not mapped into the process at all, which the
        // loader's own result could not show.
        EXPECT_EQ(GetModuleHandleA("PVLX.dll"), nullptr);
        ScanStatus s{};
        // Calls made after a failed load must come back with this code instead of going through a
        // function pointer that was not resolved.
        EXPECT_EQ(lib->ScanSts(&s), CPvlxLibrary::kNotLoaded);
        EXPECT_EQ(lib->Close(), CPvlxLibrary::kNotLoaded);
        delete lib;
    }
}

TEST_F(Library, ALibraryLackingAnOperationIsNotUsed) {
    // The last argument FALSE lets the copy replace the simulator that SetUp put there.
    ASSERT_TRUE(CopyFileA(FromUnix(PARTIAL_DLL).c_str(), (program + "\\PVLX.dll").c_str(), FALSE));
    CPvlxLibrary lib(program);
    ScannerLoad load = lib.Load();
    EXPECT_FALSE(load.ok);
    EXPECT_EQ(load.missing, "PVLX_ParamSet");
    PvlxOpenParam open = {1, 1};
    EXPECT_EQ(lib.Open(&open), CPvlxLibrary::kNotLoaded);
    // The DLL itself can be loaded, so the loader has to release it again once an operation turns
    // out to be missing. A handle found here would mean it stayed mapped.
    EXPECT_EQ(GetModuleHandleA((program + "\\PVLX.dll").c_str()), nullptr);
}

TEST_F(Library, TheSimulatorPlaysTheScenarioAndTracesEveryCall) {
    // In [Results], "7@2" means the code 7 on the second call, with 0 for the others, and "21@1"
    // means 21 on the first. In Steps the fields are status, progress, duration and, where given,
    // the error kind: "4:0-100:600000" rises slowly from 0 to 100, while "1:0:0" lasts no time, so
    // the next step, 255 at 30 with error kind 12, is the first one seen.
    Scenario(
        "ChartID=876543212\r\n"
        "[Results]\r\nOpen=0,7@2\r\nScanID=21@1\r\nGetID=0\r\n"
        "[ScanScale]\r\nSteps=4:0-100:600000\r\n"
        "[Scan]\r\nSteps=1:0:0, 255:30:0:12\r\n");
    CPvlxLibrary lib(program);
    ASSERT_TRUE(lib.Load().ok);
    PvlxOpenParam open = {1, 1};
    PvlxScanParam param = {1, 1, {}};
    PvlxScanIdParam idParam = {0, 0};
    EXPECT_EQ(lib.Open(&open), 0);
    EXPECT_EQ(lib.ParamSet(&param), 0);
    EXPECT_EQ(lib.ScanID(&idParam), 21);  // the first call only
    lib.Close();
    // This refused call still counts, so the Open inside the next StartPhase is the third one and
    // returns 0 again.
    EXPECT_EQ(lib.Open(&open), 7);  // the second call only
    StartPhase(lib, 1);
    // Busy from the start: the first status read is never 0.
    ScanStatus s = Status(lib);
    EXPECT_EQ(s.Status, 4);
    EXPECT_LT(s.Progress, 100);
    lib.Close();
    StartPhase(lib, 2);
    s = Status(lib);
    EXPECT_EQ(s.Status, 255);
    EXPECT_EQ(s.Progress, 30);
    EXPECT_EQ(s.ErrKind, 12);
    char id[kChartIdSize];
    EXPECT_EQ(lib.GetID(id), 0);
    EXPECT_STREQ(id, "876543212");
    lib.Close();

    std::vector<std::string> trace = Trace();
    // The empty entry holds the place of the busy status line. Its progress depends on how much
    // time has passed, so only the beginning of that line can be compared.
    std::vector<std::string> expected = {
        "PVLX_Open(1,1) = 0",     "PVLX_ParamSet(1,1) = 0", "PVLX_ScanID(0,0) = 21", "PVLX_Close() = 0",
        "PVLX_Open(1,1) = 7",     "PVLX_Open(1,1) = 0",     "PVLX_ParamSet(1,1) = 0", "PVLX_ScanScale() = 0",
        "",                       "PVLX_Close() = 0",       "PVLX_Open(1,1) = 0",     "PVLX_ParamSet(1,1) = 0",
        "PVLX_Scan(0) = 0",       "PVLX_ScanSts() = 0 Status=255 Progress=30 DataSize=0 ErrKind=12",
        "PVLX_GetID() = 0 ID=876543212", "PVLX_Close() = 0"};
    // Stops on a different count, because the loop below uses one index for both lists.
    ASSERT_EQ(trace.size(), expected.size());
    for (size_t i = 0; i < trace.size(); ++i) {
        if (expected[i].empty())
            EXPECT_EQ(trace[i].find("PVLX_ScanSts() = 0 Status=4 Progress="), 0u) << trace[i];
        else
            EXPECT_EQ(trace[i], expected[i]);
    }
}

TEST_F(Library, TheSimulatorDeliversTheTableFileOrAGeneratedTable) {
    // Bytes of a file; DataSize announces its size.
    std::string bytes("\x00\x10VRN\xff\r\n", 8);
    WriteAll(root + "\\table.bin", bytes);
    Scenario("TableFile=table.bin\r\nTimeScale=0\r\n");
    {
        // Each half writes its scenario first and then loads through a new object, and the inner
        // scope ends that object before the next scenario replaces the file.
        CPvlxLibrary lib(program);
        ASSERT_TRUE(lib.Load().ok);
        StartPhase(lib, 2);
        ScanStatus s = Status(lib);
        EXPECT_EQ(s.Status, 3);
        ASSERT_EQ(s.DataSize, 8);
        std::string table(8, '\0');
        TableData data = {&table[0], 8};
        EXPECT_EQ(lib.Get(&data), 0);
        EXPECT_EQ(table, bytes);
    }
    // Generated from the size alone: x = size; x = x * 1664525 + 1013904223; byte = x >> 24.
    Scenario("DataSize=6\r\nTimeScale=0\r\n");
    {
        CPvlxLibrary lib(program);
        ASSERT_TRUE(lib.Load().ok);
        StartPhase(lib, 2);
        EXPECT_EQ(Status(lib).DataSize, 6);
        std::string table(6, '\0');
        TableData data = {&table[0], 6};
        EXPECT_EQ(lib.Get(&data), 0);
        std::string expected;
        // For size 6 the first step gives 6 * 1664525 + 1013904223 = 1023891373, whose top byte is
        // 61, the character '='. Later products exceed 32 bits, so the type must be unsigned and
        // 32 bits wide to wrap the same way.
        uint32_t x = 6;
        for (int i = 0; i < 6; ++i) {
            x = x * 1664525u + 1013904223u;
            expected += static_cast<char>(x >> 24);
        }
        EXPECT_EQ(table, expected);
    }
}

TEST_F(Library, TheSimulatorFillsTheWholeIdBufferWithoutTerminatorForALongId) {
    // The scenario beside the library is used when no variable names one.
    WriteAll(program + "\\PVLXSim.ini", "[General]\r\nChartID=123456781ABCDEFGHIJKLMNOPQRSTU\r\n");
    CPvlxLibrary lib(program);
    ScannerLoad load = lib.Load();
    ASSERT_TRUE(load.ok);
    EXPECT_EQ(load.simulator, "PVLXSim 1.0 ( Scenario=" + program + "\\PVLXSim.ini )");
    StartPhase(lib, 0);
    char buffer[32];
    // The '#' filling makes untouched bytes visible. The ID has 30 characters, 24 of them arrive,
    // and the remaining 8 places still hold '#', so not even a terminator was written.
    memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(lib.GetID(buffer), 0);
    EXPECT_EQ(std::string(buffer, 32), "123456781ABCDEFGHIJKLMNO########");
}

TEST_F(Library, WithWholeIdTheSimulatorWritesPastTheIdsBytes) {
    // The ID is 9 + 190 = 199 characters long, far more than the 24 that arrive without WholeID.
    const std::string id = "123456781" + std::string(190, 'X');
    WriteAll(program + "\\PVLXSim.ini", "[General]\r\nWholeID=1\r\nChartID=" + id + "\r\n");
    CPvlxLibrary lib(program);
    ASSERT_TRUE(lib.Load().ok);
    StartPhase(lib, 0);
    char buffer[kChartIdBufferSize];
    memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(lib.GetID(buffer), 0);
    // Compares 201 bytes: the 199 of the ID, its terminator, and one '#' to show that writing
    // stopped right there.
    EXPECT_EQ(std::string(buffer, id.size() + 2), id + std::string(1, '\0') + "#");
}

// A 32-bit vendor library built without a module-definition file: only "_PVLX_Open@4" and
// the like. The loader finds the decorated names and the simulator behind them runs.
TEST_F(Library, ALibraryWithOnlyDecoratedNamesIsLoadedAndUsed) {
    ASSERT_TRUE(CopyFileA(FromUnix(DECORATED_DLL).c_str(), (program + "\\PVLX.dll").c_str(), FALSE));
    // A handle taken directly, beside the loader, shows what the DLL really exports. Without the
    // checks that the plain names are absent, a library exporting both forms would pass too.
    HMODULE raw = LoadLibraryExA((program + "\\PVLX.dll").c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_TRUE(raw);
    EXPECT_EQ(GetProcAddress(raw, "PVLX_Open"), nullptr);
    EXPECT_EQ(GetProcAddress(raw, "PVLX_Close"), nullptr);
    EXPECT_NE(GetProcAddress(raw, "_PVLX_Open@4"), nullptr);
    EXPECT_NE(GetProcAddress(raw, "_PVLX_Close@0"), nullptr);
    // ScanSts takes one pointer, which is 4 bytes in a 32-bit program, so the name asked for ends
    // in "@4". Asking with 8 looks for another name and finds nothing.
    EXPECT_EQ(FindExport(raw, "PVLX_ScanSts", 4), GetProcAddress(raw, "_PVLX_ScanSts@4"));
    EXPECT_EQ(FindExport(raw, "PVLX_ScanSts", 8), nullptr);  // the argument bytes must match
    // Gives back the reference taken above, so the loader's work below doesn't rest on a module
    // this test is still holding.
    FreeLibrary(raw);

    Scenario("TimeScale=0\r\n");
    CPvlxLibrary lib(program);
    ScannerLoad load = lib.Load();
    ASSERT_TRUE(load.ok) << load.missing;
    EXPECT_EQ(load.simulator, "");  // no identity: it stands in for a vendor's build
    RunEveryOperation(lib);
    std::vector<std::string> trace = Trace();
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.front(), "PVLX_Open(1,1) = 0");
    EXPECT_EQ(trace.back(), "PVLX_Close() = 0");
}

TEST_F(Library, TheSimulatorRefusesWorkWhileNotOpen) {
    CPvlxLibrary lib(program);
    ASSERT_TRUE(lib.Load().ok);
    EXPECT_EQ(lib.ScanScale(), 1);
    ScanStatus s{};
    // The odd starting value shows that the call writes the status itself: reading while not open
    // succeeds and reports 0, whereas starting a scan returns 1.
    s.Status = 99;
    EXPECT_EQ(lib.ScanSts(&s), 0);
    EXPECT_EQ(s.Status, 0);
}

// ---------------------------------------------------------------- the library's file

// The first bytes of a file: a DOS header whose e_lfanew is `peAt`, then "PE\0\0", the
// file header with `machine` and an optional header of `optionalSize` bytes starting
// with `magic`.
std::vector<unsigned char> Head(uint16_t machine, uint16_t magic, uint16_t optionalSize = 240, uint32_t peAt = 0x80) {
    // The 24 bytes are the 4 of the signature and the 20 of the file header. With the defaults the
    // image has 0x80 + 24 + 240 = 392 bytes, without a section table.
    std::vector<unsigned char> b(peAt + 24 + optionalSize, 0);
    b[0] = 'M';
    b[1] = 'Z';
    // The field at 0x3C is stored with its lowest byte first, so 0x400 becomes 00 04 00 00. All
    // the later offsets count from the place it names.
    for (int i = 0; i < 4; ++i) b[0x3C + i] = static_cast<unsigned char>(peAt >> (8 * i));
    b[peAt] = 'P';
    b[peAt + 1] = 'E';
    b[peAt + 4] = static_cast<unsigned char>(machine);
    b[peAt + 5] = static_cast<unsigned char>(machine >> 8);
    b[peAt + 20] = static_cast<unsigned char>(optionalSize);
    b[peAt + 21] = static_cast<unsigned char>(optionalSize >> 8);
    // With an optional header of size 0 the vector ends exactly where the magic would begin, so
    // writing it would go past the end.
    if (optionalSize >= 2) {
        b[peAt + 24] = static_cast<unsigned char>(magic);
        b[peAt + 25] = static_cast<unsigned char>(magic >> 8);
    }
    return b;
}

TEST(LibraryFile, ThePeHeaderTellsMachineAndBitness) {
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        PeKind kind;
        uint16_t machine;
        int bits;
    };
    std::vector<unsigned char> noMz = Head(0x14C, 0x10B);
    noMz[0] = 'X';
    std::vector<unsigned char> noSignature = Head(0x14C, 0x10B);
    // Offset 0x81 is the 'E' of the signature, as the PE header starts at 0x80 by default.
    noSignature[0x81] = 'X';
    std::vector<unsigned char> cut = Head(0x8664, 0x20B);
    // Leaves the 4 signature bytes and 6 of the file header's 20, so the signature is right but
    // the header is incomplete.
    cut.resize(0x80 + 10);
    std::vector<unsigned char> beyond = Head(0x8664, 0x20B);
    // Makes the offset 0xFFFFFFFF. Adding a header size to it in 32 bits would wrap to a small
    // number, so the bounds check must not depend on such a sum.
    beyond[0x3C] = beyond[0x3D] = beyond[0x3E] = beyond[0x3F] = 0xFF;
    const Case cases[] = {
        {"x86", Head(0x14C, 0x10B), PeKind::Pe, 0x14C, 32},
        {"x64", Head(0x8664, 0x20B), PeKind::Pe, 0x8664, 64},
        {"ARM64", Head(0xAA64, 0x20B), PeKind::Pe, 0xAA64, 64},
        // The optional header's magic decides, the machine only when there is none.
        {"x86 machine, PE32+", Head(0x14C, 0x20B), PeKind::Pe, 0x14C, 64},
        {"no optional header", Head(0x8664, 0, 0), PeKind::Pe, 0x8664, 64},
        {"unknown machine, no optional header", Head(0x1234, 0, 0), PeKind::Pe, 0x1234, 0},
        {"header late in the file", Head(0x8664, 0x20B, 240, 0x400), PeKind::Pe, 0x8664, 64},
        {"no MZ", noMz, PeKind::NotPe, 0, 0},
        {"no PE signature", noSignature, PeKind::NotPe, 0, 0},
        {"header cut short", cut, PeKind::NotPe, 0, 0},
        {"e_lfanew beyond the bytes", beyond, PeKind::NotPe, 0, 0},
        {"shorter than a DOS header", std::vector<unsigned char>{'M', 'Z', 0, 0}, PeKind::NotPe, 0, 0},
        {"empty", std::vector<unsigned char>(), PeKind::NotPe, 0, 0},
    };
    // For data that is not a PE file, the machine and the bitness must stay 0 as well, so nothing
    // half read leaks into the result.
    for (const Case& c : cases) {
        PeImage image = ParsePeHeader(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(image.kind, c.kind) << c.name;
        EXPECT_EQ(image.machine, c.machine) << c.name;
        EXPECT_EQ(image.bits, c.bits) << c.name;
    }
}

TEST(LibraryFile, MachineNamesAndFileVersions) {
    EXPECT_EQ(MachineName(0x14C), "x86");
    EXPECT_EQ(MachineName(0x8664), "x64");
    EXPECT_EQ(MachineName(0xAA64), "ARM64");
    EXPECT_EQ(MachineName(0x1C4), "ARM");
    EXPECT_EQ(MachineName(0x200), "IA64");
    EXPECT_EQ(MachineName(0x1234), "0x1234");
    EXPECT_EQ(MachineName(0), "0x0000");
    // The program's own values follow from its pointer size, so the same test holds for the 32-bit
    // and the 64-bit build.
    EXPECT_EQ(MachineName(ProgramMachine()), sizeof(void*) == 8 ? "x64" : "x86");
    EXPECT_EQ(ProgramBits(), sizeof(void*) == 8 ? 64 : 32);

    // High value: major and minor; low value: the third and fourth part; no padding.
    EXPECT_EQ(FormatFileVersion(0x00010002, 0x00030004), "1.2.3.4");
    EXPECT_EQ(FormatFileVersion(0x000A0001, 0x00000000), "10.1.0.0");
    EXPECT_EQ(FormatFileVersion(0xFFFF0000, 0x0000FFFF), "65535.0.0.65535");
}

// The loader reads the file of the library it loaded, and of one it could not load.
TEST_F(Library, TheLoadSaysWhatKindOfFileTheLibraryIs) {
    {
        CPvlxLibrary lib(program);
        ScannerLoad load = lib.Load();
        ASSERT_TRUE(load.ok);
        EXPECT_EQ(load.version, "1.0.2.5");  // the simulator's version resource
        EXPECT_EQ(load.image.kind, PeKind::Pe);
        EXPECT_EQ(load.image.machine, ProgramMachine());
        EXPECT_EQ(load.image.bits, ProgramBits());
    }
    // Built by the other architecture's compiler: Windows refuses it with error 193.
    {
        // The first library object has ended with its scope by now. It has to, because Windows
        // does not let the file of a loaded DLL be overwritten.
        ASSERT_TRUE(CopyFileA(FromUnix(OTHER_BITS_DLL).c_str(), (program + "\\PVLX.dll").c_str(), FALSE));
        CPvlxLibrary lib(program);
        ScannerLoad load = lib.Load();
        EXPECT_FALSE(load.ok);
        EXPECT_EQ(load.lastError, static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));
        EXPECT_EQ(load.image.kind, PeKind::Pe);
        EXPECT_EQ(load.image.bits, OTHER_BITS);
        EXPECT_EQ(load.image.machine, OTHER_BITS == 32 ? 0x14C : 0x8664);
    }
    {
        WriteAll(program + "\\PVLX.dll", "not a library\r\n");
        CPvlxLibrary lib(program);
        ScannerLoad load = lib.Load();
        EXPECT_FALSE(load.ok);
        // The file can be read but does not start as a PE image, which is a different answer from
        // Unread, given below when there is no file to read.
        EXPECT_EQ(load.image.kind, PeKind::NotPe);
    }
    {
        ASSERT_TRUE(DeleteFileA((program + "\\PVLX.dll").c_str()));
        CPvlxLibrary lib(program);
        ScannerLoad load = lib.Load();
        EXPECT_FALSE(load.ok);
        EXPECT_EQ(load.image.kind, PeKind::Unread);
        EXPECT_EQ(load.fileError, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    }
}

// ---------------------------------------------------------------- the export table

// A small PE file: headers, then one section at RVA 0x1000 (file offset 0x200) holding the
// export directory, the RVAs of the names and the names. The offsets of the fields the
// cases below spoil are kept.
struct PeFile {
    std::vector<unsigned char> bytes;
    size_t sectionCount = 0;  // the file header's number of sections
    size_t exportRva = 0;     // the export table's data directory
    size_t section = 0;       // the section header
    size_t nameCount = 0;     // in the export directory
    size_t names = 0;         // the RVAs of the names
    size_t lastName = 0;      // the last name's text
    size_t resourceRoot = 0;  // the resource directory's first entry
    size_t versionEntry = 0;  // the version resource's data entry

    // Stores the lowest byte first, as PE files do, and does not check the offset: both bytes must
    // already exist, so the vector has to be sized before a field is put.
    void Put16(size_t at, uint32_t v) {
        bytes[at] = static_cast<unsigned char>(v);
        bytes[at + 1] = static_cast<unsigned char>(v >> 8);
    }
    void Put32(size_t at, uint32_t v) {
        Put16(at, v & 0xFFFF);
        Put16(at + 2, v >> 16);
    }
};

// An RVA in the section becomes a file offset by subtracting 0x1000 and adding 0x200. RVA 0x1028,
// where the names' RVAs start, is thus at offset 0x228.
const uint32_t kSectionRva = 0x1000, kSectionFile = 0x200;

// With `version`, a version resource of file version 1.2.3.4 after the names.
PeFile MakePe(int bits, bool dll, const std::vector<std::string>& names, bool version = false) {
    // Both sizes leave room for 16 data directories of 8 bytes after their count: 108 + 4 + 128 =
    // 240 for 64 bits and 92 + 4 + 128 = 224 for 32 bits.
    const uint16_t optionalSize = bits == 64 ? 240 : 224;
    PeFile f;
    f.bytes = Head(bits == 64 ? 0x8664 : 0x14C, bits == 64 ? 0x20B : 0x10B, optionalSize);
    const size_t fileHeader = 0x80 + 4, optional = fileHeader + 20;
    f.sectionCount = fileHeader + 2;
    f.Put16(f.sectionCount, 1);
    // The two values differ in the bit 0x2000, which marks the image as a DLL. That bit is what
    // sets the "a program" case apart.
    f.Put16(fileHeader + 18, dll ? 0x2102 : 0x0102);
    f.Put32(optional + 60, kSectionFile);  // size of the headers
    const size_t directories = optional + (bits == 64 ? 108 : 92);
    f.Put32(directories, 16);
    f.exportRva = directories + 4;
    f.Put32(f.exportRva, kSectionRva);
    f.Put32(f.exportRva + 4, 40);
    // The section header follows the optional header directly: 0x98 + 240 = 0x188 for 64 bits. Its
    // 40 bytes end at 0x1B0, before the section data begins at 0x200.
    f.section = optional + optionalSize;
    f.bytes.resize(kSectionFile, 0);

    // The section: directory (40 bytes), the names' RVAs, the names.
    std::vector<unsigned char> data(40 + 4 * names.size(), 0);
    std::vector<uint32_t> rvas;
    for (const std::string& name : names) {
        // The RVA is taken before the name is appended, while the data's size is still the name's
        // start. With three names the first one starts at 40 + 12 = 52, so its RVA is 0x1034.
        rvas.push_back(kSectionRva + static_cast<uint32_t>(data.size()));
        data.insert(data.end(), name.begin(), name.end());
        data.push_back(0);
    }
    if (version) {
        // Type 16, name 1, language 0x409: three directories of one entry each, the data
        // entry, then the block: its lengths and type, "VS_VERSION_INFO" in UTF-16, the
        // fixed information aligned to four bytes.
        while (data.size() % 4) data.push_back(0);
        // The names used by the export test end at byte 93, which the padding raises to 96.
        // Offsets inside the resource tree count from this root and not from the section.
        const uint32_t root = static_cast<uint32_t>(data.size());
        // Room for three directories of 16 + 8 bytes, the 16-byte data entry, 40 bytes before the
        // fixed information, and its own 52.
        data.resize(root + 3 * 24 + 16 + 40 + 52, 0);
        // Works on the section's own data, which is appended to the file only later, so Put32 with
        // its file offsets cannot be used yet.
        auto put32 = [&data](size_t at, uint32_t v) {
            for (int b = 0; b < 4; ++b) data[at + b] = static_cast<unsigned char>(v >> (8 * b));
        };
        const uint32_t ids[] = {16, 1, 0x409};
        for (uint32_t level = 0; level < 3; ++level) {
            const size_t at = root + level * 24;
            data[at + 14] = 1;  // one numbered entry
            put32(at + 16, ids[level]);
            // The high bit says that the entry leads to another directory. The levels get
            // 0x80000018, 0x80000030 and finally 72 without the bit, which is where the data entry
            // stands.
            put32(at + 20, (level < 2 ? 0x80000000u : 0u) | ((level + 1) * 24));
        }
        const size_t entry = root + 72, info = entry + 16;
        // Unlike the offsets in the directories, the data entry holds an RVA, so the section's
        // start has to be added.
        put32(entry, kSectionRva + static_cast<uint32_t>(info));
        put32(entry + 4, 40 + 52);
        const char key[] = "VS_VERSION_INFO";
        // Each character takes two bytes, the high one staying 0. The 16 characters with the
        // terminator fill bytes 6 to 37, and the next multiple of four is 40, where the fixed
        // information starts.
        for (size_t k = 0; k < sizeof key; ++k) data[info + 6 + 2 * k] = static_cast<unsigned char>(key[k]);
        put32(info + 40, 0xFEEF04BD);
        put32(info + 48, 0x00010002);
        put32(info + 52, 0x00030004);
        f.resourceRoot = kSectionFile + root + 16;
        f.versionEntry = kSectionFile + entry;
        // The resource table is the third data directory, hence two entries of 8 bytes after the
        // export table's.
        f.Put32(directories + 4 + 2 * 8, kSectionRva + root);
        f.Put32(directories + 4 + 2 * 8 + 4, static_cast<uint32_t>(data.size() - root));
    }
    f.bytes.insert(f.bytes.end(), data.begin(), data.end());
    const size_t directory = kSectionFile;
    f.Put32(directory + 20, static_cast<uint32_t>(names.size()));
    f.nameCount = directory + 24;
    f.Put32(f.nameCount, static_cast<uint32_t>(names.size()));
    f.Put32(directory + 32, kSectionRva + 40);
    f.names = directory + 40;
    for (size_t i = 0; i < rvas.size(); ++i) f.Put32(f.names + 4 * i, rvas[i]);
    // Turns the RVA back into a file offset. Without names there is no last element to read, so
    // the offset stays 0.
    f.lastName = rvas.empty() ? 0 : kSectionFile + (rvas.back() - kSectionRva);

    f.Put32(f.section + 8, static_cast<uint32_t>(data.size()));   // virtual size
    f.Put32(f.section + 12, kSectionRva);
    f.Put32(f.section + 16, static_cast<uint32_t>(data.size()));  // raw size
    f.Put32(f.section + 20, kSectionFile);
    return f;
}

// The bytes placed right before a page no one may read: a read past their end faults.
class Guarded {
public:
    explicit Guarded(const std::vector<unsigned char>& bytes) {
        SYSTEM_INFO si;
        GetSystemInfo(&si);
        const size_t page = si.dwPageSize;
        // Rounds the size up to whole pages and adds one for the guard. With 4096-byte pages, 700
        // bytes take 2 pages and start at 4096 - 700 = 3396. For no bytes only the guard page
        // remains, so reading even one byte faults.
        const size_t pages = (bytes.size() + page - 1) / page + 1;
        m_base = static_cast<unsigned char*>(VirtualAlloc(nullptr, pages * page, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        DWORD old = 0;
        VirtualProtect(m_base + (pages - 1) * page, page, PAGE_NOACCESS, &old);
        m_data = m_base + (pages - 1) * page - bytes.size();
        // An empty vector may return a null pointer, which memcpy does not accept even for a
        // length of 0.
        if (!bytes.empty()) std::memcpy(m_data, bytes.data(), bytes.size());
    }
    // MEM_RELEASE requires the size 0 and the address VirtualAlloc returned, which is why the base
    // is kept apart from the data pointer.
    ~Guarded() { VirtualFree(m_base, 0, MEM_RELEASE); }
    // A copy would release the same pages a second time.
    Guarded(const Guarded&) = delete;
    Guarded& operator=(const Guarded&) = delete;
    const unsigned char* data() const { return m_data; }

private:
    unsigned char* m_base = nullptr;
    unsigned char* m_data = nullptr;
};

// The pages are released on return, so the result must own its names and numbers. A parser that
// returned pointers into the image would break the comparisons made afterwards.
DllFile ParseGuarded(const std::vector<unsigned char>& bytes) {
    Guarded g(bytes);
    return ParseDllFile(g.data(), bytes.size());
}

TEST(LibraryFile, TheExportTableIsReadWithinTheFile) {
    const std::vector<std::string> names = {"PVLX_Open", "_PVLX_Close@0", "PVLXSim_Identify"};
    struct Case {
        const char* name;
        PeFile file;
        bool dll;
        int bits;
        std::vector<std::string> exports;
        bool version = true;  // 1.2.3.4 read
    };
    std::vector<Case> cases = {
        {"32-bit DLL", MakePe(32, true, names, true), true, 32, names},
        {"64-bit DLL", MakePe(64, true, names, true), true, 64, names},
        {"a program: no DLL", MakePe(64, false, names, true), false, 64, names},
        {"no exports", MakePe(64, true, {}, true), true, 64, {}},
        {"no version resource", MakePe(64, true, names), true, 64, names, false},
    };
    // Adds two cases per call, one for each bitness, by spoiling one field of an otherwise good
    // image. The expected version is absent unless the caller says that it survives.
    auto spoilt = [&](const char* name, std::function<void(PeFile&)> spoil, std::vector<std::string> exports,
                      bool version = false) {
        for (int bits : {32, 64}) {
            Case c{name, MakePe(bits, true, names, true), true, bits, exports, version};
            spoil(c.file);
            cases.push_back(c);
        }
    };
    const std::vector<std::string> none;
    // Cuts at 0x80 + 24 + 100 = 252 bytes, inside the optional header of both bitnesses, so its
    // magic can still be read while the directories or their end are missing.
    spoilt("headers cut in the optional header", [](PeFile& f) { f.bytes.resize(0x80 + 24 + 100); }, none);
    spoilt("headers cut in the section table", [](PeFile& f) { f.bytes.resize(f.section + 20); }, none);
    spoilt("more sections than the file holds", [](PeFile& f) { f.Put16(f.sectionCount, 0xFFFF); }, none);
    spoilt("export table outside every section", [](PeFile& f) { f.Put32(f.exportRva, 0x7000); }, none, true);
    // Starts the table 20 bytes before the end of the section, where its 40-byte directory no
    // longer fits. The version lies elsewhere and is still read.
    spoilt("export table running out of its section",
           [](PeFile& f) { f.Put32(f.exportRva, kSectionRva + static_cast<uint32_t>(f.bytes.size() - kSectionFile) - 20); },
           none, true);
    spoilt("section data beyond the file", [](PeFile& f) { f.Put32(f.section + 20, 0x7FFFFFF0); }, none);
    // Keeps the export directory and the first name's RVA but drops everything that RVA and the
    // others lead to, the version resource included.
    spoilt("section cut short by the file", [&](PeFile& f) { f.bytes.resize(f.names + 4); }, none);
    // At 4 bytes each, 0x40000000 names need 0x100000000 bytes. As a 32-bit product that would be
    // 0 and seem to fit, so the check needs a wider type or a division.
    spoilt("names' RVAs running out of the file", [](PeFile& f) { f.Put32(f.nameCount, 0x40000000); }, none, true);
    spoilt("no export table", [](PeFile& f) { f.Put32(f.exportRva, 0); }, none, true);
    // One bad RVA costs only its own name; the names before and after it are still listed.
    spoilt("a name outside the file", [](PeFile& f) { f.Put32(f.names + 4, 0x00FFFFFF); },
           {"PVLX_Open", "PVLXSim_Identify"}, true);
    // One more than this RVA is 0 in 32 bits, so a check that adds before it compares could let it
    // through.
    spoilt("a name at the wrap of an RVA", [](PeFile& f) { f.Put32(f.names, 0xFFFFFFFF); },
           {"_PVLX_Close@0", "PVLXSim_Identify"}, true);
    // The exports stay complete in these last four cases, as the resource tree is reached through
    // a different data directory.
    spoilt("a resource entry leading outside the file", [](PeFile& f) { f.Put32(f.resourceRoot + 4, 0x80FFFFF0); },
           names);
    // The value 24 is the right offset but lacks the high bit, so the entry claims to lead to data
    // at a level where a directory must follow.
    spoilt("a resource entry leading to data where a directory belongs",
           [](PeFile& f) { f.Put32(f.resourceRoot + 4, 24); }, names);
    spoilt("version data running out of the file", [](PeFile& f) { f.Put32(f.versionEntry + 4, 0x7FFFFFFF); }, names);
    // A length of 40 ends just before the fixed information, so the signature is in the file but
    // outside the data the entry announces.
    spoilt("version data without its signature", [](PeFile& f) { f.Put32(f.versionEntry + 4, 40); }, names);
    for (int bits : {32, 64}) {
        Case c{"the last name without its end", MakePe(bits, true, names), true, bits, {"PVLX_Open", "_PVLX_Close@0"},
               false};
        // Without a version resource the file's last byte is the last name's terminator. The raw
        // size is lowered with it, so the section still ends where the file does and the missing
        // terminator is the only thing wrong.
        c.file.bytes.pop_back();
        c.file.Put32(c.file.section + 16, static_cast<uint32_t>(c.file.bytes.size() - kSectionFile));
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DllFile dll = ParseGuarded(c.file.bytes);
        EXPECT_EQ(dll.image.kind, PeKind::Pe);
        EXPECT_EQ(dll.image.bits, c.bits);
        EXPECT_EQ(dll.image.dll, c.dll);
        EXPECT_EQ(dll.exports, c.exports);
        EXPECT_EQ(dll.hasVersion, c.version);
        if (c.version) {
            EXPECT_EQ(FormatFileVersion(dll.versionMS, dll.versionLS), "1.2.3.4");
        }
        // Cut anywhere, a file reads as what it holds, never beyond its end.
        for (size_t size = 0; size < c.file.bytes.size(); size += 7)
            ParseGuarded(std::vector<unsigned char>(c.file.bytes.begin(), c.file.bytes.begin() + size));
    }
}

// The one rule by which the loader takes an operation from a library, and by which the
// check of a library's file names what it lacks.
TEST(LibraryFile, TheOperationsAreNamedAsTheLoaderFindsThem) {
    // Collected in the table's own order, because the list of absent operations is expected in
    // that order.
    std::vector<std::string> all;
    for (const LibraryOperation& op : kLibraryOperations) all.push_back(op.name);
    struct Case {
        const char* name;
        std::set<std::string> exports;
        std::string openName;  // the name PVLX_Open is taken by
        std::vector<std::string> absent;
    };
    std::set<std::string> plain(all.begin(), all.end());
    std::set<std::string> decorated;
    for (const LibraryOperation& op : kLibraryOperations)
        decorated.insert(fw::Format("_%s@%d", op.name, op.argBytes));
    std::set<std::string> bare;
    for (const LibraryOperation& op : kLibraryOperations) bare.insert(fw::Format("%s@%d", op.name, op.argBytes));
    std::set<std::string> both = plain;
    both.insert(decorated.begin(), decorated.end());
    // ScanScale takes no arguments, so its decorated name would end in "@0". The "@4" form must
    // not count as a match, and the operation is reported as absent.
    std::set<std::string> wrongBytes = plain;
    wrongBytes.erase("PVLX_ScanScale");
    wrongBytes.insert("_PVLX_ScanScale@4");
    std::set<std::string> otherCase = plain;
    otherCase.erase("PVLX_GetID");
    otherCase.insert("PVLX_GetId");
    // Close is erased first but expected last, which shows that the result follows the table and
    // not the order of removal.
    std::set<std::string> twoMissing = plain;
    twoMissing.erase("PVLX_Close");
    twoMissing.erase("PVLX_ParamSet");
    const Case cases[] = {
        {"plain names", plain, "PVLX_Open", {}},
        {"decorated with underscore", decorated, "_PVLX_Open@4", {}},
        {"decorated without underscore", bare, "PVLX_Open@4", {}},
        {"plain before decorated", both, "PVLX_Open", {}},
        {"the argument bytes must match", wrongBytes, "PVLX_Open", {"PVLX_ScanScale"}},
        {"names are exact", otherCase, "PVLX_Open", {"PVLX_GetID"}},
        {"in the order of the nine", twoMissing, "PVLX_Open", {"PVLX_ParamSet", "PVLX_Close"}},
        {"nothing", {}, "", all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rule sees exports only through this question by exact name, so the same code can be
        // asked about a set of strings here.
        auto exported = [&c](const std::string& name) { return c.exports.count(name) > 0; };
        // The first operation in the table is PVLX_Open. When no form of its name is exported, the
        // answer is an empty string.
        EXPECT_EQ(ExportedNameOf(kLibraryOperations[0], exported), c.openName);
        EXPECT_EQ(AbsentOperations(exported), c.absent);
    }
}

// The file alone says what the loader finds: for each library, the judgement of its file
// and the real load agree on everything the program's messages use.
TEST_F(Library, TheFileAloneSaysWhatTheLoadFinds) {
    struct Case {
        const char* name;
        std::function<void(const std::string& to)> place;
    };
    // Returns a function that puts the given file in place. The inner lambda copies the pointer,
    // because the outer parameter is gone when it runs. A failed ASSERT inside it ends only that
    // lambda.
    auto copy = [](const char* unix) {
        return [unix](const std::string& to) { ASSERT_TRUE(CopyFileA(FromUnix(unix).c_str(), to.c_str(), FALSE)); };
    };
    const Case cases[] = {
        {"simulator", copy(PVLXSIM_DLL)},
        {"decorated names only", copy(DECORATED_DLL)},
        {"operations missing", copy(PARTIAL_DLL)},
        {"other bitness", copy(OTHER_BITS_DLL)},
        {"not a library", [](const std::string& to) { WriteAll(to, "not a library\r\n"); }},
        {"a program", [](const std::string& to) {
             // The running test program is a PE file of the right machine and bitness but not a
             // DLL, which separates that check from the bitness check.
             char self[MAX_PATH] = {};
             GetModuleFileNameA(nullptr, self, MAX_PATH);
             ASSERT_TRUE(CopyFileA(self, to.c_str(), FALSE));
         }},
        {"missing", [](const std::string&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what SetUp or the previous case left there. The "missing" case depends on it,
        // since its own function does nothing.
        DeleteFileA((program + "\\PVLX.dll").c_str());
        c.place(program + "\\PVLX.dll");
        // The judgement comes first, while this round has not yet loaded the library, so it can
        // rest on the file alone.
        ScannerLoad judged = JudgeLibraryFile(program);
        CPvlxLibrary lib(program);
        ScannerLoad load = lib.Load();
        EXPECT_EQ(judged.ok, load.ok);
        EXPECT_EQ(judged.path, load.path);
        EXPECT_EQ(judged.lastError, load.lastError);
        EXPECT_EQ(judged.absent, load.absent);
        EXPECT_EQ(judged.missing, load.missing);
        EXPECT_EQ(judged.image.kind, load.image.kind);
        EXPECT_EQ(judged.image.machine, load.image.machine);
        EXPECT_EQ(judged.image.bits, load.image.bits);
        EXPECT_EQ(judged.fileError, load.fileError);
        EXPECT_EQ(judged.version, load.version);
        // The simulator's own text, which only a call gives, starts with the name the file gives.
        EXPECT_EQ(judged.simulator.empty(), load.simulator.empty()) << load.simulator;
        // A search from the back limited to position 0 finds the text only at the very start. An
        // empty text would match anything, which is why emptiness is compared separately before.
        EXPECT_EQ(load.simulator.rfind(judged.simulator, 0), 0u) << load.simulator;
    }
}

}  // namespace
