// A program folder with the scanner simulator, driven through the settings page to its
// creation page, for the end-to-end tests of the creation page and its runs.
#pragma once
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Staging.h"
#include "res/resource.h"

namespace e2e {

// A direct start in English, print mode index 0 (T1), the simulator's serial number.
const wchar_t kCreationArgs[] = L"/SN=12345678 /LANG=ENGLISH /M=0 /LV=0 /TYPE=VRN-DEMO /PRT=0";
const char kTableName[] = "VRN-DEMO_12345678.VRN";
// MakeType argument that removes the key from the configuration.
const int kNoMakeType = INT_MIN;

inline std::string A(const std::wstring& s) { return std::string(s.begin(), s.end()); }
inline std::wstring W(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// End line of a run with its result text.
inline std::string EndLine(const std::string& result) {
    char buf[256];
    std::snprintf(buf, sizeof buf, "[%-30s] ///////////////  End  Correction Value Creation ( Result=%s ) ///////////////",
                  "", result.c_str());
    return buf;
}
// Start line of a run.
inline std::string StartLine(int makeType, const std::string& path) {
    char buf[600];
    std::snprintf(buf, sizeof buf,
                  "[%-30s] /////////////// Start Correction Value Creation ( MakeType=%d FilePath=%s ) ///////////////",
                  "", makeType, path.c_str());
    return buf;
}
// A log line with its tag.
inline std::string Tagged(const char* tag, const std::string& text) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "[%-30s] ", tag);
    return buf + text;
}

// What the "Loaded scanner library" line says of a library of this program's bitness
// after its path: its file version (`version`, "none" without a version resource), its
// machine and bitness.
inline std::string LibraryDetails(const std::string& version) {
    return "FileVersion=" + version + (sizeof(void*) == 8 ? " Machine=x64 Bits=64" : " Machine=x86 Bits=32");
}
// The simulator's file version.
const char kSimulatorVersion[] = "1.0.2.5";

// Whether `lines` appear in `text` in this order.
inline ::testing::AssertionResult InOrder(const std::string& text, const std::vector<std::string>& lines) {
    size_t at = 0;
    for (const std::string& line : lines) {
        size_t found = text.find(line, at);
        if (found == std::string::npos)
            return ::testing::AssertionFailure() << "missing after offset " << at << ": " << line << "\n" << text;
        at = found + line.size();
    }
    return ::testing::AssertionSuccess();
}

// A staged program whose simulator plays `sections` (after [General] with `general`) with
// a time scale of 0.2 and a trace, and whose configuration has MAKETYPE `makeType`.
struct CreationSession {
    StagedProgram s;
    std::unique_ptr<ui::Program> program;
    HWND frame = nullptr;
    HWND page = nullptr;

    explicit CreationSession(const std::string& name, const std::string& general = "",
                             const std::string& sections = "", int makeType = 0, const char* timeScale = "0.2")
        : s(name) {
        WriteFile(s.Path(L"PVLXSim.ini"), std::string("[General]\r\nTimeScale=") + timeScale +
                                              "\r\nTrace=trace.txt\r\n" + general + sections);
        ::WritePrivateProfileStringW(L"BANDCORRECT", L"MAKETYPE",
                                     makeType == kNoMakeType ? nullptr : std::to_wstring(makeType).c_str(),
                                     s.Path(L"VRNCreator.ini").c_str());
        ::DeleteFileW(s.Path(L"trace.txt").c_str());
    }

    HWND operator[](int id) const { return ui::Item(page, id); }
    DWORD Pid() const { return program->Pid(); }

    // Starts the program and waits for its settings page.
    bool Start(const std::wstring& args = kCreationArgs, std::vector<std::wstring> env = {}) {
        // No pause between phases, unless the test sets its own.
        bool pauseGiven = false;
        for (const std::wstring& e : env) pauseGiven = pauseGiven || e.rfind(L"VRN_PHASE_PAUSE_MS=", 0) == 0;
        if (!pauseGiven) env.push_back(L"VRN_PHASE_PAUSE_MS=0");
        program.reset(new ui::Program(s.Start(args, env)));
        // The main frame is the window that holds the pages (in mode 2 the title bar is
        // a window of its own).
        if (!ui::WaitUntil([&] {
                for (HWND h : ui::TopWindows(Pid())) {
                    HWND next = ui::FindDescendant(h, IDC_SEL_NEXT);
                    if (next && ui::Visible(next)) {
                        frame = h;
                        return true;
                    }
                }
                return false;
            }))
            return Fail(("no settings page: " + ui::DescribeWindows(Pid())).c_str());
        return true;
    }
    // Presses Next and waits for the creation page.
    bool Next() {
        ui::Click(ui::FindDescendant(frame, IDC_SEL_NEXT));
        if (!ui::WaitUntil([&] {
                page = ::GetParent(ui::FindDescendant(frame, IDC_CRE_CREATE));
                return page && ui::Visible(page);
            }))
            return Fail(("no creation page: " + ui::DescribeWindows(Pid())).c_str());
        return true;
    }
    bool ToCreationPage(const std::wstring& args = kCreationArgs, const std::vector<std::wstring>& env = {}) {
        return Start(args, env) && Next();
    }
    // Types the destination folder and presses Create.
    void Create(const std::wstring& folder) {
        ui::Type((*this)[IDC_CRE_FOLDER], folder);
        ui::Click((*this)[IDC_CRE_CREATE]);
    }
    // Goes to the creation page and creates into "out" of the program folder.
    bool Create() {
        if (!ToCreationPage()) return false;
        Create(s.Path(L"out"));
        return true;
    }
    static bool Fail(const char* what) {
        ADD_FAILURE() << what;
        return false;
    }
    bool Idle() const { return ui::Enabled((*this)[IDC_CRE_CREATE]) && ui::Enabled((*this)[IDC_CRE_QUIT]); }
    // Waits until the run has ended and the page is usable again.
    bool WaitIdle() const { return ui::WaitUntil([&] { return Idle(); }); }
    // Closes the main frame as the system would and returns the exit code.
    DWORD Close() {
        ::PostMessageW(frame, WM_CLOSE, 0, 0);
        return WaitExit();
    }
    DWORD WaitExit() {
        DWORD code = 77;
        EXPECT_TRUE(program->WaitExit(&code));
        return code;
    }
    // The library calls in order, repeated status reads shown once.
    std::vector<std::string> Calls() const {
        std::vector<std::string> calls;
        std::string text = ReadFile(s.Path(L"trace.txt"));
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

// Message boxes are read once laid out, so that their buttons read left to right.
inline ui::Box WaitBox(DWORD pid, DWORD timeoutMs = ui::kWait) { return ui::WaitLaidOutBox(pid, timeoutMs); }

// The message that ends a run: its caption and text checked, answered with OK, and the
// page usable again.
inline void ExpectEndMessage(const CreationSession& r, const std::wstring& caption, const std::wstring& text) {
    ui::Box box = WaitBox(r.Pid());
    ASSERT_TRUE(box.hwnd) << "no message at the end of the run";
    EXPECT_EQ(box.caption, caption);
    EXPECT_EQ(box.text, text);
    EXPECT_TRUE(box.Press(L"OK"));
    EXPECT_TRUE(r.WaitIdle());
}

// Presses Create into `folder` and expects a refusal: the message, and a page left usable
// without any call of the library.
inline void ExpectRefusal(CreationSession& r, const std::wstring& folder, const wchar_t* caption, const wchar_t* text) {
    r.Create(folder);
    ui::Box box = WaitBox(r.Pid());
    ASSERT_TRUE(box.hwnd);
    EXPECT_EQ(box.caption, caption);
    EXPECT_EQ(box.text, text);
    EXPECT_EQ(box.buttons, std::vector<std::wstring>{L"OK"});
    EXPECT_TRUE(box.Press(L"OK"));
    EXPECT_TRUE(ui::WaitGone(box.hwnd));
    EXPECT_TRUE(r.WaitIdle());
    EXPECT_TRUE(ui::Enabled(r[IDC_CRE_FOLDER]));
    EXPECT_FALSE(Exists(r.s.Path(L"trace.txt")));
}

// Answers the question the program asks now (No preselected, the last of `buttons`) with
// `answer`, after checking its caption, text and buttons.
inline void AnswerQuestion(const CreationSession& r, const std::wstring& caption, const std::wstring& text,
                           const std::vector<std::wstring>& buttons, const std::wstring& answer) {
    ui::Box question = WaitBox(r.Pid());
    ASSERT_TRUE(question.hwnd) << "no question";
    EXPECT_EQ(question.caption, caption);
    EXPECT_EQ(question.text, text);
    EXPECT_EQ(question.buttons, buttons);
    EXPECT_EQ(ui::Text(ui::Focused(question.hwnd)), buttons.back());
    EXPECT_TRUE(question.Press(answer));
    EXPECT_TRUE(ui::WaitGone(question.hwnd));
}

// Answers the overwrite question of an existing table file with Yes.
inline void Overwrite(const CreationSession& r) {
    ui::Box question = WaitBox(r.Pid());
    ASSERT_TRUE(question.hwnd);
    ASSERT_EQ(question.text, L"Data already exists.\nWould you like to overwrite?");
    ASSERT_TRUE(question.Press(L"Yes"));
    ASSERT_TRUE(ui::WaitGone(question.hwnd));
}

using Calls = std::vector<std::string>;

inline Calls Join(std::initializer_list<Calls> parts) {
    Calls all;
    for (const Calls& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

const Calls kIdPhase = {"PVLX_Open", "PVLX_ParamSet", "PVLX_ScanID", "PVLX_ScanSts", "PVLX_GetID", "PVLX_Close"};
const Calls kScalePhase = {"PVLX_Open", "PVLX_ParamSet", "PVLX_ScanScale", "PVLX_ScanSts", "PVLX_Close"};
const Calls kPatternPhase = {"PVLX_Open", "PVLX_ParamSet", "PVLX_Scan", "PVLX_ScanSts", "PVLX_Get", "PVLX_Close"};

}  // namespace e2e
