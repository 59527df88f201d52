// The real library loader against the scanner simulator DLL (undecorated exports on both
// architectures), where the library is taken from, what the library's file says about
// itself (PE header, file version), and the simulator's scripting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "creation/LibraryFile.h"
#include "creation/ScannerLib.h"
#include "framework/Text.h"
#include "support/Files.h"

namespace {

using testfiles::ReadAll;
using testfiles::WriteAll;

std::string FromUnix(const char* path) { return testfiles::FromUnixPathA(path); }

class Library : public ::testing::Test {
protected:
    void SetUp() override {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        root = fw::Format("%svrn_lib_%lu_%s", temp, GetCurrentProcessId(),
                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
        program = root + "\\program";
        CreateDirectoryA(root.c_str(), nullptr);
        CreateDirectoryA(program.c_str(), nullptr);
        ASSERT_TRUE(CopyFileA(FromUnix(PVLXSIM_DLL).c_str(), (program + "\\PVLX.dll").c_str(), FALSE));
        SetEnvironmentVariableA("PVLXSIM_SCENARIO", nullptr);
        SetEnvironmentVariableA("PVLXSIM_TIMESCALE", nullptr);
    }
    void TearDown() override {
        SetEnvironmentVariableA("PVLXSIM_SCENARIO", nullptr);
        SetEnvironmentVariableA("PVLXSIM_TIMESCALE", nullptr);
        SetCurrentDirectoryA(FromUnix("/tmp").c_str());
        for (const char* f : {"\\program\\PVLX.dll", "\\program\\PVLXSim.ini", "\\PVLX.dll", "\\scenario.ini",
                              "\\trace.txt", "\\table.bin"})
            DeleteFileA((root + f).c_str());
        RemoveDirectoryA(program.c_str());
        RemoveDirectoryA(root.c_str());
    }
    // Scenario file named by PVLXSIM_SCENARIO; its trace goes to trace.txt beside it.
    void Scenario(const std::string& text) {
        WriteAll(root + "\\scenario.ini", "[General]\r\nTrace=trace.txt\r\n" + text);
        SetEnvironmentVariableA("PVLXSIM_SCENARIO", (root + "\\scenario.ini").c_str());
    }
    std::vector<std::string> Trace() const {
        std::vector<std::string> lines;
        std::string text = ReadAll(root + "\\trace.txt");
        size_t start = 0, pos;
        while ((pos = text.find("\r\n", start)) != std::string::npos) {
            lines.push_back(text.substr(start, pos - start));
            start = pos + 2;
        }
        return lines;
    }
    // Opens and starts one phase (0 ID, 1 linear scale, 2 pattern).
    static void StartPhase(CPvlxLibrary& lib, int phase) {
        PvlxOpenParam open = {1, 1};
        ASSERT_EQ(lib.Open(&open), 0);
        PvlxScanParam param = {1, 1, {}};
        ASSERT_EQ(lib.ParamSet(&param), 0);
        PvlxScanIdParam id = {0, 0};
        ASSERT_EQ(phase == 0 ? lib.ScanID(&id) : phase == 1 ? lib.ScanScale() : lib.Scan(0), 0);
    }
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
        char id[kChartIdBufferSize] = {};
        ASSERT_EQ(lib.GetID(id), 0);
        EXPECT_STREQ(id, "123456781");
        EXPECT_EQ(lib.Close(), 0);
        StartPhase(lib, 2);
        ScanStatus s = Status(lib);
        EXPECT_EQ(s.Status, 3);
        ASSERT_GT(s.DataSize, 0);
        std::string table(static_cast<size_t>(s.DataSize), '\0');
        TableData data = {&table[0], s.DataSize};
        EXPECT_EQ(lib.Get(&data), 0);
        EXPECT_NE(table, std::string(table.size(), '\0'));
        EXPECT_EQ(lib.Close(), 0);
    }

    std::string root;
    std::string program;
};

TEST_F(Library, IsLoadedByFullPathFromTheProgramFolderWithEveryOperation) {
    SetEnvironmentVariableA("PVLXSIM_TIMESCALE", "0");
    CPvlxLibrary lib(program);
    ScannerLoad load = lib.Load();
    ASSERT_TRUE(load.ok) << load.lastError << " " << load.missing;
    EXPECT_TRUE(load.fresh);
    EXPECT_EQ(load.path, program + "\\PVLX.dll");
    EXPECT_EQ(load.simulator, "PVLXSim 1.0 ( Scenario=built-in )");
    ScannerLoad again = lib.Load();
    EXPECT_FALSE(again.fresh);
    EXPECT_EQ(again.simulator, load.simulator);  // the page marks the simulator at every set-up

    RunEveryOperation(lib);
}

TEST_F(Library, APlantedLibraryOutsideTheProgramFolderIsNeverLoaded) {
    // The program folder has none; the current folder has one.
    ASSERT_TRUE(MoveFileA((program + "\\PVLX.dll").c_str(), (root + "\\PVLX.dll").c_str()));
    ASSERT_TRUE(SetCurrentDirectoryA(root.c_str()));
    for (CPvlxLibrary* lib : {new CPvlxLibrary(program), new CPvlxLibrary()}) {
        ScannerLoad load = lib->Load();
        EXPECT_FALSE(load.ok);
        EXPECT_EQ(load.lastError, static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
        EXPECT_EQ(GetModuleHandleA("PVLX.dll"), nullptr);
        ScanStatus s{};
        EXPECT_EQ(lib->ScanSts(&s), CPvlxLibrary::kNotLoaded);
        EXPECT_EQ(lib->Close(), CPvlxLibrary::kNotLoaded);
        delete lib;
    }
}

TEST_F(Library, ALibraryLackingAnOperationIsNotUsed) {
    ASSERT_TRUE(CopyFileA(FromUnix(PARTIAL_DLL).c_str(), (program + "\\PVLX.dll").c_str(), FALSE));
    CPvlxLibrary lib(program);
    ScannerLoad load = lib.Load();
    EXPECT_FALSE(load.ok);
    EXPECT_EQ(load.missing, "PVLX_ParamSet");
    PvlxOpenParam open = {1, 1};
    EXPECT_EQ(lib.Open(&open), CPvlxLibrary::kNotLoaded);
    EXPECT_EQ(GetModuleHandleA((program + "\\PVLX.dll").c_str()), nullptr);
}

TEST_F(Library, TheSimulatorPlaysTheScenarioAndTracesEveryCall) {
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
    std::vector<std::string> expected = {
        "PVLX_Open(1,1) = 0",     "PVLX_ParamSet(1,1) = 0", "PVLX_ScanID(0,0) = 21", "PVLX_Close() = 0",
        "PVLX_Open(1,1) = 7",     "PVLX_Open(1,1) = 0",     "PVLX_ParamSet(1,1) = 0", "PVLX_ScanScale() = 0",
        "",                       "PVLX_Close() = 0",       "PVLX_Open(1,1) = 0",     "PVLX_ParamSet(1,1) = 0",
        "PVLX_Scan(0) = 0",       "PVLX_ScanSts() = 0 Status=255 Progress=30 DataSize=0 ErrKind=12",
        "PVLX_GetID() = 0 ID=876543212", "PVLX_Close() = 0"};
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
    memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(lib.GetID(buffer), 0);
    EXPECT_EQ(std::string(buffer, 32), "123456781ABCDEFGHIJKLMNO########");
}

TEST_F(Library, WithWholeIdTheSimulatorWritesPastTheIdsBytes) {
    const std::string id = "123456781" + std::string(190, 'X');
    WriteAll(program + "\\PVLXSim.ini", "[General]\r\nWholeID=1\r\nChartID=" + id + "\r\n");
    CPvlxLibrary lib(program);
    ASSERT_TRUE(lib.Load().ok);
    StartPhase(lib, 0);
    char buffer[kChartIdBufferSize];
    memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(lib.GetID(buffer), 0);
    EXPECT_EQ(std::string(buffer, id.size() + 2), id + std::string(1, '\0') + "#");
}

// A 32-bit vendor library built without a module-definition file: only "_PVLX_Open@4" and
// the like. The loader finds the decorated names and the simulator behind them runs.
TEST_F(Library, ALibraryWithOnlyDecoratedNamesIsLoadedAndUsed) {
    ASSERT_TRUE(CopyFileA(FromUnix(DECORATED_DLL).c_str(), (program + "\\PVLX.dll").c_str(), FALSE));
    HMODULE raw = LoadLibraryExA((program + "\\PVLX.dll").c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_TRUE(raw);
    EXPECT_EQ(GetProcAddress(raw, "PVLX_Open"), nullptr);
    EXPECT_EQ(GetProcAddress(raw, "PVLX_Close"), nullptr);
    EXPECT_NE(GetProcAddress(raw, "_PVLX_Open@4"), nullptr);
    EXPECT_NE(GetProcAddress(raw, "_PVLX_Close@0"), nullptr);
    EXPECT_EQ(FindExport(raw, "PVLX_ScanSts", 4), GetProcAddress(raw, "_PVLX_ScanSts@4"));
    EXPECT_EQ(FindExport(raw, "PVLX_ScanSts", 8), nullptr);  // the argument bytes must match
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
    s.Status = 99;
    EXPECT_EQ(lib.ScanSts(&s), 0);
    EXPECT_EQ(s.Status, 0);
}

// ---------------------------------------------------------------- the library's file

// The first bytes of a file: a DOS header whose e_lfanew is `peAt`, then "PE\0\0", the
// file header with `machine` and an optional header of `optionalSize` bytes starting
// with `magic`.
std::vector<unsigned char> Head(uint16_t machine, uint16_t magic, uint16_t optionalSize = 240, uint32_t peAt = 0x80) {
    std::vector<unsigned char> b(peAt + 24 + optionalSize, 0);
    b[0] = 'M';
    b[1] = 'Z';
    for (int i = 0; i < 4; ++i) b[0x3C + i] = static_cast<unsigned char>(peAt >> (8 * i));
    b[peAt] = 'P';
    b[peAt + 1] = 'E';
    b[peAt + 4] = static_cast<unsigned char>(machine);
    b[peAt + 5] = static_cast<unsigned char>(machine >> 8);
    b[peAt + 20] = static_cast<unsigned char>(optionalSize);
    b[peAt + 21] = static_cast<unsigned char>(optionalSize >> 8);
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
    noSignature[0x81] = 'X';
    std::vector<unsigned char> cut = Head(0x8664, 0x20B);
    cut.resize(0x80 + 10);
    std::vector<unsigned char> beyond = Head(0x8664, 0x20B);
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

}  // namespace
