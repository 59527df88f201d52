// The scanner library's contract held safely, and a machine type name that cannot name
// a file, through the real program: a chart ID longer than its 24 characters, a 32-bit
// style library with only decorated export names, the tester's pause setting, and the
// refusal at Create.
#include <gtest/gtest.h>

#include <string>

#include "creation_support.h"
#include "support/Files.h"

using namespace e2e;

TEST(CreationLimits, ALibraryWritingAChartIdFarBeyond24BytesStillCompletesTheRun) {
    // 9 characters of serial number and print mode, then 190 more and the zero.
    CreationSession r("lim-longid", "WholeID=1\r\nChartID=123456781" + std::string(190, 'X') + "\r\n", "", 0, "0");
    LogWatch log;
    ASSERT_TRUE(r.Create());
    ExpectEndMessage(r, L"<Attention>", L"Correction values were created successfully.");
    EXPECT_EQ(r.Calls(), Join({kIdPhase, kScalePhase, kPatternPhase}));
    EXPECT_TRUE(Exists(r.TablePath()));
    EXPECT_EQ(r.Close(), 1u);
    EXPECT_TRUE(InOrder(log.NewText(), {EndLine("OK : Create Data")}));
}

TEST(CreationLimits, ALibraryWithOnlyDecoratedNamesIsFoundAndCompletesTheRun) {
    CreationSession r("lim-decorated", "", "", 0, "0");
    ASSERT_TRUE(::CopyFileW(testfiles::FromUnixPath(DECORATED_DLL).c_str(), r.s.Path(L"PVLX.dll").c_str(), FALSE));
    LogWatch log;
    ASSERT_TRUE(r.Create());
    ExpectEndMessage(r, L"<Attention>", L"Correction values were created successfully.");
    EXPECT_EQ(r.Calls(), Join({kIdPhase, kScalePhase, kPatternPhase}));
    EXPECT_EQ(r.Close(), 1u);
    std::string text = log.NewText();
    // No identity export: it is named as a vendor's library is.
    EXPECT_TRUE(InOrder(text, {Tagged("CVRNCreatorDlg::InitialDspSetup",
                                      "Loaded scanner library ( Path=" + A(r.s.Path(L"PVLX.dll")) + " " +
                                          LibraryDetails(kSimulatorVersion) + " )\r\n"),
                               EndLine("OK : Create Data")}));
}

TEST(CreationLimits, ThePauseSettingIsHonouredOnlyWithinItsRangeAndTheLogSaysSo) {
    // MakeType 1: one pause, between the linear scale and the pattern scan.
    struct Case { const wchar_t* value; std::string line; } cases[] = {
        {L"-1", Tagged("CVRNCreatorDlg::Pause",
                       "@@@ ERROR : VRN_PHASE_PAUSE_MS=-1 is not 0 to 60000 ms, the pause stays 5000 ms @@@")},
        {L"10", Tagged("CVRNCreatorDlg::Pause", "Pause between phases is 10 ms ( VRN_PHASE_PAUSE_MS=10 )")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(A(c.value));
        CreationSession r("lim-pause", "", "", 1, "0");
        LogWatch log;
        ASSERT_TRUE(r.ToCreationPage(kCreationArgs, {std::wstring(L"VRN_PHASE_PAUSE_MS=") + c.value}));
        r.Create(r.s.Path(L"out"));
        ExpectEndMessage(r, L"<Attention>", L"Correction values were created successfully.");
        EXPECT_EQ(r.Close(), 1u);
        EXPECT_TRUE(InOrder(log.NewText(), {Tagged("FunctionEnd", "   +++++ FuncType(1) End +++++"), c.line,
                                            Tagged("FunctionStart", "   +++++ Creating Correction Value Start +++++")}));
    }
}

TEST(CreationLimits, AMachineTypeNameThatCannotNameAFileIsRefusedAtCreate) {
    struct Case { const wchar_t* type; std::string logged; } cases[] = {
        {L"..\\..\\EVIL", "..\\..\\EVIL"},
        {L"C:X", "C:X"},
        {L"A|B", "A|B"},
        {L"A\r\nB", "A\\x0D\\x0AB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(A(c.type));
        CreationSession r("lim-type");
        LogWatch log;
        std::wstring args = std::wstring(L"/SN=12345678 /LANG=ENGLISH /M=0 /LV=0 \"/TYPE=") + c.type + L"\" /PRT=0";
        ASSERT_TRUE(r.ToCreationPage(args));
        r.Create(r.s.Path(L"out"));
        ui::Box box = WaitBox(r.Pid());
        ASSERT_TRUE(box.hwnd);
        EXPECT_EQ(box.caption, L"<Attention>");
        EXPECT_EQ(box.text, L"This machine type name cannot be used for a file name.\nConfirm the machine type name.");
        EXPECT_TRUE(box.Press(L"OK"));
        EXPECT_TRUE(r.WaitIdle());
        EXPECT_EQ(r.Close(), 0u);
        // Nothing scanned, nothing made (closing the page closes the library it loaded).
        EXPECT_EQ(r.Calls(), Calls{"PVLX_Close"});
        EXPECT_FALSE(Exists(r.s.Path(L"out")));
        std::string text = log.NewText();
        EXPECT_TRUE(InOrder(text, {Tagged("Initial Values", "SerialNo=12345678 Lang=ENGLISH Mode=0 Level=0 Target=" +
                                                                c.logged + "\r\n"),
                                   Tagged("CVRNCreatorDlg::OnButton2",
                                          "Machine type name can't be used for a file name ( MachineType=" + c.logged +
                                              " ) => interupt correction value creation")}));
        EXPECT_EQ(text.find("Start Correction Value Creation"), std::string::npos);
    }
}
