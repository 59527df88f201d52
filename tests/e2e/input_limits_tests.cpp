// Odd values from outside on the way to the creation page: serial numbers out of range
// on the command line and in the field, a machine type name that could not name a file,
// and a configuration list whose NUM is huge.
#include <gtest/gtest.h>

#include "settings_support.h"

using namespace settings_e2e;

namespace {

const wchar_t kUnsupported[] = L"This machine type name is not supported.";

}  // namespace

// Eight digits are the ceiling: 99999999 is taken, while 100000000 and anything below zero start
// the page as if /SN had been left out. The log then shows the serial number as 00000000.
TEST(InputLimits, ACommandLineSerialNumberOutsideItsRangeCountsAsNotGiven) {
    struct Case { const wchar_t* sn; const wchar_t* field; const char* logged; } cases[] = {
        {L"-5", L"", "00000000"},
        {L"100000000", L"", "00000000"},
        {L"99999999999", L"", "00000000"},
        {L"99999999", L"99999999", "99999999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(A(c.sn));
        Stage s("lim-sn");
        LogWatch log;
        Session r = Direct(s, std::wstring(L"/SN=") + c.sn + L" /LANG=ENGLISH /M=0 /LV=0 /TYPE=ABC /PRT=0");
        ASSERT_TRUE(r.page);
        EXPECT_EQ(ui::Text(r[IDC_SEL_SERIALNO]), c.field);
        // The expected text also decides the expected state: an accepted number locks the field,
        // and an empty one must leave it open so that a number can still be typed.
        EXPECT_EQ(ui::Enabled(r[IDC_SEL_SERIALNO]), *c.field == L'\0');
        EXPECT_NE(log.NewText().find(Tag("Initial Values") + "SerialNo=" + c.logged + " Lang=ENGLISH"),
                  std::string::npos)
            << log.NewText();
        EXPECT_EQ(r.Close(), 0u);
    }
}

// All five bad texts go through one session, so each refusal has to leave the page usable for the
// next. The closing "1" shows that a valid number still gets through afterwards.
TEST(InputLimits, APastedSerialNumberOutsideItsRangeIsRefusedLikeZero) {
    Stage s("lim-paste");
    s.MakeFolder(L"Settings\\T1\\SCN-B\\W-A4");
    LogWatch log;
    Session r = Direct(s, L"/LANG=ENGLISH /M=0 /LV=0 /TYPE=ABC /PRT=0");
    ASSERT_TRUE(r.page);
    // Pasting passes by the field's digits-only and length rules.
    for (const wchar_t* text : {L"-5", L"-0000005", L"100000000", L"99999999999", L"12ab"}) {
        SCOPED_TRACE(A(text));
        ::SendMessageW(r[IDC_SEL_SERIALNO], WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
        ExpectRefusal(r, kMsgSerialNo);
        // Waits instead of checking once, because the focus may come back to the field only after
        // the message has closed.
        EXPECT_TRUE(ui::WaitUntil([&] { return ui::Focused(r.page) == r[IDC_SEL_SERIALNO]; }));
    }
    std::string text = log.NewText();
    size_t count = 0;
    // Each search starts one character past the last hit, so no line is counted twice. Five
    // refused texts must give exactly five lines.
    for (size_t at = 0; (at = text.find(kOk + "SerialNo was not input => interupt display change", at)) !=
                        std::string::npos;
         ++at)
        ++count;
    EXPECT_EQ(count, 5u) << text;
    ::SendMessageW(r[IDC_SEL_SERIALNO], WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"1"));
    ExpectNext(r);
    EXPECT_TRUE(WaitLog(log, Tag("Settings") + "SerialNo=00000001 ")) << log.NewText();
    EXPECT_EQ(r.Close(), 0u);
}

// Each name stands in SUPPORT_PRT itself, so the refusal cannot come from the name being absent
// from the list; the separators, the colon or the parent steps in it must cause it.
TEST(InputLimits, AListedNameThatCannotNameAFileIsNotSupportedOnTheEntryPath) {
    for (const char* name : {"A/B", "C:X", "..\\..\\X"}) {
        SCOPED_TRACE(name);
        Stage s("lim-entry", {{"SUPPORT_PRT", std::string("NUM=2\r\n00=") + name + ",0\r\n01=ABC,0\r\n"}});
        LogWatch log;
        ui::Program p = s.Start(L"");
        HWND entry = nullptr;
        // The entry window is recognised by its name field, not by its title.
        ASSERT_TRUE(ui::WaitUntil([&] {
            for (HWND h : ui::TopWindows(p.Pid()))
                if (ui::Item(h, IDC_INP_NAME)) entry = h;
            return entry != nullptr;
        }));
        ui::Type(ui::Item(entry, IDC_INP_NAME), std::wstring(name, name + strlen(name)));
        ui::Click(ui::Item(entry, IDC_INP_NEXT));
        ExpectMessageThenEnd(p, kUnsupported);
        EXPECT_EQ(log.NewText(), "");  // refused before the log starts, as any unsupported name
    }
}

// NUM=2147483647 is the largest signed 32-bit value, and NUM=101 is just one past the bound.
TEST(InputLimits, AHugeListCountReadsAtMostAHundredEntriesAndLogsItOnce) {
    Stage s("lim-num", {{"SCANNER", "NUM=2147483647\r\n00=SCN-B\r\n01=SCN-A\r\n02=SCN-C\r\n"},
                        {"WIDTH", "NUM=101\r\n00=W-A4\r\n"}});
    s.MakeFolder(L"Settings\\T1\\SCN-B\\W-A4");
    LogWatch log;
    Session r = Direct(s, kStandard);
    ASSERT_TRUE(r.page) << "start-up did not come through the huge list";
    // The items keep the order of the list, not the alphabet's, and missing keys add no blank
    // items.
    EXPECT_EQ(ui::ComboItems(r[IDC_SEL_SCANNER]), (std::vector<std::wstring>{L"SCN-B", L"SCN-A", L"SCN-C"}));
    EXPECT_EQ(ui::ComboItems(r[IDC_SEL_WIDTH]), (std::vector<std::wstring>{L"W-A4"}));
    std::string text = log.NewText();
    const std::string scanner =
        kSetup + "@@@ ERROR : Too many entries in [SCANNER], only the first 100 are read ( NUM=2147483647 ) @@@";
    const std::string width = kSetup + "@@@ ERROR : Too many entries in [WIDTH], only the first 100 are read ( NUM=101 ) @@@";
    // Must stop the test on failure: with npos, the +1 in the next search would wrap to 0, and
    // that check would pass without any message present.
    ASSERT_NE(text.find(scanner), std::string::npos) << text;
    EXPECT_EQ(text.find(scanner, text.find(scanner) + 1), std::string::npos);
    EXPECT_NE(text.find(width), std::string::npos) << text;
    // Missing keys are still reported, up to the bound only.
    EXPECT_NE(text.find(kSetup + "@@@ ERROR : Can't get scanner type data ( Key=99 ) @@@"), std::string::npos);
    // Keys count from 0, so a hundred entries end at Key=99 and Key=100 must never be tried.
    EXPECT_EQ(text.find(kSetup + "@@@ ERROR : Can't get scanner type data ( Key=100 ) @@@"), std::string::npos);
    EXPECT_EQ(r.Close(), 0u);
}
