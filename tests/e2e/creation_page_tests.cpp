// The creation page through the real program: the whole road of one run from the
// settings page to the exit code and the log, the page's set-up for each start, every
// refusal of Create, the overwrite question, the folder browser, the fixed folder of
// level 3, and closing the program while a run is active.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "creation_support.h"

#include <commctrl.h>

using namespace e2e;

namespace {

// Builds a table whose bytes depend on their position, so a comparison shows lost, moved or
// converted bytes. The cast keeps the low 8 bits.
std::string Pattern(size_t size) {
    std::string table;
    // Byte 0 is 0x5A. Byte 30 is zero (30 * 131 = 0xF5A, and 0x5A ^ 0x5A = 0), so a copy that
    // stops at a zero would come out short. The low byte of i * 131 repeats every 256 bytes; i >>
    // 5 makes the blocks differ, so byte 256 is 0x52, not 0x5A again.
    for (size_t i = 0; i < size; ++i) table += static_cast<char>((i * 131) ^ (i >> 5) ^ 0x5A);
    return table;
}

// A string shorter than the prefix compares unequal and gives false without throwing; an empty
// prefix matches any string.
bool StartsWith(const std::wstring& s, const std::wstring& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// Whether a status line is a busy line: an indicator, a status text, "<number> %".
bool IsBusyLine(const std::wstring& line, const std::wstring& text) {
    // Each mark is exactly 7 characters with its closing space. The offset 7 here and the substr
    // calls in the tests below rely on that width.
    static const wchar_t* const kMarks[] = {L"[I   ] ", L"[ I  ] ", L"[  I ] ", L"[   I] "};
    bool marked = false;
    for (const wchar_t* m : kMarks) marked = marked || StartsWith(line, m);
    // The order of the two conditions matters: compare throws when its start lies beyond the end
    // of the string, and a matched mark proves that the line has at least 7 characters.
    if (!marked || line.compare(7, text.size(), text) != 0) return false;
    std::wstring rest = line.substr(7 + text.size());
    // At least one digit and " %" must remain. "[ I  ] Recognizing ID. . . 45 %" leaves "45 %"
    // here, as the status text itself ends with a space.
    if (rest.size() < 3 || rest.compare(rest.size() - 2, 2, L" %") != 0) return false;
    // i + 2 < size stops before the " %" and cannot wrap round as size - 2 could. With "45 %" it
    // checks indexes 0 and 1. The number's range is not checked, just that it is made of digits.
    for (size_t i = 0; i + 2 < rest.size(); ++i)
        if (rest[i] < L'0' || rest[i] > L'9') return false;
    return true;
}
}  // namespace

TEST(CreationPage, TheWholeRoadFromTheSettingsPageToTheExitCode) {
    // The simulator is told to hand out this table through TableFile, so the file the program
    // saves can be compared with it byte for byte at the end.
    std::string table = Pattern(5000);
    CreationSession r("page-road", "TableFile=table.bin\r\n", "", 0, "0.5");
    WriteFile(r.s.Path(L"table.bin"), table);
    // Made before the program starts, because the expected log begins with the InitInstance line.
    LogWatch log;
    ASSERT_TRUE(r.ToCreationPage());

    // Set-up: the values of the settings page, the program's folder (no table yet).
    EXPECT_EQ(ui::Text(r[IDC_CRE_SERIALNO]), L"12345678");
    EXPECT_EQ(ui::Text(r[IDC_CRE_PRTMODE]), L"T1");
    EXPECT_EQ(ui::Text(r[IDC_CRE_FOLDER]), r.s.Folder());
    EXPECT_EQ(ui::Text(r[IDC_CRE_STATUS]), L"Stand-by");
    EXPECT_TRUE(StartsWith(ui::Text(r.frame), L"Correction Value Creation: Creation"));

    // A folder typed by hand, with missing parents, is made by Create.
    std::wstring folder = r.s.Path(L"tables\\new\\sub");
    r.Create(folder);
    // The click returns no proof that the run has begun. Waiting for Create to go grey comes
    // first, so that the checks after it look at the page in its running state.
    EXPECT_TRUE(ui::WaitUntil([&] { return !ui::Enabled(r[IDC_CRE_CREATE]); }));
    EXPECT_TRUE(ui::Enabled(r[IDC_CRE_QUIT]));  // it asks before it stops the run
    EXPECT_FALSE(ui::Enabled(r[IDC_CRE_FOLDER]));
    EXPECT_FALSE(ui::Enabled(r[IDC_CRE_BROWSE]));

    // The status line while the run goes on, until the success message.
    std::vector<std::wstring> seen;
    // Declared outside the lambda, which fills it by reference: the box that ends the wait is the
    // one checked and pressed below.
    ui::Box box;
    // The condition doubles as a recorder: each poll notes the status line and then looks once for
    // a message box with a zero timeout. A longer wait there would make the polls miss status
    // lines.
    ui::WaitUntil([&] {
        std::wstring line = ui::Text(r[IDC_CRE_STATUS]);
        // Only a change from the previous line is kept, so the list follows the order of the
        // display and the same text may come again later.
        if (seen.empty() || seen.back() != line) seen.push_back(line);
        box = WaitBox(r.Pid(), 0);
        return box.hwnd != nullptr;
    }, 60000);
    ASSERT_TRUE(box.hwnd);
    EXPECT_EQ(box.text, L"Correction values were created successfully.");

    std::vector<std::wstring> busy;
    std::set<std::wstring> marks;
    for (const std::wstring& line : seen) {
        // Stand-by can be caught before the first busy line is drawn; it has no mark and would
        // fail the busy check.
        if (line == L"Stand-by") continue;
        busy.push_back(line);
        marks.insert(line.substr(0, 7));
        // Any of the four phase texts is accepted for each line. The order of the phases is proved
        // by the log further down, not here.
        EXPECT_TRUE(IsBusyLine(line, L"Recognizing ID. . . ") || IsBusyLine(line, L"Creating linearscale data. . . ") ||
                    IsBusyLine(line, L"Scanning pattern. . . ") || IsBusyLine(line, L"Creating correction value. . . "))
            << line;
    }
    // Must stop the test when nothing was caught, since front() on an empty vector is undefined.
    ASSERT_FALSE(busy.empty());
    // The first busy line carries the second mark, not the first one.
    EXPECT_TRUE(StartsWith(busy.front(), L"[ I  ] Recognizing ID. . . ")) << busy.front();
    // Three of the four marks are enough to prove that the indicator moves; a poll may miss one.
    EXPECT_GE(marks.size(), 3u);
    EXPECT_TRUE(box.Press(L"OK"));
    EXPECT_TRUE(r.WaitIdle());
    EXPECT_EQ(ui::Text(r[IDC_CRE_STATUS]), L"Stand-by");
    EXPECT_EQ(ui::Focused(r.page), r[IDC_CRE_CREATE]);

    std::wstring tablePath = folder + L"\\" + W(kTableName);
    EXPECT_EQ(ReadFile(tablePath), table);
    EXPECT_EQ(r.DataPath(), tablePath);
    // With no run active, Quit ends the program without a question. The exit code is 1 because
    // this process created a table; the second start below creates none and ends with 0.
    ui::Click(r[IDC_CRE_QUIT]);
    EXPECT_EQ(r.WaitExit(), 1u);

    std::string text = log.NewText();
    // Most status lines are cut after "Progress=" because the number there depends on when the
    // timer looked. The last change, 2 -> 3, is given in full: it must report 100 and no error.
    EXPECT_TRUE(InOrder(
        text, {Tagged("InitInstance", "********** Start VRN Creator [Version : "),
               Tagged("Initial Values", "SerialNo=12345678 Lang=ENGLISH Mode=0 Level=0 Target=VRN-DEMO"),
               Tagged("ChangeChildDlg", "  ::: Dialog Changed => DlgId=0 "),
               Tagged("CVRNSelectDlg::OnButtonOk", "Push \"Next\" Button"),
               Tagged("Settings", "SerialNo=12345678 Scanner="),
               Tagged("ChangeChildDlg", "  ::: Dialog Changed => DlgId=1 Title=Correction Value Creation: Creation "),
               Tagged("CVRNCreatorDlg::OnButton2", "Push \"Create\" Button"), StartLine(0, A(tablePath)),
               Tagged("FunctionStart", "   +++++ Recognizing ID Start +++++"),
               Tagged("StatusObservationTimer", "     ----- Change Status ( 0 -> 6 ) [ Progress="),
               Tagged("FunctionEnd", "   +++++ FuncType(0) End +++++"),
               Tagged("FunctionStart", "   +++++ Scaning Linear Scale Start +++++"),
               Tagged("StatusObservationTimer", "     ----- Change Status ( 0 -> 4 ) [ Progress="),
               Tagged("FunctionEnd", "   +++++ FuncType(1) End +++++"),
               Tagged("FunctionStart", "   +++++ Creating Correction Value Start +++++"),
               Tagged("StatusObservationTimer", "     ----- Change Status ( 0 -> 1 ) [ Progress="),
               Tagged("StatusObservationTimer", "     ----- Change Status ( 1 -> 2 ) [ Progress="),
               Tagged("StatusObservationTimer", "     ----- Change Status ( 2 -> 3 ) [ Progress=100 ErrKind=0 ] -----"),
               Tagged("FunctionEnd", "   +++++ FuncType(2) End +++++"), EndLine("OK : Create Data"),
               Tagged("CVRNCreatorDlg::OnButton3", "Push \"Quit\" Button"),
               Tagged("ExitInstance", "**********  End  VRN Creator : Ret=1 **********")}));

    // The next start offers the folder of the table it wrote.
    ASSERT_TRUE(r.ToCreationPage());
    EXPECT_EQ(ui::Text(r[IDC_CRE_FOLDER]), folder);
    EXPECT_EQ(r.Close(), 0u);
}

// Runs one fresh session for each command line and checks the page before Create is touched. A
// short serial number is padded to eight digits (1234 gives 00001234), and /PRT counts from zero,
// so 2 shows as T3.
TEST(CreationPage, SetUpOfEachStart) {
    struct Case {
        const char* name;
        std::wstring args;
        const wchar_t* serial;
        const wchar_t* prtMode;
        // False for mode 2, where the print mode and its label are hidden.
        bool prtRow;
        std::wstring folder;  // empty: the program's folder
        // True at level 3: the folder can be neither typed nor browsed. It lies on C: in mode 0
        // and on D: in mode 2.
        bool fixed;
    } cases[] = {
        {"setup-serial", L"/SN=1234 /LANG=ENGLISH /M=0 /LV=0 /TYPE=VRN-DEMO /PRT=2", L"00001234", L"T3", true, L"",
         false},
        {"setup-mode2", L"/SN=12345678 /LANG=ENGLISH /M=2 /LV=0 /TYPE=VRN-DEMO /PRT=0", L"12345678", L"T1", false, L"",
         false},
        {"setup-level3", L"/SN=12345678 /LANG=ENGLISH /M=0 /LV=3 /TYPE=VRN-DEMO /PRT=0", L"12345678", L"T1", true,
         L"C:\\Velmarintek\\Printer\\IJCommon\\Temp", true},
        {"setup-level3-mode2", L"/SN=12345678 /LANG=ENGLISH /M=2 /LV=3 /TYPE=VRN-DEMO /PRT=0", L"12345678", L"T1",
         false, L"D:\\Velmarintek\\Printer\\IJCommon\\Temp", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CreationSession r(c.name);
        ASSERT_TRUE(r.ToCreationPage(c.args));
        EXPECT_EQ(ui::Text(r[IDC_CRE_SERIALNO]), c.serial);
        // Checked for hidden rows too: the control gets its text even when mode 2 does not show
        // it.
        EXPECT_EQ(ui::Text(r[IDC_CRE_PRTMODE]), c.prtMode);
        EXPECT_EQ(ui::Visible(r[IDC_CRE_PRTMODE]), c.prtRow);
        EXPECT_EQ(ui::Visible(r[IDC_CRE_LBL_PRTMODE]), c.prtRow);
        EXPECT_EQ(ui::Text(r[IDC_CRE_FOLDER]), c.folder.empty() ? r.s.Folder() : c.folder);
        EXPECT_EQ(ui::Enabled(r[IDC_CRE_FOLDER]), !c.fixed);
        EXPECT_EQ(ui::Enabled(r[IDC_CRE_BROWSE]), !c.fixed);
        if (c.fixed) {
            // The fixed folder is already there when the page appears, before any click on Create.
            EXPECT_TRUE(Exists(c.folder));
            // The disabled folder field cannot take the focus, so it starts on Create.
            EXPECT_EQ(ui::Focused(r.page), r[IDC_CRE_CREATE]);
        }
        EXPECT_EQ(r.Close(), 0u);
    }
}

// Make type 3 ends with the ID message instead of the table message, and the exit code stays 0.
// The fixed folder's controls must stay disabled when the end of the run enables the page again.
TEST(CreationPage, Level3KeepsItsFixedFolderBeforeDuringAndAfterARun) {
    CreationSession r("page-level3", "", "[ScanID]\r\nSteps=6:0-100:2000,0:100:0\r\n", 3, "1");
    ASSERT_TRUE(r.ToCreationPage(L"/SN=12345678 /LANG=ENGLISH /M=0 /LV=3 /TYPE=VRN-DEMO /PRT=0"));
    // This folder lies outside the session's own one and outlives it. A table left there by
    // another run is deleted so that no overwrite question gets in the way.
    const std::wstring temp = L"C:\\Velmarintek\\Printer\\IJCommon\\Temp";
    ::DeleteFileW((temp + L"\\" + W(kTableName)).c_str());
    // Clicked directly rather than through r.Create(folder), since the folder field is disabled
    // and must keep its text.
    ui::Click(r[IDC_CRE_CREATE]);
    // A leading bracket is the start of a busy mark, which shows that the run is active before the
    // controls are checked.
    EXPECT_TRUE(ui::WaitUntil([&] { return StartsWith(ui::Text(r[IDC_CRE_STATUS]), L"["); }));
    for (int id : {IDC_CRE_FOLDER, IDC_CRE_BROWSE, IDC_CRE_CREATE}) EXPECT_FALSE(ui::Enabled(r[id]));
    ui::Box box = WaitBox(r.Pid());
    ASSERT_TRUE(box.hwnd);
    EXPECT_EQ(box.caption, L"Success to get ID");
    EXPECT_TRUE(box.Press(L"OK"));
    EXPECT_TRUE(r.WaitIdle());
    EXPECT_FALSE(ui::Enabled(r[IDC_CRE_FOLDER]));
    EXPECT_FALSE(ui::Enabled(r[IDC_CRE_BROWSE]));
    EXPECT_EQ(ui::Text(r[IDC_CRE_FOLDER]), temp);
    EXPECT_EQ(r.Close(), 0u);
}

// Five sessions follow one another, each closed before the next starts. Both log watches span them
// all, so the expected lines at the end stand in the order of the blocks.
TEST(CreationPage, CreateRefusesWhatCannotBeginARun) {
    LogWatch log, logD('D');
    {
        CreationSession r("page-empty");
        ASSERT_TRUE(r.ToCreationPage());
        ExpectRefusal(r, L"", L"<Attention>", L"Input the Destination Folder.");
        EXPECT_EQ(ui::Focused(r.page), r[IDC_CRE_FOLDER]);
        EXPECT_EQ(r.Close(), 0u);
    }
    // Kept outside the block because the log check needs the path after its session is gone.
    std::wstring blocked;
    {
        // A folder below a file cannot be made.
        CreationSession r("page-blocked");
        WriteFile(r.s.Path(L"blocker"), "a file");
        blocked = r.s.Path(L"blocker\\out");
        ASSERT_TRUE(r.ToCreationPage());
        ExpectRefusal(r, blocked, L"<Attention>", L"Input the Destination Folder.");
        EXPECT_EQ(r.Close(), 0u);
    }
    {
        // Make type 5 is not a known one. It is refused with the error caption, unlike the other
        // refusals, which use the attention caption.
        CreationSession r("page-maketype", "", "", 5);
        ASSERT_TRUE(r.ToCreationPage());
        ExpectRefusal(r, r.s.Path(L"out"), L"<Error>", L"Unexpected error occurred.");
        EXPECT_EQ(r.Close(), 0u);
    }
    {
        // Print mode index 1 (T2) has no table file name.
        CreationSession r("page-prt1");
        ASSERT_TRUE(r.ToCreationPage(L"/SN=12345678 /LANG=ENGLISH /M=0 /LV=0 /TYPE=VRN-DEMO /PRT=1"));
        EXPECT_EQ(ui::Text(r[IDC_CRE_PRTMODE]), L"T2");
        ExpectRefusal(r, r.s.Path(L"out"), L"<Attention>",
                      L"Could not create a correction value with the selected scanner or chart width or Print Mode.");
        // The print mode is refused before the destination folder is made, so the refusal leaves
        // nothing on the disk.
        EXPECT_FALSE(Exists(r.s.Path(L"out")));
        EXPECT_EQ(r.Close(), 0u);
    }
    {
        CreationSession r("page-prt1-mode2");
        ASSERT_TRUE(r.ToCreationPage(L"/SN=12345678 /LANG=ENGLISH /M=2 /LV=0 /TYPE=VRN-DEMO /PRT=1"));
        // Mode 2 hides the print mode row, so its message does not mention the print mode, though
        // the cause is the same.
        ExpectRefusal(r, r.s.Path(L"out"), L"<Attention>",
                      L"Could not create a correction value with the selected scanner or chart width.");
        EXPECT_EQ(r.Close(), 0u);
    }
    std::string tag = Tagged("CVRNCreatorDlg::OnButton2", "");
    std::string text = log.NewText();
    EXPECT_TRUE(InOrder(text, {tag + "Destination folder was not input => interupt correction value creation",
                               tag + "Could not create destination file ( FilePath=" + A(blocked) + "\\" + kTableName +
                                   " LastError=3 ) => interupt correction value creation",
                               tag + "@@@ ERROR : Invaild maketype was specified ( MakeType=5 ) @@@",
                               tag + "Print Mode has no table file name ( PrtKey=1 ) => interupt correction value "
                                     "creation"}));
    EXPECT_EQ(text.find("Start Correction Value Creation"), std::string::npos);
    // The mode 2 session writes its log on D:, so its refusal is looked for there and not in the
    // first log.
    EXPECT_NE(logD.NewText().find(tag + "Print Mode has no table file name ( PrtKey=1 )"), std::string::npos);
}

// Presses Create twice in one session: No must leave the old table as it was, Yes must replace it
// and keep a backup. Make type 4 runs the pattern phase alone.
TEST(CreationPage, AnExistingTableIsOverwrittenOnlyAfterYes) {
    CreationSession r("page-overwrite", "", "", 4);
    ::CreateDirectoryW(r.s.Path(L"out").c_str(), nullptr);
    WriteFile(r.TablePath(), "older table");
    // Read-only and hidden: cleared on Yes, so the new table can take its place.
    ::SetFileAttributesW(r.TablePath().c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    LogWatch log;
    ASSERT_TRUE(r.ToCreationPage());

    r.Create(r.s.Path(L"out"));
    ui::Box question = WaitBox(r.Pid());
    ASSERT_TRUE(question.hwnd);
    EXPECT_EQ(question.caption, L"<Attention>");
    EXPECT_EQ(question.text, L"Data already exists.\nWould you like to overwrite?");
    EXPECT_EQ(question.buttons, (std::vector<std::wstring>{L"Yes", L"No"}));
    // No must have the focus and be the default button, so that a stray Enter keeps the existing
    // table.
    HWND focused = ui::Focused(question.hwnd);
    EXPECT_EQ(ui::Text(focused), L"No");
    EXPECT_TRUE(::GetWindowLongW(focused, GWL_STYLE) & BS_DEFPUSHBUTTON);
    EXPECT_TRUE(question.Press(L"No"));
    EXPECT_TRUE(ui::WaitGone(question.hwnd));
    EXPECT_TRUE(r.WaitIdle());
    EXPECT_EQ(ReadFile(r.TablePath()), "older table");
    EXPECT_FALSE(Exists(r.s.Path(L"trace.txt")));

    // The folder typed for the first attempt is still in the field, so a plain click asks the same
    // question again.
    ui::Click(r[IDC_CRE_CREATE]);
    question = WaitBox(r.Pid());
    ASSERT_TRUE(question.hwnd);
    EXPECT_TRUE(question.Press(L"Yes"));
    EXPECT_TRUE(ui::WaitGone(question.hwnd));
    ui::Box box = WaitBox(r.Pid());
    ASSERT_TRUE(box.hwnd);
    EXPECT_EQ(box.text, L"Correction values were created successfully.");
    EXPECT_TRUE(box.Press(L"OK"));
    EXPECT_TRUE(r.WaitIdle());
    // Also proves that the refused first attempt added no scan calls of its own.
    EXPECT_EQ(r.Calls(), kPatternPhase);
    std::string table = ReadFile(r.TablePath());
    EXPECT_EQ(table.size(), 16384u);  // the simulator's generated table
    // The replaced table survives beside the new one under the added .bak ending.
    EXPECT_EQ(ReadFile(r.TablePath() + L".bak"), "older table");
    EXPECT_EQ(::GetFileAttributesW(r.TablePath().c_str()) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN), 0u);
    EXPECT_EQ(r.Close(), 1u);

    std::string path = A(r.TablePath());
    std::string tag = Tagged("CVRNCreatorDlg::OnButton2", "");
    std::string text = log.NewText();
    EXPECT_TRUE(InOrder(text, {tag + "Selected file has already exist and Cancel overwrite( FilePath=" + path +
                                   " ) => interupt correction value creation",
                               StartLine(4, path), EndLine("OK : Create Data")}));
    EXPECT_EQ(text.find("Failed to SetFileAttributes"), std::string::npos);
}

TEST(CreationPage, BrowseOpensOnTheCurrentFolderAndTakesTheChoice) {
    CreationSession r("page-browse");
    ::CreateDirectoryW(r.s.Path(L"chosen").c_str(), nullptr);
    ASSERT_TRUE(r.ToCreationPage());
    // Finds the folder browser among the program's top windows: a standard dialog (class #32770)
    // with an OK button that is not the main frame. It returns null when the wait runs out, so
    // each caller asserts the result.
    auto browser = [&] {
        HWND found = nullptr;
        ui::WaitUntil([&] {
            for (HWND h : ui::TopWindows(r.Pid()))
                if (h != r.frame && ui::ClassOf(h) == L"#32770" && ui::Item(h, IDOK)) found = h;
            return found != nullptr;
        });
        return found;
    };

    // Cancelled: the folder stays.
    ui::Type(r[IDC_CRE_FOLDER], r.s.Path(L"chosen"));
    ui::Click(r[IDC_CRE_BROWSE]);
    HWND dlg = browser();
    ASSERT_TRUE(dlg);
    // Emptied while the browser is open; otherwise the check after Cancel would hold at once
    // without the program having done anything. Cancel must put back the folder that stood there
    // when Browse was clicked.
    ui::Type(r[IDC_CRE_FOLDER], L"");  // what the browser must not bring back
    ui::Click(ui::Item(dlg, IDCANCEL));
    EXPECT_TRUE(ui::WaitGone(dlg));
    EXPECT_TRUE(ui::WaitUntil([&] { return ui::Text(r[IDC_CRE_FOLDER]) == r.s.Path(L"chosen"); }));

    // OK at once: the folder it opened on (the current one) comes back as the choice.
    ui::Type(r[IDC_CRE_FOLDER], r.s.Path(L"chosen"));
    ui::Click(r[IDC_CRE_BROWSE]);
    dlg = browser();
    ASSERT_TRUE(dlg);
    ui::Click(ui::Item(dlg, IDOK));
    EXPECT_TRUE(ui::WaitGone(dlg));
    EXPECT_TRUE(ui::WaitUntil([&] { return ui::Text(r[IDC_CRE_FOLDER]) == r.s.Path(L"chosen"); }))
        << ui::Text(r[IDC_CRE_FOLDER]);

    // Another folder chosen in the tree (Left goes from the empty folder to its parent).
    ui::Click(r[IDC_CRE_BROWSE]);
    dlg = browser();
    ASSERT_TRUE(dlg);
    HWND tree = nullptr;
    ASSERT_TRUE(ui::WaitUntil([&] {
        // The tree may exist before it has selected the folder it opens on. Waiting for a selected
        // item gives the comparison below a real starting point.
        tree = ::FindWindowExW(dlg, nullptr, L"SysTreeView32", nullptr);
        return tree && ::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0) != 0;
    }));
    // The key is posted and the OK click is sent, which would come first: wait until the
    // tree has moved its selection.
    const LRESULT before = ::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0);
    ui::Key(tree, VK_LEFT);
    ASSERT_TRUE(ui::WaitUntil([&] { return ::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0) != before; }));
    ui::Click(ui::Item(dlg, IDOK));
    EXPECT_TRUE(ui::WaitGone(dlg));
    // The folder "chosen" lies directly in the session's folder, so one step up in the tree gives
    // that folder.
    EXPECT_TRUE(ui::WaitUntil([&] { return ui::Text(r[IDC_CRE_FOLDER]) == r.s.Folder(); }))
        << ui::Text(r[IDC_CRE_FOLDER]);
    EXPECT_EQ(r.Close(), 0u);
}

TEST(CreationPage, ClosingTheProgramDuringARunEndsThePhaseAndClosesTheLibrary) {
    // The scale scan gets a step of its own that keeps the run in this phase until the window is
    // closed.
    CreationSession r("page-close", "", "[ScanScale]\r\nSteps=4:0-100:600000\r\n", 0);
    LogWatch log;
    ASSERT_TRUE(r.Create());
    // substr(7) drops the mark and needs a text of at least 7 characters. "Stand-by" has eight and
    // leaves "y", so the wait simply goes on.
    EXPECT_TRUE(ui::WaitUntil([&] { return StartsWith(ui::Text(r[IDC_CRE_STATUS]).substr(7), L"Creating linearscale"); }));
    // Closed from outside (not by Quit, which asks first): no question.
    EXPECT_EQ(r.Close(), 0u);
    Calls calls = r.Calls();
    // The ID phase is complete, the scale scan is broken off and no pattern call follows. The
    // closing PVLX_Close shows that the library is released even in the middle of a scan.
    EXPECT_EQ(calls, Join({kIdPhase, {"PVLX_Open", "PVLX_ParamSet", "PVLX_ScanScale", "PVLX_ScanSts", "PVLX_Close"}}));
    std::string text = log.NewText();
    // The run's one end line says how it ended.
    EXPECT_TRUE(InOrder(text, {Tagged("FunctionStart", "   +++++ Scaning Linear Scale Start +++++"),
                               Tagged("FunctionEnd", "   +++++ FuncType(1) End +++++"),
                               EndLine("NG [ Closed during the run ]"),
                               Tagged("ExitInstance", "**********  End  VRN Creator : Ret=0 **********")}));
    EXPECT_EQ(text.find("Push \"Quit\" Button"), std::string::npos);
    const std::string end = "End  Correction Value Creation";
    // Searches again from just past the first end line and must find nothing: closing must not log
    // a second end for the same run. That there is a first one is proved by the ordered check
    // above.
    EXPECT_EQ(text.find(end, text.find(end) + 1), std::string::npos);
}
