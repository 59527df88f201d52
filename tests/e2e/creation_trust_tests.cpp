// What the engineer at the printer can rely on, through the real program and the
// simulator: Quit gets out of a phase that never ends (only after Yes), the simulator is
// marked before Create, Create proves the destination before anything is scanned and lets
// it go when it starts no run, only Yes overwrites, a written table is recorded before
// its message, the pause between two phases keeps the page painted while a click waits
// for its end, and a close sent or posted in the pause ends the run there; a library
// that cannot be used is marked before Create too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "creation_support.h"
#include "support/Files.h"

using namespace e2e;

namespace {

const wchar_t kStopQuestion[] = L"The scan is running.\nWould you like to stop it and quit?";

std::string Trace(const CreationSession& r) { return ReadFile(r.s.Path(L"trace.txt")); }

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Presses Quit and answers the stop question with `answer`.
void Stop(const CreationSession& r, const wchar_t* answer) {
    ui::Click(r[IDC_CRE_QUIT]);
    AnswerQuestion(r, L"<Attention>", kStopQuestion, {L"Yes", L"No"}, answer);
}

}  // namespace

TEST(FieldTrust, QuitGetsOutOfAPhaseThatNeverEndsButOnlyAfterYes) {
    struct Case {
        const char* name;
        std::string sections;
        int makeType;
        const char* waitFor;  // trace text once the phase is stuck
        int funcType;
    } cases[] = {
        // The pattern scan drops to status 0 and never reports its table.
        {"stop-pattern", "[Scan]\r\nSteps=1:0-50:500,0:50:0\r\n", 4, "Status=0", 2},
        // The scanner stays busy recognising the ID.
        {"stop-id", "[ScanID]\r\nSteps=6:0-50:600000\r\n", 0, "Status=6", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CreationSession r(c.name, "", c.sections, c.makeType);
        LogWatch log;
        ASSERT_TRUE(r.Create());
        ASSERT_TRUE(ui::WaitUntil([&] { return Trace(r).find(c.waitFor) != std::string::npos; }));
        EXPECT_TRUE(ui::Enabled(r[IDC_CRE_QUIT]));
        EXPECT_FALSE(ui::Enabled(r[IDC_CRE_CREATE]));
        EXPECT_FALSE(ui::Enabled(r[IDC_CRE_FOLDER]));

        // No: the run goes on, the library still polled.
        Stop(r, L"No");
        size_t reads = Count(Trace(r), "PVLX_ScanSts");
        EXPECT_TRUE(ui::WaitUntil([&] { return Count(Trace(r), "PVLX_ScanSts") > reads + 1; }));
        EXPECT_TRUE(r.program->Running());
        EXPECT_FALSE(ui::Enabled(r[IDC_CRE_CREATE]));

        // Yes: the phase ends, the library is closed and the program ends without a table.
        Stop(r, L"Yes");
        EXPECT_EQ(r.WaitExit(), 0u);
        Calls calls = r.Calls();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back(), "PVLX_Close");
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "PVLX_Get"), 0);
        EXPECT_FALSE(Exists(r.TablePath()));
        EXPECT_EQ(r.DataPath(), L"");

        std::string quit = Tagged("CVRNCreatorDlg::OnButton3", "");
        EXPECT_TRUE(InOrder(log.NewText(),
                            {quit + "Push \"Quit\" Button", quit + "Stopping the run was cancelled => the run goes on",
                             quit + "Push \"Quit\" Button",
                             Tagged("FunctionEnd", "   +++++ FuncType(" + std::to_string(c.funcType) + ") End +++++"),
                             EndLine("NG [ Stopped by the engineer ( Quit ) ]"),
                             Tagged("ExitInstance", "**********  End  VRN Creator : Ret=0 **********")}));
    }
}

TEST(FieldTrust, TheSimulatorIsMarkedBeforeCreateAndAPlainLibraryIsNot) {
    // The simulator has a version resource, the plain library none.
    {
        CreationSession r("mark-simulator");
        LogWatch log;
        ASSERT_TRUE(r.ToCreationPage());
        EXPECT_EQ(ui::Text(r[IDC_CRE_LBL_STATUS]), L"Status  [SIMULATOR]");
        EXPECT_NE(log.NewText().find(Tagged("CVRNCreatorDlg::InitialDspSetup",
                                            "Loaded scanner library ( Path=" + A(r.s.Path(L"PVLX.dll")) + " " +
                                                LibraryDetails(kSimulatorVersion) + " ) : SIMULATOR PVLXSim 1.0 ( ")),
                  std::string::npos);
        EXPECT_EQ(r.Close(), 0u);
    }
    {
        CreationSession r("mark-plain");
        ASSERT_TRUE(::CopyFileW(testfiles::FromUnixPath(PLAIN_DLL).c_str(), r.s.Path(L"PVLX.dll").c_str(), FALSE));
        LogWatch log;
        ASSERT_TRUE(r.ToCreationPage());
        EXPECT_EQ(ui::Text(r[IDC_CRE_LBL_STATUS]), L"Status");
        EXPECT_NE(log.NewText().find(Tagged("CVRNCreatorDlg::InitialDspSetup",
                                            "Loaded scanner library ( Path=" + A(r.s.Path(L"PVLX.dll")) + " " +
                                                LibraryDetails("none") + " )\r\n")),
                  std::string::npos);
        EXPECT_EQ(r.Close(), 0u);
    }
}

// A PVLX.dll that is missing or cannot be loaded in the program's process ([LIBRARY_HOST]
// MODE=NEVER) is marked as soon as the page shows, the log says why in plain words, and
// Create still ends with error code 9006.
TEST(FieldTrust, AnUnusableLibraryIsMarkedBeforeCreateAndCreateStillGives9006) {
    const bool x64 = sizeof(void*) == 8;
    struct Case {
        const char* name;
        std::function<void(const std::wstring& dll)> place;
        std::string why;  // the end of the failure line
    } cases[] = {
        {"nolib-missing", [](const std::wstring& dll) { ASSERT_TRUE(::DeleteFileW(dll.c_str())); },
         "LastError=126 ) : PVLX.dll is missing @@@"},
        // The plain library built by the other architecture's compiler.
        {"nolib-bits",
         [](const std::wstring& dll) {
             ASSERT_TRUE(::CopyFileW(testfiles::FromUnixPath(OTHER_BITS_DLL).c_str(), dll.c_str(), FALSE));
         },
         x64 ? "LastError=193 ) : PVLX.dll is a 32-bit library ( Machine=x86 ), VRNCreator is a 64-bit program "
               "and needs the 64-bit PVLX.dll @@@"
             : "LastError=193 ) : PVLX.dll is a 64-bit library ( Machine=x64 ), VRNCreator is a 32-bit program "
               "and needs the 32-bit PVLX.dll @@@"},
        {"nolib-text", [](const std::wstring& dll) { WriteFile(dll, "not a library\r\n"); },
         " ) : PVLX.dll is not a Windows DLL @@@"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CreationSession r(c.name);
        // The library in the program's own process, as without a library host: a library of
        // the other bitness cannot be used there (with AUTO it would run in its host).
        r.s.WriteIni(r.s.Ini() + "\r\n[LIBRARY_HOST]\r\nMODE=NEVER\r\n");
        c.place(r.s.Path(L"PVLX.dll"));
        LogWatch log;
        ASSERT_TRUE(r.ToCreationPage());
        EXPECT_EQ(ui::Text(r[IDC_CRE_LBL_STATUS]), L"Status  [NO SCANNER LIBRARY]");
        const std::string failure = "@@@ ERROR : Failed to load PVLX.dll ( Path=" + A(r.s.Path(L"PVLX.dll"));
        std::string text = log.NewText();
        EXPECT_TRUE(InOrder(text, {Tagged("CVRNCreatorDlg::InitialDspSetup", failure), c.why})) << text;

        r.Create(r.s.Path(L"out"));
        ExpectEndMessage(r, L"<Error>", L"Failed to recognize ID.\nErrorcode: 9006");
        EXPECT_EQ(ui::Text(r[IDC_CRE_LBL_STATUS]), L"Status  [NO SCANNER LIBRARY]");
        text = log.NewText();
        EXPECT_TRUE(InOrder(text, {Tagged("FunctionStart", failure), c.why,
                                   EndLine("NG [ Failed to First FunctionStart ]")}))
            << text;
        EXPECT_EQ(r.Close(), 0u);
    }
}

namespace {

// Creates into `folder`, where a table is: the overwrite question is answered Yes, and the
// destination refusal follows.
void ExpectOverwriteRefused(CreationSession& r, const std::wstring& folder) {
    r.Create(folder);
    // The question is gone before the refusal is looked for: the click is posted, and a box
    // looked for at once would be the question again.
    Overwrite(r);
    if (::testing::Test::HasFatalFailure()) return;
    ui::Box refusal = WaitBox(r.Pid());
    ASSERT_TRUE(refusal.hwnd);
    EXPECT_EQ(refusal.text, L"Input the Destination Folder.");
    EXPECT_TRUE(refusal.Press(L"OK"));
    EXPECT_TRUE(r.WaitIdle());
}

}  // namespace

TEST(FieldTrust, CreateProvesTheDestinationBeforeAnythingIsScanned) {
    CreationSession r("probe");
    // The table's name fits a path; the backup's name that the table there would take does not.
    std::wstring base = r.s.Path(L"long");
    std::wstring tooLong = base + L"\\" + std::wstring(257 - base.size() - 2 - std::strlen(kTableName), L'd');
    ASSERT_EQ(tooLong.size() + 1 + std::strlen(kTableName), 257u);
    ::CreateDirectoryW(base.c_str(), nullptr);
    ::CreateDirectoryW(tooLong.c_str(), nullptr);
    WriteFile(tooLong + L"\\" + W(kTableName), "old table");
    // A folder nobody may write to (the system's, read-only for root too).
    const std::wstring readOnly = L"Z:\\sys";
    LogWatch log;
    ASSERT_TRUE(r.ToCreationPage());
    ExpectRefusal(r, readOnly, L"<Attention>", L"Input the Destination Folder.");
    EXPECT_EQ(ui::Focused(r.page), r[IDC_CRE_FOLDER]);
    // The table there is to be replaced: asked first, refused after the Yes.
    ExpectOverwriteRefused(r, tooLong);
    EXPECT_TRUE(ui::WaitUntil([&] { return ui::Focused(r.page) == r[IDC_CRE_FOLDER]; }));
    EXPECT_FALSE(Exists(r.s.Path(L"trace.txt")));
    EXPECT_EQ(ReadFile(tooLong + L"\\" + W(kTableName)), "old table");
    std::string tag = Tagged("CVRNCreatorDlg::OnButton2", "Could not create destination file ( FilePath=");
    const std::vector<std::string> lines = {
        tag + A(readOnly) + "\\" + kTableName + " LastError=5 ) => interupt correction value creation",
        tag + A(tooLong) + "\\" + kTableName + " LastError=206 ) => interupt correction value creation"};
    // The line follows the message once it is closed.
    std::string text;
    ui::WaitUntil([&] { return InOrder(text = log.NewText(), lines); });
    EXPECT_TRUE(InOrder(text, lines));
    EXPECT_EQ(text.find("Start Correction Value Creation"), std::string::npos);
    EXPECT_EQ(r.Close(), 0u);
}

// What the write would have to replace is proved replaceable at Create: a ".bak" or a
// table that cannot be replaced is refused before anything is scanned, and both stay.
TEST(FieldTrust, CreateRefusesATableOrBackupThatCannotBeReplaced) {
    enum What { ReadOnlyBackup, FolderBackup, FolderTable, LockedBackup };
    struct Case { const char* name; What what; } cases[] = {
        {"readonly-bak", ReadOnlyBackup}, {"folder-bak", FolderBackup}, {"folder-table", FolderTable},
        {"locked-bak", LockedBackup}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CreationSession r(std::string("replace-") + c.name);
        const std::wstring out = r.s.Path(L"out");
        ::CreateDirectoryW(out.c_str(), nullptr);
        const std::wstring table = r.TablePath(), backup = table + L".bak";
        HANDLE locked = INVALID_HANDLE_VALUE;
        if (c.what == FolderTable) {
            ::CreateDirectoryW(table.c_str(), nullptr);
        } else {
            WriteFile(table, "old table");
            if (c.what == FolderBackup) {
                ::CreateDirectoryW(backup.c_str(), nullptr);
            } else {
                WriteFile(backup, "older table");
                if (c.what == ReadOnlyBackup) ::SetFileAttributesW(backup.c_str(), FILE_ATTRIBUTE_READONLY);
                // Another program reads it and lets nobody delete or rename it meanwhile.
                if (c.what == LockedBackup)
                    locked = ::CreateFileW(backup.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
            }
        }
        LogWatch log;
        ASSERT_TRUE(r.ToCreationPage());
        ExpectOverwriteRefused(r, out);
        const std::string failed = A(c.what == FolderTable ? table : backup);
        ui::WaitUntil([&] { return log.NewText().find("Could not create destination file") != std::string::npos; });
        EXPECT_NE(log.NewText().find(Tagged("CVRNCreatorDlg::OnButton2", "Could not create destination file ( FilePath=" +
                                                                             failed + " LastError=")),
                  std::string::npos)
            << log.NewText();
        EXPECT_EQ(log.NewText().find("Start Correction Value Creation"), std::string::npos);
        EXPECT_EQ(r.Close(), 0u);
        // Nothing scanned: the library, loaded with the page, is only closed with it.
        EXPECT_EQ(r.Calls(), Calls{"PVLX_Close"});
        if (locked != INVALID_HANDLE_VALUE) ::CloseHandle(locked);
        if (c.what != FolderTable) {
            EXPECT_EQ(ReadFile(table), "old table");
        }
        if (c.what == ReadOnlyBackup || c.what == LockedBackup) {
            EXPECT_EQ(ReadFile(backup), "older table");
        }
        ::SetFileAttributesW(backup.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

// A Create that starts no run keeps nothing open: after each refusal that comes once
// the destination folder is held, another program can rename it (a stick can be ejected).
TEST(FieldTrust, EveryRefusalAfterTheFolderWasOpenedLetsItGo) {
    enum Before { Nothing, OldTable, TableFolder };
    struct Case {
        const char* name;
        int makeType;
        const char* sections;     // the simulator's
        Before before;            // what lies in the folder before Create
        const wchar_t* answer;    // to the overwrite question
        const wchar_t* refusal;   // the message that ends Create
    } cases[] = {
        {"maketype", 5, "", Nothing, nullptr, L"Unexpected error occurred."},
        {"overwrite-no", 4, "", OldTable, L"No", nullptr},
        {"table-unreplaceable", 4, "", TableFolder, L"Yes", L"Input the Destination Folder."},
        {"open-fails", 0, "[Results]\r\nOpen=7\r\n", Nothing, nullptr, L"Failed to recognize ID.\nErrorcode: 10007"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CreationSession r(std::string("let-go-") + c.name, "", c.sections, c.makeType);
        const std::wstring out = r.s.Path(L"out"), moved = r.s.Path(L"out-moved");
        if (c.before != Nothing) ::CreateDirectoryW(out.c_str(), nullptr);
        if (c.before == OldTable) WriteFile(r.TablePath(), "old table");
        if (c.before == TableFolder) ::CreateDirectoryW(r.TablePath().c_str(), nullptr);
        ASSERT_TRUE(r.ToCreationPage());
        r.Create(out);
        if (c.answer) {
            ui::Box question = WaitBox(r.Pid());
            ASSERT_TRUE(question.hwnd);
            ASSERT_EQ(question.text, L"Data already exists.\nWould you like to overwrite?");
            EXPECT_TRUE(question.Press(c.answer));
            EXPECT_TRUE(ui::WaitGone(question.hwnd));
        }
        if (c.refusal) {
            ui::Box box = WaitBox(r.Pid());
            ASSERT_TRUE(box.hwnd);
            EXPECT_EQ(box.text, c.refusal);
            EXPECT_TRUE(box.Press(L"OK"));
            EXPECT_TRUE(ui::WaitGone(box.hwnd));
        }
        EXPECT_TRUE(r.WaitIdle());
        EXPECT_TRUE(ui::WaitUntil([&] { return ::MoveFileW(out.c_str(), moved.c_str()) != FALSE; }))
            << ::GetLastError();
        EXPECT_EQ(r.Close(), 0u);
    }
}

TEST(FieldTrust, AnUnrelatedTmpFileBesideTheTableIsLeftAlone) {
    CreationSession r("probe-tmp", "", "", 4);
    ::CreateDirectoryW(r.s.Path(L"out").c_str(), nullptr);
    std::wstring tmp = r.TablePath() + L".tmp";
    WriteFile(tmp, "someone else's file");
    ASSERT_TRUE(r.Create());
    ExpectEndMessage(r, L"<Attention>", L"Correction values were created successfully.");
    EXPECT_EQ(ReadFile(tmp), "someone else's file");
    EXPECT_EQ(ReadFile(r.TablePath()).size(), 16384u);
    EXPECT_EQ(r.Close(), 1u);
}

TEST(FieldTrust, AnOverwriteQuestionEndedWithoutAnAnswerChangesNothing) {
    CreationSession r("overwrite-unanswered", "", "", 4);
    ::CreateDirectoryW(r.s.Path(L"out").c_str(), nullptr);
    WriteFile(r.TablePath(), "older table");
    LogWatch log;
    ASSERT_TRUE(r.Create());
    ui::Box question = WaitBox(r.Pid());
    ASSERT_TRUE(question.hwnd);
    ASSERT_EQ(question.text, L"Data already exists.\nWould you like to overwrite?");
    // The program is closed from outside while the question is open.
    EXPECT_EQ(r.Close(), 0u);
    // Closing the page closes the library; nothing was opened or scanned.
    EXPECT_EQ(r.Calls(), Calls{"PVLX_Close"});
    EXPECT_EQ(ReadFile(r.TablePath()), "older table");
    EXPECT_FALSE(Exists(r.TablePath() + L".bak"));
    std::string text = log.NewText();
    EXPECT_NE(text.find("Selected file has already exist and Cancel overwrite( FilePath=" + A(r.TablePath())),
              std::string::npos);
    EXPECT_EQ(text.find("Start Correction Value Creation"), std::string::npos);
}

TEST(FieldTrust, AWrittenTableIsRecordedBeforeItsMessage) {
    for (bool kill : {true, false}) {
        SCOPED_TRACE(kill ? "killed" : "closed");
        CreationSession r("recorded", "", "", 4);
        ASSERT_TRUE(r.Create());
        ui::Box box = WaitBox(r.Pid(), 60000);
        ASSERT_TRUE(box.hwnd);
        EXPECT_EQ(box.text, L"Correction values were created successfully.");
        if (kill) {
            r.program->Kill();
        } else {
            EXPECT_EQ(r.Close(), 1u);
        }
        EXPECT_EQ(r.DataPath(), r.TablePath());
    }
}

TEST(FieldTrust, ThePauseKeepsThePagePaintedAndHoldsAClickUntilItsEnd) {
    CreationSession r("pause", "", "", 0);
    ASSERT_TRUE(r.ToCreationPage(kCreationArgs, {L"VRN_PHASE_PAUSE_MS=4000"}));
    r.Create(r.s.Path(L"out"));
    // The pause begins once the ID phase has closed the library.
    ASSERT_TRUE(ui::WaitUntil([&] {
        std::string t = Trace(r);
        size_t id = t.find("PVLX_GetID");
        return id != std::string::npos && t.find("PVLX_Close", id) != std::string::npos;
    }));
    auto paused = [&] { return Trace(r).find("PVLX_ScanScale") == std::string::npos; };

    // A paint request is served during the pause.
    ::InvalidateRect(r.page, nullptr, TRUE);
    EXPECT_TRUE(ui::WaitUntil([&] { return !::GetUpdateRect(r.page, nullptr, FALSE); }, 2000));
    EXPECT_TRUE(paused());

    // A click waits for the pause's end: its question comes up in the next phase.
    ui::Click(r[IDC_CRE_QUIT]);
    // No state to wait for: the question must not come during the pause, and an absence
    // is seen only over a span of it.
    ::Sleep(500);
    EXPECT_FALSE(WaitBox(r.Pid(), 0).hwnd);
    EXPECT_TRUE(paused());
    ASSERT_TRUE(WaitBox(r.Pid(), 20000).hwnd);
    EXPECT_FALSE(paused());
    AnswerQuestion(r, L"<Attention>", kStopQuestion, {L"Yes", L"No"}, L"No");

    ui::Box box = WaitBox(r.Pid(), 60000);
    ASSERT_TRUE(box.hwnd);
    EXPECT_EQ(box.text, L"Correction values were created successfully.");
    EXPECT_TRUE(box.Press(L"OK"));
    EXPECT_TRUE(r.WaitIdle());
    EXPECT_EQ(r.Close(), 1u);
}

namespace {

// Sends `msg` to the main frame as another program or the system would: the call
// returns when the program has handled it. False when it was not handled in time.
bool SendToFrame(const CreationSession& r, UINT msg, WPARAM wp, LPARAM lp, DWORD_PTR* result = nullptr) {
    DWORD_PTR ignored = 0;
    return ::SendMessageTimeoutW(r.frame, msg, wp, lp, SMTO_NORMAL, ui::Scaled(20000), result ? result : &ignored) != 0;
}

}  // namespace

// Sent (Task Manager's "End task") or posted (taskkill without /F, a script's close), a
// close in the pause ends the run there: the next phase never opens the library.
TEST(FieldTrust, ClosingDuringThePauseEndsTheRunAndTheProgram) {
    struct Case {
        const char* name;
        int makeType;
        Calls phase;           // the phase before the pause: all the library ever sees
        int funcType;
        const char* nextStart;  // start line of the phase that must not come
        bool posted;
        UINT msg;
        WPARAM wp;
        const char* result;  // the run's end
    } cases[] = {
        {"close-after-id", 0, kIdPhase, 0, "Scaning Linear Scale Start", false, WM_CLOSE, 0, "NG [ Closed during the run ]"},
        {"close-after-scale", 1, kScalePhase, 1, "Creating Correction Value Start", false, WM_CLOSE, 0,
         "NG [ Closed during the run ]"},
        {"posted-close-after-id", 0, kIdPhase, 0, "Scaning Linear Scale Start", true, WM_CLOSE, 0,
         "NG [ Closed during the run ]"},
        {"posted-session-end-after-scale", 1, kScalePhase, 1, "Creating Correction Value Start", true, WM_ENDSESSION,
         TRUE, "NG [ The system ends the session ( Shutdown ) ]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CreationSession r(c.name, "", "", c.makeType);
        LogWatch log;
        // A pause far longer than the test waits: the close must not wait for its end.
        ASSERT_TRUE(r.ToCreationPage(kCreationArgs, {L"VRN_PHASE_PAUSE_MS=60000"}));
        r.Create(r.s.Path(L"out"));
        ASSERT_TRUE(ui::WaitUntil([&] { return r.Calls() == c.phase; }));
        if (c.posted) {
            EXPECT_TRUE(::PostMessageW(r.frame, c.msg, c.wp, 0));
        } else {
            // Sent: the pause serves it as any wait does.
            EXPECT_TRUE(SendToFrame(r, c.msg, c.wp, 0));
        }
        // Past the pause's end, should the close wait for it, so that the next phase shows.
        DWORD code = 77;
        EXPECT_TRUE(r.program->WaitExit(&code, 90000));
        EXPECT_EQ(code, 0u);
        // The library was closed once, by the phase, and nothing reached it after.
        EXPECT_EQ(r.Calls(), c.phase);
        EXPECT_FALSE(Exists(r.TablePath()));
        EXPECT_EQ(r.DataPath(), L"");
        std::string text = log.NewText();
        EXPECT_TRUE(InOrder(text, {Tagged("FunctionEnd", "   +++++ FuncType(" + std::to_string(c.funcType) + ") End +++++"),
                                   EndLine(c.result),
                                   Tagged("ExitInstance", "**********  End  VRN Creator : Ret=0 **********")}));
        EXPECT_EQ(Count(text, "Correction Value Creation ( Result="), 1u);
        EXPECT_EQ(text.find(c.nextStart), std::string::npos);
    }
}

TEST(FieldTrust, TheEndOfTheSessionEndsARunningScanBeforeItGoes) {
    struct Case {
        const char* name;
        LPARAM flags;
        const char* what;
    } cases[] = {{"session-shutdown", 0, "Shutdown"}, {"session-logoff", static_cast<LPARAM>(ENDSESSION_LOGOFF), "Log-off"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CreationSession r(c.name, "", "[Scan]\r\nSteps=1:0-50:600000\r\n", 4);
        LogWatch log;
        ASSERT_TRUE(r.Create());
        ASSERT_TRUE(ui::WaitUntil([&] { return Trace(r).find("Status=1") != std::string::npos; }));

        // The query is answered yes, and neither it nor an end that was called off stops the scan.
        DWORD_PTR answer = 0;
        ASSERT_TRUE(SendToFrame(r, WM_QUERYENDSESSION, 0, c.flags, &answer));
        EXPECT_EQ(answer, static_cast<DWORD_PTR>(TRUE));
        ASSERT_TRUE(SendToFrame(r, WM_ENDSESSION, FALSE, c.flags));
        size_t reads = Count(Trace(r), "PVLX_ScanSts");
        EXPECT_TRUE(ui::WaitUntil([&] { return Count(Trace(r), "PVLX_ScanSts") > reads + 1; }));
        EXPECT_TRUE(r.program->Running());

        // The session ends: the library is closed before the message has been answered.
        ASSERT_TRUE(SendToFrame(r, WM_ENDSESSION, TRUE, c.flags));
        const Calls scanClosed = {"PVLX_Open", "PVLX_ParamSet", "PVLX_Scan", "PVLX_ScanSts", "PVLX_Close"};
        EXPECT_EQ(r.Calls(), scanClosed);
        EXPECT_EQ(r.WaitExit(), 0u);
        EXPECT_EQ(r.Calls(), scanClosed);
        EXPECT_FALSE(Exists(r.TablePath()));
        EXPECT_EQ(r.DataPath(), L"");
        std::string text = log.NewText();
        EXPECT_TRUE(InOrder(text, {Tagged("FunctionEnd", "   +++++ FuncType(2) End +++++"),
                                   EndLine(std::string("NG [ The system ends the session ( ") + c.what + " ) ]")}));
        EXPECT_EQ(Count(text, "Correction Value Creation ( Result="), 1u);
    }
}
