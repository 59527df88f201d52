// The machine type entry of the real program: the dialog in the locale's language,
// the lookup in the supported list, and what start-up does with its answer.
// Built twice: once in an English locale and once in a Japanese one; the tests that
// do not depend on the language run only in the English build.
#include <gtest/gtest.h>

#include <cstdio>

#include "Staging.h"

using e2e::CloseFrame;
using e2e::LogWatch;
using e2e::StagedProgram;

namespace {

bool Japanese() { return (::GetUserDefaultLCID() & 0xFF) == 0x11; }

#define ENGLISH_ONLY() \
    if (Japanese()) GTEST_SKIP() << "language-independent: run in the English build"

struct Texts {
    const wchar_t* title;
    const wchar_t* label;
    const wchar_t* next;
    const wchar_t* quit;
    const wchar_t* unsupported;
};
const Texts kEnglish = {L"Input Machine Type Name", L"Machine Type Name", L"Next", L"Quit",
                        L"This machine type name is not supported."};
const Texts kJapanese = {L"機種名入力", L"機種名", L"次へ", L"終了", L"対応していない機種名です"};
const Texts& Expected() { return Japanese() ? kJapanese : kEnglish; }

// The main frame's title begins with this in either language.
const wchar_t* FrameTitle() { return Japanese() ? L"補正値作成" : L"Correction Value Creation"; }

// A complete configuration with the given supported list, so that a supported name
// reaches a working settings page.
std::string Ini(const std::string& supportLines) {
    return "[SUPPORT_PRT]\r\n" + supportLines +
           "[SCANNER]\r\nNUM=1\r\n00=VS-600\r\n"
           "[WIDTH]\r\nNUM=1\r\n00=520mm\r\n"
           "[PRT_MODE]\r\nNUM=3\r\n00=T1\r\n01=T2\r\n02=T3\r\n"
           "[BANDCORRECT]\r\nMAKETYPE=0\r\n";
}

HWND WaitEntry(const ui::Program& p) { return ui::WaitWindow(p.Pid(), Expected().title, L"#32770"); }

// The main frame that follows the entry dialog.
HWND WaitFrameAfter(const ui::Program& p, HWND dlg) {
    if (!ui::WaitGone(dlg)) return nullptr;
    return e2e::WaitFrame(p.Pid(), FrameTitle());
}

void TypeAndNext(HWND dlg, const std::wstring& name) {
    ui::Type(ui::Item(dlg, 1016), name);
    ui::Click(ui::Item(dlg, 1007));
}

// Posts a character to the name field and waits until the dialog has handled it, so
// that everything posted before it has been handled too.
bool Drain(HWND edit, wchar_t marker) {
    ::PostMessageW(edit, WM_CHAR, marker, 1);
    return ui::WaitUntil([&] {
        std::wstring t = ui::Text(edit);
        return !t.empty() && t.back() == marker;
    });
}

// The line start-up writes with the values of the run.
std::string InitialValues(const std::string& log) {
    size_t at = log.find("[Initial Values                ] ");
    if (at == std::string::npos) return std::string();
    size_t end = log.find_first_of("\r\n", at);
    return log.substr(at + 33, end == std::string::npos ? std::string::npos : end - at - 33);
}

}  // namespace

TEST(Entry, DialogSpeaksTheLocalesLanguageAndQuitEndsQuietly) {
    StagedProgram s("entry-texts");
    LogWatch log;
    // LANG on the command line does not decide the dialog's language.
    ui::Program p = s.Start(Japanese() ? L"/LANG=ENGLISH /X=1" : L"/LANG=JAPANESE /X=1");
    HWND dlg = WaitEntry(p);
    ASSERT_TRUE(dlg);
    const Texts& t = Expected();
    EXPECT_EQ(ui::Text(ui::Item(dlg, 1015)), t.label);
    EXPECT_EQ(ui::Text(ui::Item(dlg, 1007)), t.next);
    EXPECT_EQ(ui::Text(ui::Item(dlg, 1008)), t.quit);
    EXPECT_EQ(ui::Text(ui::Item(dlg, 1016)), L"");
    EXPECT_TRUE(ui::WaitUntil([&] { return ui::Focused(dlg) == ui::Item(dlg, 1016); }));
    EXPECT_FALSE(::GetWindowLongW(dlg, GWL_STYLE) & WS_SYSMENU);  // no close box
    RECT rc;
    ::GetWindowRect(dlg, &rc);  // centred on the screen
    EXPECT_NEAR((rc.left + rc.right) / 2, ::GetSystemMetrics(SM_CXSCREEN) / 2, 1);
    EXPECT_NEAR((rc.top + rc.bottom) / 2, ::GetSystemMetrics(SM_CYSCREEN) / 2, 1);

    ui::Click(ui::Item(dlg, 1008));
    DWORD code = 77;
    ASSERT_TRUE(p.WaitExit(&code));  // a message box would keep it running
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(s.BatchRan());
    EXPECT_EQ(log.NewText(), "");
}

TEST(Entry, UnsupportedNameIsRefusedAndTheProgramEnds) {
    // Looked up as typed: no case folding, no trimming.
    for (const wchar_t* name : {L"vrn-demo", L" VRN-DEMO", L""}) {
        SCOPED_TRACE(std::string(name, name + wcslen(name)));
        StagedProgram s("entry-unsupported");
        LogWatch log;
        ui::Program p = s.Start(L"");
        HWND dlg = WaitEntry(p);
        ASSERT_TRUE(dlg);
        TypeAndNext(dlg, name);
        ui::Box box = ui::WaitBox(p.Pid());
        ASSERT_TRUE(box.hwnd);
        EXPECT_EQ(box.text, Expected().unsupported);
        EXPECT_TRUE(box.Press(L"OK"));
        DWORD code = 77;
        ASSERT_TRUE(p.WaitExit(&code));
        EXPECT_EQ(code, 0u);
        EXPECT_TRUE(s.BatchRan());
        EXPECT_EQ(log.NewText(), "");
        if (Japanese()) break;  // one is enough for the language
    }
}

TEST(Entry, SupportedNameGoesOnInTheListsMode) {
    ENGLISH_ONLY();
    struct Case {
        const wchar_t* args;
        const wchar_t* name;
        char drive;
        const char* values;
    } cases[] = {
        // The list's mode replaces M and the typed name replaces TYPE; the locale sets the language.
        {L"/SN=42 /LANG=JAPANESE /M=0 /TYPE=OTHER /PRT=0 /sn=1", L"VRN-M2", 'D',
         "SerialNo=00000042 Lang=ENGLISH Mode=2 Level=0 Target=VRN-M2"},
        {L"/M=2 /X=1", L"VRN-X", 'C', "SerialNo=00000000 Lang=ENGLISH Mode=0 Level=0 Target=VRN-X"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.values);
        StagedProgram s("entry-supported");
        s.WriteIni(Ini("NUM=3\r\n00=VRN-A,0\r\n01=VRN-M2,1\r\n02=VRN-X,yes\r\n"));
        LogWatch log(k.drive);
        ui::Program p = s.Start(k.args);
        HWND dlg = WaitEntry(p);
        ASSERT_TRUE(dlg);
        TypeAndNext(dlg, k.name);
        HWND frame = WaitFrameAfter(p, dlg);
        ASSERT_TRUE(frame);
        EXPECT_EQ(InitialValues(log.NewText()), k.values);
        EXPECT_EQ(CloseFrame(p, frame), 0u);
    }
}

TEST(Entry, AMachineTypeListedAtKey101IsAcceptedOnBothStartPaths) {
    ENGLISH_ONLY();
    std::string list = "NUM=102\r\n";
    char line[32];
    for (int i = 0; i < 102; ++i) {
        std::snprintf(line, sizeof line, "%02d=VRN-%03d,0\r\n", i, i);
        list += line;
    }
    const char* values = "SerialNo=00000000 Lang=ENGLISH Mode=0 Level=0 Target=VRN-101";
    for (bool entryDialog : {true, false}) {
        SCOPED_TRACE(entryDialog ? "entry dialog" : "command line");
        StagedProgram s("entry-key101");
        s.WriteIni(Ini(list));
        LogWatch log;
        ui::Program p = s.Start(entryDialog ? L"" : L"/LANG=ENGLISH /M=0 /LV=0 /TYPE=VRN-101 /PRT=0");
        HWND frame = nullptr;
        if (entryDialog) {
            HWND dlg = WaitEntry(p);
            ASSERT_TRUE(dlg);
            TypeAndNext(dlg, L"VRN-101");
            frame = WaitFrameAfter(p, dlg);
        } else {
            frame = e2e::WaitFrame(p.Pid(), FrameTitle());
        }
        ASSERT_TRUE(frame);
        EXPECT_EQ(InitialValues(log.NewText()), values);
        EXPECT_EQ(CloseFrame(p, frame), 0u);
    }
}

TEST(Entry, EnterInTheNameFieldIsNextWithTheShippedSample) {
    ENGLISH_ONLY();
    StagedProgram s("entry-sample");
    LogWatch log;
    ui::Program p = s.Start(L"");
    HWND dlg = WaitEntry(p);
    ASSERT_TRUE(dlg);
    HWND edit = ui::Item(dlg, 1016);
    ui::Type(edit, L"VRN-DEMO");
    ui::Key(edit, VK_RETURN);
    HWND frame = WaitFrameAfter(p, dlg);
    ASSERT_TRUE(frame);
    EXPECT_EQ(InitialValues(log.NewText()), "SerialNo=00000000 Lang=ENGLISH Mode=0 Level=0 Target=VRN-DEMO");
    EXPECT_EQ(CloseFrame(p, frame), 0u);
}

TEST(Entry, EscapeAltF4AndTheCloseCommandLeaveTheDialogOpen) {
    ENGLISH_ONLY();
    StagedProgram s("entry-keys");
    ui::Program p = s.Start(L"");
    HWND dlg = WaitEntry(p);
    ASSERT_TRUE(dlg);
    HWND edit = ui::Item(dlg, 1016);
    ui::Type(edit, L"AB");
    ui::Key(edit, VK_ESCAPE);
    ui::Key(edit, VK_SHIFT);
    ui::Key(edit, VK_CONTROL);
    ui::SysKey(edit, VK_F4);
    ::PostMessageW(dlg, WM_SYSCOMMAND, SC_CLOSE, 0);
    // Alt+F4 turns into a close command posted behind the first marker; the second
    // marker comes after it.
    ASSERT_TRUE(Drain(edit, L'1'));
    ASSERT_TRUE(Drain(edit, L'2'));
    EXPECT_TRUE(p.Running());
    EXPECT_TRUE(ui::Visible(dlg));
    EXPECT_EQ(ui::Text(edit), L"AB12");

    ui::Click(ui::Item(dlg, 1008));
    DWORD code = 77;
    ASSERT_TRUE(p.WaitExit(&code));
    EXPECT_EQ(code, 0u);
}

TEST(Entry, MalformedListShowsTheErrorBoxAndTheDialogStays) {
    ENGLISH_ONLY();
    StagedProgram s("entry-malformed");
    // Entry 01 has no flag: a lookup that reaches it fails; one that stops before it works.
    s.WriteIni(Ini("NUM=3\r\n00=VRN-A,0\r\n01=VRN-BAD\r\n02=VRN-C,1\r\n"));
    LogWatch log;
    ui::Program p = s.Start(L"");
    HWND dlg = WaitEntry(p);
    ASSERT_TRUE(dlg);

    TypeAndNext(dlg, L"VRN-C");
    ui::Box box = ui::WaitBox(p.Pid());
    ASSERT_TRUE(box.hwnd);
    EXPECT_EQ(box.caption, L"VRNCreator");
    EXPECT_EQ(box.text, L"Encountered an improper argument.");
    EXPECT_TRUE(box.Press(L"OK"));
    ASSERT_TRUE(ui::WaitGone(box.hwnd));
    EXPECT_TRUE(p.Running());
    EXPECT_TRUE(ui::Visible(dlg));

    TypeAndNext(dlg, L"VRN-A");
    HWND frame = WaitFrameAfter(p, dlg);
    ASSERT_TRUE(frame);
    EXPECT_EQ(InitialValues(log.NewText()), "SerialNo=00000000 Lang=ENGLISH Mode=0 Level=0 Target=VRN-A");
    EXPECT_EQ(CloseFrame(p, frame), 0u);
}

TEST(Entry, JapaneseNameIsLookedUpInTheSystemCodePage) {
    if (!Japanese()) GTEST_SKIP() << "needs the Japanese locale (code page 932)";
    StagedProgram s("entry-japanese");
    // "テスト機" in Shift-JIS, flagged for mode 2.
    s.WriteIni(Ini("NUM=1\r\n00=\x83\x65\x83\x58\x83\x67\x8B\x40,1\r\n"));
    LogWatch log('D');
    ui::Program p = s.Start(L"");
    HWND dlg = WaitEntry(p);
    ASSERT_TRUE(dlg);
    TypeAndNext(dlg, L"テスト機");
    HWND frame = WaitFrameAfter(p, dlg);
    ASSERT_TRUE(frame);
    EXPECT_EQ(InitialValues(log.NewText()),
              "SerialNo=00000000 Lang=JAPANESE Mode=2 Level=0 Target=\x83\x65\x83\x58\x83\x67\x8B\x40");
    EXPECT_EQ(CloseFrame(p, frame), 0u);
}
