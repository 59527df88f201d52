// Correction value creation runs through the real program and the scanner simulator
// loaded as PVLX.dll: the order of the library calls (the simulator's trace), the message
// that ends each run, the table file, the remembered path and the exit code.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Staging.h"
#include "res/resource.h"

using e2e::LogWatch;
using e2e::StagedProgram;

namespace {

const wchar_t kArgs[] = L"/SN=12345678 /LANG=ENGLISH /M=0 /LV=0 /TYPE=VRN-DEMO /PRT=0";
const char kTableName[] = "VRN-DEMO_12345678.VRN";

std::string A(const std::wstring& s) { return std::string(s.begin(), s.end()); }
std::wstring W(const std::string& s) { return std::wstring(s.begin(), s.end()); }

std::string EndLine(const std::string& result) {
    char buf[256];
    std::snprintf(buf, sizeof buf, "[%-30s] ///////////////  End  Correction Value Creation ( Result=%s ) ///////////////",
                  "", result.c_str());
    return buf;
}

// A staged program whose simulator plays `scenario` (sections after [General]) quickly,
// with MAKETYPE `makeType`, driven to its creation page.
struct CreationSession {
    StagedProgram s;
    std::unique_ptr<ui::Program> program;
    HWND frame = nullptr;
    HWND page = nullptr;

    CreationSession(const std::string& name, const std::string& general, const std::string& sections, int makeType)
        : s(name) {
        e2e::WriteFile(s.Path(L"PVLXSim.ini"),
                       "[General]\r\nTimeScale=0.2\r\nTrace=trace.txt\r\n" + general + sections);
        ::WritePrivateProfileStringW(L"BANDCORRECT", L"MAKETYPE", std::to_wstring(makeType).c_str(),
                                     s.Path(L"VRNCreator.ini").c_str());
        ::DeleteFileW(s.Path(L"trace.txt").c_str());
    }

    HWND operator[](int id) const { return ui::Item(page, id); }
    DWORD Pid() const { return program->Pid(); }

    // Starts the program, passes the settings page and presses Create.
    bool Create() {
        program.reset(new ui::Program(s.Start(kArgs, {L"VRN_PHASE_PAUSE_MS=0"})));
        frame = e2e::WaitFrame(Pid(), L"");
        if (!frame) return Fail("no main frame");
        HWND next = nullptr;
        if (!ui::WaitUntil([&] { return (next = ui::FindDescendant(frame, IDC_SEL_NEXT)) && ui::Visible(next); }))
            return Fail("no settings page");
        ui::Click(next);
        if (!ui::WaitUntil([&] {
                page = ::GetParent(ui::FindDescendant(frame, IDC_CRE_CREATE));
                return page && ui::Visible(page);
            }))
            return Fail("no creation page");
        ui::Type((*this)[IDC_CRE_FOLDER], s.Path(L"out"));
        ui::Click((*this)[IDC_CRE_CREATE]);
        return true;
    }
    static bool Fail(const char* what) {
        ADD_FAILURE() << what;
        return false;
    }
    // Waits until the run has ended and the page is usable again.
    bool WaitIdle() const {
        return ui::WaitUntil([&] { return ui::Enabled((*this)[IDC_CRE_CREATE]) && ui::Enabled((*this)[IDC_CRE_QUIT]); });
    }
    DWORD Close() {
        ::PostMessageW(frame, WM_CLOSE, 0, 0);
        DWORD code = 77;
        EXPECT_TRUE(program->WaitExit(&code));
        return code;
    }
    // The library calls in order, repeated status reads shown once.
    std::vector<std::string> Calls() const {
        std::vector<std::string> calls;
        std::string text = e2e::ReadFile(s.Path(L"trace.txt"));
        size_t start = 0, end;
        while ((end = text.find("\r\n", start)) != std::string::npos) {
            std::string name = text.substr(start, text.find('(', start) - start);
            start = end + 2;
            if (name == "PVLX_ScanSts" && !calls.empty() && calls.back() == name) continue;
            calls.push_back(name);
        }
        return calls;
    }
    // The remembered path of the last table.
    std::wstring DataPath() const {
        wchar_t path[MAX_PATH] = {};
        ::GetPrivateProfileStringW(L"DATA_PATH", L"PATH", L"", path, MAX_PATH, s.Path(L"VRNCreator.ini").c_str());
        return path;
    }
    std::wstring TablePath() const { return s.Path(L"out\\" + W(kTableName)); }
};

// A message box of the run: a dialog of the program other than its main frame (whose
// creation page has an unnumbered static of its own) with a text static 0xFFFF.
ui::Box WaitRunBox(const CreationSession& r) {
    ui::Box box;
    ui::WaitUntil([&] {
        for (HWND h : ui::TopWindows(r.Pid())) {
            if (h == r.frame || ui::ClassOf(h) != L"#32770") continue;
            HWND text = nullptr;
            std::vector<HWND> buttons;
            for (HWND c = ::GetWindow(h, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
                if ((::GetDlgCtrlID(c) & 0xFFFF) == 0xFFFF && ui::ClassOf(c) == L"Static") text = c;
                if (ui::ClassOf(c) == L"Button" && ui::Visible(c)) buttons.push_back(c);
            }
            if (!text) continue;
            box.hwnd = h;
            box.caption = ui::Text(h);
            box.text = ui::Text(text);
            for (HWND b : buttons) box.buttons.push_back(ui::Text(b));
            return true;
        }
        return false;
    });
    return box;
}

using Calls = std::vector<std::string>;

const Calls kIdPhase = {"PVLX_Open", "PVLX_ParamSet", "PVLX_ScanID", "PVLX_ScanSts", "PVLX_GetID", "PVLX_Close"};
const Calls kScalePhase = {"PVLX_Open", "PVLX_ParamSet", "PVLX_ScanScale", "PVLX_ScanSts", "PVLX_Close"};
const Calls kPatternPhase = {"PVLX_Open", "PVLX_ParamSet", "PVLX_Scan", "PVLX_ScanSts", "PVLX_Get", "PVLX_Close"};

Calls Join(std::initializer_list<Calls> parts) {
    Calls all;
    for (const Calls& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

}  // namespace

TEST(CreationRun, AFullRunWritesExactlyTheDeliveredTableAndRecordsItsPath) {
    std::string table;
    for (int i = 0; i < 3000; ++i) table += static_cast<char>((i * 37) ^ (i >> 3));
    CreationSession r("run-full", "TableFile=table.bin\r\n", "", 0);
    e2e::WriteFile(r.s.Path(L"table.bin"), table);
    LogWatch log;
    ASSERT_TRUE(r.Create());

    ui::Box box = WaitRunBox(r);
    ASSERT_TRUE(box.hwnd);
    EXPECT_EQ(box.caption, L"<Attention>");
    EXPECT_EQ(box.text, L"Correction values were created successfully.");
    EXPECT_TRUE(box.Press(L"OK"));
    EXPECT_TRUE(r.WaitIdle());

    EXPECT_EQ(r.Calls(), Join({kIdPhase, kScalePhase, kPatternPhase}));
    EXPECT_EQ(e2e::ReadFile(r.TablePath()), table);
    EXPECT_EQ(r.DataPath(), r.TablePath());
    EXPECT_EQ(r.Close(), 1u);  // a table was written

    std::string text = log.NewText();
    std::string folder = A(r.s.Folder());
    for (const std::string& line :
         {"[FunctionStart                 ] Loaded scanner library ( Path=" + folder +
              "\\PVLX.dll ) : SIMULATOR PVLXSim 1.0 ( Scenario=" + folder + "\\PVLXSim.ini )",
          std::string(" -> 3 ) [ Progress=100 ErrKind=0 ] -----"),
          std::string("[FunctionStart                 ]    +++++ Scaning Linear Scale Start +++++"),
          std::string("[FunctionEnd                   ]    +++++ FuncType(2) End +++++"), EndLine("OK : Create Data")})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

TEST(CreationRun, EachFailureEndsTheRunWithItsMessageAfterTheCallsItNeeds) {
    struct Case {
        const char* name;
        std::string general;
        std::string sections;
        Calls calls;
        const wchar_t* caption;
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
        {"serial", "ChartID=876543211\r\n", "", kIdPhase, L"<Attention>",
         L"Serial number of the test chart is incorrect.\nConfirm the serial number on the test chart.",
         EndLine("NG [ Different SerialNo : Input S/N=12345678 ScanID=876543211 Scanned S/N=87654321 ]")},
        {"scale-error", "", "[ScanScale]\r\nSteps=4:0-50:600,255:50:0:12\r\n", Join({kIdPhase, kScalePhase}),
         L"<Error>", L"Failed to scan linearscale.\nErrorcode: 8012", EndLine("NG [ Error Occurred ( ErrKind=8012 ) ]")},
        {"scan-start", "", "[Results]\r\nScan=53\r\n",
         Join({kIdPhase, kScalePhase, {"PVLX_Open", "PVLX_ParamSet", "PVLX_Scan", "PVLX_Close"}}), L"<Attention>",
         L"Could not create a correction value with the selected scanner or chart width.",
         EndLine("NG [ Failed to LineaScale->CreateData FunctionStart ]")},
        {"get", "", "[Results]\r\nGet=7\r\n", Join({kIdPhase, kScalePhase, kPatternPhase}), L"<Error>",
         L"Failed to create the correction value.\nErrorcode: 10007",
         EndLine("NG [ PVLX_Get Failed in CreateData ( ErrorCode=10007 ) ]")},
        {"no-table", "DataSize=0\r\n", "", Join({kIdPhase, kScalePhase,
                                                 {"PVLX_Open", "PVLX_ParamSet", "PVLX_Scan", "PVLX_ScanSts", "PVLX_Close"}}),
         L"<Error>", L"Failed to create the correction value.\nErrorcode: 9003", EndLine("NG [ Failed to Write File ]")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CreationSession r(std::string("run-") + c.name, c.general, c.sections, 0);
        // An older table stays when the run fails.
        ::CreateDirectoryW(r.s.Path(L"out").c_str(), nullptr);
        e2e::WriteFile(r.TablePath(), "older table");
        LogWatch log;
        ASSERT_TRUE(r.Create());
        ui::Box box = WaitRunBox(r);
        ASSERT_TRUE(box.hwnd);
        EXPECT_EQ(box.caption, c.caption);
        EXPECT_EQ(box.text, c.text);
        EXPECT_TRUE(box.Press(L"OK"));
        EXPECT_TRUE(r.WaitIdle());
        EXPECT_EQ(r.Calls(), c.calls);
        EXPECT_EQ(e2e::ReadFile(r.TablePath()), "older table");
        EXPECT_EQ(r.DataPath(), L"");
        EXPECT_EQ(r.Close(), 0u);
        std::string text = log.NewText();
        EXPECT_NE(text.find(c.endLine), std::string::npos) << text;
    }
}

TEST(CreationRun, RunsOfOnePhaseEndInTheSystemsInformationBox) {
    struct Case {
        int makeType;
        Calls calls;
        const wchar_t* caption;
        const wchar_t* text;
        std::string endLine;
    } cases[] = {
        {3, kIdPhase, L"Success to get ID", L"123456781", EndLine("OK : ScanID Only")},
        {2, kScalePhase, L"Success to create linear scall data", L"Createing data complete.",
         EndLine("OK : LinearScall Only")},
    };
    for (const Case& c : cases) {
        CreationSession r("run-only", "", "", c.makeType);
        LogWatch log;
        ASSERT_TRUE(r.Create());
        ui::Box box = WaitRunBox(r);
        ASSERT_TRUE(box.hwnd);
        EXPECT_EQ(box.caption, c.caption);
        EXPECT_EQ(box.text, c.text);
        EXPECT_TRUE(box.Press(L"OK"));
        EXPECT_TRUE(r.WaitIdle());
        EXPECT_EQ(r.Calls(), c.calls);
        EXPECT_EQ(r.Close(), 0u);
        EXPECT_NE(log.NewText().find(c.endLine), std::string::npos);
    }
}

TEST(CreationRun, WithoutItsLibraryTheRunFailsWithCode9006AndTheProgramGoesOn) {
    CreationSession r("run-nolib", "", "", 0);
    ::DeleteFileW(r.s.Path(L"PVLX.dll").c_str());
    LogWatch log;
    ASSERT_TRUE(r.Create());
    ui::Box box = WaitRunBox(r);
    ASSERT_TRUE(box.hwnd);
    EXPECT_EQ(box.caption, L"<Error>");
    EXPECT_EQ(box.text, L"Failed to recognize ID.\nErrorcode: 9006");
    EXPECT_TRUE(box.Press(L"OK"));
    EXPECT_TRUE(r.WaitIdle());
    EXPECT_EQ(r.Close(), 0u);
    std::string text = log.NewText();
    EXPECT_NE(text.find("[FunctionStart                 ] @@@ ERROR : Failed to load PVLX.dll ( Path=" +
                        A(r.s.Folder()) + "\\PVLX.dll LastError=126 ) @@@"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(EndLine("NG [ Failed to First FunctionStart ]")), std::string::npos);
}
