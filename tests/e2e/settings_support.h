// Helpers of the settings page's end-to-end tests: a staged program folder with the
// tests' configuration and settings tree, a running program showing the page, its
// message boxes and its log.
#pragma once
#include <gtest/gtest.h>

#include "Staging.h"

#include <shellapi.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "res/resource.h"

namespace settings_e2e {

using e2e::LogWatch;
using e2e::StagedProgram;

// Message kinds as the engineer reads them in English.
const wchar_t kMsgSerialNo[] = L"Input the Serial Number with 8 digits.";
const wchar_t kMsgSelection[] = L"Could not create a correction value with the selected scanner or chart width.";
const wchar_t kMsgSelectionPrt[] =
    L"Could not create a correction value with the selected scanner or chart width or Print Mode.";
const wchar_t kMsgUnexpected[] = L"Unexpected error occurred.";

// The configuration of these tests, section by section; a test replaces whole sections.
// The scanners are listed against the alphabet to show that the sorted lists keep key order.
inline std::map<std::string, std::string> DefaultSections() {
    return {
        {"SUPPORT_PRT", "NUM=2\r\n00=ABC,0\r\n01=XYZ,1\r\n"},
        {"SCANNER", "NUM=2\r\n00=SCN-B\r\n01=SCN-A\r\n"},
        {"WIDTH", "NUM=2\r\n00=W-A4\r\n01=W-A3\r\n"},
        {"PRT_MODE", "NUM=3\r\n00=T1\r\n01=T2\r\n02=T3\r\n"},
        {"BANDCORRECT", "MAKETYPE=0\r\n"},
    };
}

inline std::string IniText(const std::map<std::string, std::string>& replaced = {}) {
    std::map<std::string, std::string> sections = DefaultSections();
    for (const auto& r : replaced) sections[r.first] = r.second;
    std::string text;
    for (const auto& s : sections) text += "[" + s.first + "]\r\n" + s.second;
    return text;
}

inline std::string Tag(const char* tag) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "[%-30s] ", tag);
    return buf;
}
inline const std::string kOk = Tag("CVRNSelectDlg::OnButtonOk");
inline const std::string kSetup = Tag("CVRNSelectDlg::InitialDspSetup");

inline std::string A(const std::wstring& s) { return std::string(s.begin(), s.end()); }

using e2e::RemoveTree;

// A program folder with the test configuration and an empty settings tree.
struct Stage : StagedProgram {
    explicit Stage(const std::string& name, const std::map<std::string, std::string>& sections = {})
        : StagedProgram(name) {
        WriteIni(IniText(sections));
        RemoveTree(Path(L"Settings"));
        ::CreateDirectoryW(Path(L"Settings").c_str(), nullptr);
    }
    // Makes every folder of `relative` below the program folder.
    void MakeFolder(const std::wstring& relative) const {
        for (size_t i = 0; (i = relative.find(L'\\', i + 1)) != std::wstring::npos;)
            ::CreateDirectoryW(Path(relative.substr(0, i)).c_str(), nullptr);
        ::CreateDirectoryW(Path(relative).c_str(), nullptr);
    }
    void AddFile(const std::wstring& folder, const std::wstring& name, const std::string& bytes) const {
        MakeFolder(folder);
        e2e::WriteFile(Path(folder + L"\\" + name), bytes);
    }
};

// A running program showing its settings page.
struct Session {
    ui::Program p;
    HWND frame = nullptr;
    HWND page = nullptr;

    HWND operator[](int id) const { return ui::Item(page, id); }
    // The frame is the top-level window holding the settings page (the entry dialog and
    // the title bar of mode 2 are top-level dialogs too).
    bool Find() {
        ui::WaitUntil([&] {
            for (HWND h : ui::TopWindows(p.Pid())) {
                HWND combo = ui::FindDescendant(h, IDC_SEL_PRTMODE);
                if (combo && ui::Visible(::GetParent(combo))) {
                    frame = h;
                    page = ::GetParent(combo);
                    return true;
                }
            }
            return false;
        });
        return page != nullptr;
    }
    HWND CreationPage() const { return ::GetParent(ui::FindDescendant(frame, IDC_CRE_CREATE)); }
    bool WaitCreationPage() const {
        return ui::WaitUntil([&] { return ui::Visible(CreationPage()) && !ui::Visible(page); });
    }
    DWORD Close() {
        ::PostMessageW(frame, WM_CLOSE, 0, 0);
        DWORD code = 77;
        EXPECT_TRUE(p.WaitExit(&code));
        return code;
    }
};

inline Session Direct(const StagedProgram& s, const std::wstring& args) {
    Session r{s.Start(args)};
    EXPECT_TRUE(r.Find()) << "no settings page for " << A(args);
    return r;
}

// No arguments: the entry dialog asks for the machine type, then the page comes.
inline Session Interactive(const StagedProgram& s, const wchar_t* machineType = L"ABC") {
    Session r{s.Start(L"")};
    // Found by its name field: its title follows the locale.
    HWND entry = nullptr;
    EXPECT_TRUE(ui::WaitUntil([&] {
        for (HWND h : ui::TopWindows(r.p.Pid()))
            if (ui::Item(h, IDC_INP_NAME)) entry = h;
        return entry != nullptr;
    }));
    if (!entry) return r;
    ui::Type(ui::Item(entry, IDC_INP_NAME), machineType);
    ui::Click(ui::Item(entry, IDC_INP_NEXT));
    EXPECT_TRUE(r.Find());
    return r;
}

// Waits for a line containing `text` in what the log gained.
inline bool WaitLog(const LogWatch& log, const std::string& text) {
    return ui::WaitUntil([&] { return log.NewText().find(text) != std::string::npos; });
}

// Waits for a message box of the program: a top-level dialog with the message text as a
// direct child (the pages' separator lines are statics without an id as well, so the
// frame itself must not count).
inline ui::Box WaitMessageBox(DWORD pid) {
    ui::Box box;
    ui::WaitUntil([&] {
        for (HWND h : ui::TopWindows(pid)) {
            if (ui::ClassOf(h) != L"#32770") continue;
            HWND text = ::GetWindow(h, GW_CHILD);
            while (text && !((::GetDlgCtrlID(text) & 0xFFFF) == 0xFFFF && ui::ClassOf(text) == L"Static"))
                text = ::GetWindow(text, GW_HWNDNEXT);
            if (!text) continue;
            box.hwnd = h;
            box.caption = ui::Text(h);
            box.text = ui::Text(text);
            return true;
        }
        return false;
    });
    return box;
}

// Expects a message box with `message`, answers OK and expects the program to end with 0.
inline void ExpectMessageThenEnd(ui::Program& p, const wchar_t* message) {
    ui::Box box = WaitMessageBox(p.Pid());
    ASSERT_TRUE(box.hwnd);
    EXPECT_EQ(box.text, message);
    EXPECT_TRUE(box.Press(L"OK"));
    DWORD code = 77;
    ASSERT_TRUE(p.WaitExit(&code));
    EXPECT_EQ(code, 0u);
}

// Presses Next and expects a notice with `message`, the page staying.
inline void ExpectRefusal(Session& r, const wchar_t* message) {
    ui::Click(r[IDC_SEL_NEXT]);
    ui::Box box = WaitMessageBox(r.p.Pid());
    ASSERT_TRUE(box.hwnd);
    EXPECT_EQ(box.caption, L"<Attention>");
    EXPECT_EQ(box.text, message);
    EXPECT_TRUE(box.Press(L"OK"));
    EXPECT_TRUE(ui::WaitGone(box.hwnd));
    EXPECT_TRUE(ui::Visible(r.page));
    EXPECT_FALSE(ui::Visible(r.CreationPage()));
}

// Presses Next and waits for the creation page.
inline void ExpectNext(Session& r) {
    ui::Click(r[IDC_SEL_NEXT]);
    EXPECT_TRUE(r.WaitCreationPage());
}

// A direct start with serial number 9 and `arg` as its language option: whether the
// language row is offered (preselecting `offered`), the page's language, and the language
// Next logs.
struct LanguageCase {
    const wchar_t* arg;
    const char* logged;
    const wchar_t* next;
    bool row;
};
inline void ExpectDirectStartLanguage(const LanguageCase& c, int offered) {
    SCOPED_TRACE(A(c.arg));
    Stage s("sel-direct-lang");
    s.MakeFolder(L"Settings\\T1\\SCN-B\\W-A4");
    LogWatch log;
    Session r = Direct(s, std::wstring(L"/SN=9 /TYPE=ABC /PRT=0 ") + c.arg);
    ASSERT_TRUE(r.page);
    EXPECT_EQ(ui::Visible(r[IDC_SEL_LANG]), c.row);
    EXPECT_EQ(ui::ComboSelection(r[IDC_SEL_LANG]), c.row ? offered : -1);
    EXPECT_EQ(ui::Text(r[IDC_SEL_NEXT]), c.next);
    ExpectNext(r);
    EXPECT_TRUE(WaitLog(log, Tag("Settings") + "SerialNo=00000009 Scanner=SCN-B ChartWidth=W-A4 Lang=" + c.logged))
        << log.NewText();
    EXPECT_EQ(r.Close(), 0u);
}

inline RECT ClientRect(HWND page, HWND item) {
    RECT rc;
    ::GetWindowRect(item, &rc);
    ::MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&rc), 2);
    return rc;
}
inline bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

const wchar_t kStandard[] = L"/SN=1234 /LANG=ENGLISH /M=0 /LV=0 /TYPE=ABC /PRT=2";

}  // namespace settings_e2e
