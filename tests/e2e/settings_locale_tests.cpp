// The settings page under a Japanese user locale: the language the page offers and the
// engineer's choice of English.
#include "settings_support.h"

using namespace settings_e2e;

TEST(SettingsPageJapaneseLocale, InteractiveStartOffersJapaneseAndEnglishCanBeChosen) {
    // The folder matches the first entry of each list, which stays selected, so Next finds it and
    // passes. It holds no file, so nothing is copied.
    Stage s("sel-locale");
    s.MakeFolder(L"Settings\\T1\\SCN-B\\W-A4");
    LogWatch log;
    Session r = Interactive(s);
    ASSERT_TRUE(r.page);
    EXPECT_TRUE(ui::Visible(r[IDC_SEL_LANG]));
    EXPECT_EQ(ui::ComboSelection(r[IDC_SEL_LANG]), 1);
    EXPECT_EQ(ui::Text(r[IDC_SEL_LBL_SERIALNO]), L"シリアルナンバー");
    EXPECT_EQ(ui::Text(r[IDC_SEL_LBL_LANG]), L"使用言語");
    EXPECT_EQ(ui::Text(r[IDC_SEL_NEXT]), L"次へ");

    ui::Type(r[IDC_SEL_SERIALNO], L"5");
    ASSERT_TRUE(ui::Choose(r[IDC_SEL_LANG], L"ENGLISH"));
    ExpectNext(r);
    // The typed 5 is logged padded to 8 digits, and the language is the one chosen, not the
    // locale's.
    EXPECT_TRUE(WaitLog(log, Tag("Settings") + "SerialNo=00000005 Scanner=SCN-B ChartWidth=W-A4 Lang=ENGLISH"))
        << log.NewText();
    EXPECT_EQ(ui::Text(r.frame), L"Correction Value Creation: Creation [ M5593 ] ");
    EXPECT_EQ(r.Close(), 0u);
}

TEST(SettingsPageJapaneseLocale, DirectStartFollowsTheCommandLineOrElseTheLocale) {
    const LanguageCase cases[] = {
        {L"/LANG=ENGLISH", "ENGLISH", L"Next", false},
        {L"/LANG=GERMAN", "ENGLISH", L"Next", false},
        {L"/LANG=", "JAPANESE", L"次へ", true},
    };
    // An empty /LANG= counts as no language and falls back to the locale, while GERMAN turns into
    // English even under a Japanese locale.
    for (const auto& c : cases) ExpectDirectStartLanguage(c, 1);
}
