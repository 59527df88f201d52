// Start-up and shutdown of the real program: which path a command line takes, the
// single-instance lock and the name other programs look for, the clean-up batch file,
// the log's banners and the exit code.
#include <gtest/gtest.h>

#include "Staging.h"

using e2e::LogWatch;
using e2e::CloseFrame;
using e2e::StagedProgram;

namespace {

const wchar_t kEntryTitle[] = L"Input Machine Type Name";
const wchar_t kFrameTitle[] = L"Correction Value Creation";
// Shared by the tests that need the main frame; dropping options can change the path taken, as
// `/SN=1234` alone ends without a window.
const wchar_t kDirect[] = L"/SN=1234 /LANG=ENGLISH /M=0 /LV=0 /TYPE=ABC /PRT=0";

}  // namespace

TEST(Startup, WithoutUsableArgumentsTheEntryDialogAsksForTheMachineType) {
    // No arguments; an unrecognised key; TYPE with an unrecognised key.
    for (const wchar_t* args : {L"", L"/SN=5 /XYZ=1", L"/TYPE=ABC /sn=1"}) {
        StagedProgram s("entry");
        ui::Program p = s.Start(args);
        HWND dlg = ui::WaitWindow(p.Pid(), kEntryTitle, L"#32770");
        ASSERT_TRUE(dlg) << "no entry dialog for: " << std::string(args, args + wcslen(args));
        ui::Click(ui::Item(dlg, 1008));  // Quit
        // 77 is a value the program is not expected to return, so the check for 0 cannot pass on a
        // leftover initial value.
        DWORD code = 77;
        ASSERT_TRUE(p.WaitExit(&code));
        EXPECT_EQ(code, 0u);
        EXPECT_TRUE(s.BatchRan());
    }
}

TEST(Startup, SerialNumberAloneEndsAtOnceWithoutWindowOrLog) {
    // The second command line has no serial number at all: a type with mode -1 must end just as
    // quietly.
    for (const wchar_t* args : {L"/SN=1234", L"/TYPE=ABC /M=-1"}) {
        StagedProgram s("silent");
        LogWatch log;
        ui::Program p = s.Start(args);
        DWORD code = 77;
        ASSERT_TRUE(p.WaitExit(&code));
        EXPECT_EQ(code, 0u);
        EXPECT_TRUE(s.BatchRan());
        EXPECT_EQ(log.NewText(), "");
    }
}

TEST(Startup, CompleteOptionsGoStraightToTheMainFrameAndLogTheRun) {
    StagedProgram s("direct");
    LogWatch log;
    ui::Program p = s.Start(kDirect);
    HWND frame = e2e::WaitFrame(p.Pid(), kFrameTitle);
    ASSERT_TRUE(frame);
    EXPECT_FALSE(ui::WaitWindow(p.Pid(), kEntryTitle, nullptr, 200));
    // The log is read only after the program has ended, because the ExitInstance line is written
    // on the way out.
    EXPECT_EQ(CloseFrame(p, frame), 0u);
    EXPECT_TRUE(s.BatchRan());

    std::string text = log.NewText();
    size_t start = text.find("[InitInstance                  ] ********** Start VRN Creator [Version : 10.001.00] **********");
    // The serial number is logged padded to eight digits, so `/SN=1234` appears as 00001234;
    // `/TYPE=ABC` appears as Target.
    size_t values = text.find("[Initial Values                ] SerialNo=00001234 Lang=ENGLISH Mode=0 Level=0 Target=ABC");
    size_t end = text.find("[ExitInstance                  ] **********  End  VRN Creator : Ret=0 **********");
    // These checks must stay beside the order checks: `npos` is the largest `size_t`, so a missing
    // later line would still satisfy `EXPECT_LT`.
    EXPECT_NE(start, std::string::npos) << text;
    EXPECT_NE(values, std::string::npos) << text;
    EXPECT_NE(end, std::string::npos) << text;
    EXPECT_LT(start, values);
    EXPECT_LT(values, end);
    // Every line carries the 24-character time stamp.
    EXPECT_EQ(text.substr(4, 1) + text.substr(7, 1) + text.substr(19, 1), "//'");
}

TEST(Startup, SecondInstanceIsRefusedAndTheFirstKeepsRunning) {
    // Two separately staged copies show that the lock covers the whole program, not one folder.
    StagedProgram first("first");
    StagedProgram second("second");
    ui::Program p1 = first.Start(kDirect);
    HWND frame = e2e::WaitFrame(p1.Pid(), kFrameTitle);
    ASSERT_TRUE(frame);
    // Other programs (a site's script, the maker's tools) find it running by the plain name.
    HANDLE seen = ::OpenMutexA(SYNCHRONIZE, FALSE, "TW482_VRNCREATOR_MTX");
    // `OpenMutexA` opens only an existing mutex, so a handle here proves that the name is already
    // taken.
    EXPECT_TRUE(seen) << ::GetLastError();
    // A named mutex lives while any handle to it is open, so keeping this one would hold the name
    // beyond the first program's end.
    if (seen) ::CloseHandle(seen);

    // Created after the first program's frame is up, so that its start-up lines do not count as
    // output of the second.
    LogWatch log;
    ui::Program p2 = second.Start(kDirect);
    ui::Box box = ui::WaitBox(p2.Pid());
    ASSERT_TRUE(box.hwnd);
    EXPECT_EQ(box.text,
              L"Correction value creation software is already running.\nConfirm the serial number of the "
              L"software.\nReboot the software if the serial number is different.");
    EXPECT_TRUE(box.Press(L"OK"));
    DWORD code = 77;
    ASSERT_TRUE(p2.WaitExit(&code));
    EXPECT_EQ(code, 0u);
    // Even a refused start runs the clean-up batch file.
    EXPECT_TRUE(second.BatchRan());
    EXPECT_EQ(log.NewText(), "");  // the refused start writes no line

    EXPECT_TRUE(p1.Running());
    EXPECT_TRUE(IsWindowVisible(frame));
    EXPECT_EQ(CloseFrame(p1, frame), 0u);
}

TEST(Startup, AMissingBatchFileIsOnlyLogged) {
    StagedProgram s("nobatch");
    // Must come before the start. The run still ends with 0, and LastError=2 is the Windows code
    // for a file not found.
    DeleteFileW(s.Path(L"del_debug2.bat").c_str());
    LogWatch log;
    ui::Program p = s.Start(kDirect);
    HWND frame = e2e::WaitFrame(p.Pid(), kFrameTitle);
    ASSERT_TRUE(frame);
    EXPECT_EQ(CloseFrame(p, frame), 0u);
    std::string text = log.NewText();
    // The searched text stops at `Path=` because what follows depends on where the program was
    // staged.
    EXPECT_NE(text.find("[ExitInstance                  ] Could not launch \"del_debug2.bat\" : LastError=2 Path="),
              std::string::npos)
        << text;
}
