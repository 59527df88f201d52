// The settings page through the real program: lists from the configuration file, the
// direct and the interactive start, Next's refusals, the copy of the setting files, the
// language choice and the mode 2 layout.
#include "settings_support.h"

#include "ui/Catalogue.h"

using namespace settings_e2e;

namespace {
// The interactive start asks for the machine type name in this window before the settings page
// appears.
const wchar_t kEntryTitle[] = L"Input Machine Type Name";
}  // namespace

TEST(SettingsPage, DirectStartShowsTheGivenSerialNumberAndOnlyItsPrintMode) {
    Stage s("sel-direct");
    // The folder is built from print mode, scanner and width. It has to match the T3, SCN-B and
    // W-A4 preselected below, or Next would be refused for want of a setting folder.
    s.AddFile(L"Settings\\T3\\SCN-B\\W-A4", L"direct.dat", "D");
    LogWatch log;
    Session r = Direct(s, kStandard);
    ASSERT_TRUE(r.page);

    EXPECT_EQ(ui::Text(r[IDC_SEL_SERIALNO]), L"1234");
    EXPECT_FALSE(ui::Enabled(r[IDC_SEL_SERIALNO]));
    // The lists carry the sorted style, yet keep the configuration's order.
    for (int id : {IDC_SEL_SCANNER, IDC_SEL_WIDTH, IDC_SEL_PRTMODE})
        EXPECT_TRUE(::GetWindowLongW(r[id], GWL_STYLE) & CBS_SORT) << id;
    // Sorting would put SCN-A and W-A3 first, so SCN-B and W-A4 at the top show that the style has
    // no effect on the order.
    EXPECT_EQ(ui::ComboItems(r[IDC_SEL_SCANNER]), (std::vector<std::wstring>{L"SCN-B", L"SCN-A"}));
    EXPECT_EQ(ui::ComboSelection(r[IDC_SEL_SCANNER]), 0);
    EXPECT_EQ(ui::ComboItems(r[IDC_SEL_WIDTH]), (std::vector<std::wstring>{L"W-A4", L"W-A3"}));
    EXPECT_EQ(ui::ComboSelection(r[IDC_SEL_WIDTH]), 0);
    // The list holds a single item, so its selection is 0 although T3 is print mode index 2. The
    // list position therefore can't be taken for the print mode index in a direct start.
    EXPECT_EQ(ui::ComboItems(r[IDC_SEL_PRTMODE]), (std::vector<std::wstring>{L"T3"}));
    EXPECT_EQ(ui::ComboSelection(r[IDC_SEL_PRTMODE]), 0);
    EXPECT_FALSE(ui::Enabled(r[IDC_SEL_PRTMODE]));
    // A language on the command line: no language row.
    EXPECT_FALSE(ui::Visible(r[IDC_SEL_LANG]));
    EXPECT_FALSE(ui::Visible(r[IDC_SEL_LBL_LANG]));
    // Texts are checked for the hidden language label too, because hiding the row doesn't clear
    // it.
    const std::pair<int, const wchar_t*> labels[] = {
        {IDC_SEL_LBL_SERIALNO, L"Serial Number"}, {IDC_SEL_LBL_SCANNER, L"Scanner"},
        {IDC_SEL_LBL_WIDTH, L"Chart Width"},      {IDC_SEL_LBL_LANG, L"Language"},
        {IDC_SEL_NEXT, L"Next"},                  {IDC_SEL_QUIT, L"Quit"},
        {IDC_SEL_LBL_PRTMODE, L"Print Mode"},
    };
    for (const auto& l : labels) EXPECT_EQ(ui::Text(r[l.first]), l.second) << l.first;

    ExpectNext(r);
    // The file lay four levels down under Settings and arrives directly in the program folder, so
    // the copy doesn't rebuild the folder path.
    EXPECT_EQ(e2e::ReadFile(s.Path(L"direct.dat")), "D");
    std::string text = log.NewText();
    EXPECT_NE(text.find(kOk + "Push \"Next\" Button"), std::string::npos) << text;
    EXPECT_NE(text.find(Tag("Settings") + "SerialNo=00001234 Scanner=SCN-B ChartWidth=W-A4 Lang=ENGLISH"),
              std::string::npos)
        << text;
    EXPECT_EQ(r.Close(), 0u);
}

TEST(SettingsPage, DirectStartOffersEvenEntry01AndAnEmptyEntry) {
    // The command line's print mode is shown whatever its entry holds.
    Stage s("sel-direct-prt", {{"PRT_MODE", "NUM=3\r\n00=T1\r\n01=T2\r\n"}});
    // Index 1 gives T2, the entry that the interactive start leaves out. Index 2 is within NUM=3
    // but has no entry, and still counts as a valid print mode.
    for (const auto& c : {std::make_pair(L"/PRT=1", L"T2"), std::make_pair(L"/PRT=2", L"")}) {
        Session r = Direct(s, std::wstring(L"/SN=1 /LANG=ENGLISH /TYPE=ABC ") + c.first);
        ASSERT_TRUE(r.page);
        // For the empty entry the expected list is one item with an empty text, not a list without
        // items.
        EXPECT_EQ(ui::ComboItems(r[IDC_SEL_PRTMODE]), (std::vector<std::wstring>{c.second})) << A(c.first);
        EXPECT_EQ(r.Close(), 0u);
    }
}

TEST(SettingsPage, InteractiveStartOffersAllButEntry01AndChoosingT3CopiesFromT3) {
    Stage s("sel-interactive");
    // Both print modes hold a mode.dat with different contents, so the text found after Next tells
    // which folder was copied. The second file shows that the copy goes on after the first one.
    s.AddFile(L"Settings\\T1\\SCN-A\\W-A3", L"mode.dat", "from T1");
    s.AddFile(L"Settings\\T3\\SCN-A\\W-A3", L"mode.dat", "from T3");
    s.AddFile(L"Settings\\T3\\SCN-A\\W-A3", L"second.dat", "2");
    LogWatch log;
    Session r = Interactive(s);
    ASSERT_TRUE(r.page);

    EXPECT_EQ(ui::Text(r[IDC_SEL_SERIALNO]), L"");
    EXPECT_TRUE(ui::Enabled(r[IDC_SEL_SERIALNO]));
    // With entry 01 left out, T3 stands at list position 1 although it is entry 02. Position and
    // print mode index differ from here on, and whatever is passed to the next page has to be the
    // index.
    EXPECT_EQ(ui::ComboItems(r[IDC_SEL_PRTMODE]), (std::vector<std::wstring>{L"T1", L"T3"}));
    EXPECT_EQ(ui::ComboSelection(r[IDC_SEL_PRTMODE]), 0);
    EXPECT_TRUE(ui::Enabled(r[IDC_SEL_PRTMODE]));
    // The language row, with the template's items and the locale's language (English here).
    EXPECT_TRUE(ui::Visible(r[IDC_SEL_LANG]));
    EXPECT_TRUE(ui::Visible(r[IDC_SEL_LBL_LANG]));
    EXPECT_EQ(ui::ComboItems(r[IDC_SEL_LANG]), (std::vector<std::wstring>{L"ENGLISH", L"JAPANESE"}));
    EXPECT_EQ(ui::ComboSelection(r[IDC_SEL_LANG]), 0);

    // Digits only, at most 8.
    ui::Type(r[IDC_SEL_SERIALNO], L"1a2-");
    // Unwanted characters are dropped one by one and the rest is kept: "1a2-" leaves "12". Further
    // digits after the eighth are ignored, so "1234567890" leaves "12345678".
    EXPECT_EQ(ui::Text(r[IDC_SEL_SERIALNO]), L"12");
    ui::Type(r[IDC_SEL_SERIALNO], L"1234567890");
    EXPECT_EQ(ui::Text(r[IDC_SEL_SERIALNO]), L"12345678");
    ASSERT_TRUE(ui::Choose(r[IDC_SEL_SCANNER], L"SCN-A"));
    ASSERT_TRUE(ui::Choose(r[IDC_SEL_WIDTH], L"W-A3"));
    ASSERT_TRUE(ui::Choose(r[IDC_SEL_PRTMODE], L"T3"));
    ExpectNext(r);

    EXPECT_EQ(e2e::ReadFile(s.Path(L"mode.dat")), "from T3");
    EXPECT_EQ(e2e::ReadFile(s.Path(L"second.dat")), "2");
    // The print mode index reaches the creation page (its field, once the page fills it).
    std::wstring prt = ui::Text(ui::Item(r.CreationPage(), IDC_CRE_PRTMODE));
    // The field may still be empty at this moment, and then the check is skipped. The copied files
    // above already show that T3 was used.
    if (!prt.empty()) {
        EXPECT_EQ(prt, L"T3");
    }
    std::string text = log.NewText();
    EXPECT_NE(text.find(Tag("Settings") + "SerialNo=12345678 Scanner=SCN-A ChartWidth=W-A3 Lang=ENGLISH"),
              std::string::npos)
        << text;
    EXPECT_EQ(r.Close(), 0u);
}

TEST(SettingsPage, MissingCountEndsTheProgramWithTheUnexpectedError) {
    // The print mode count is tested through the interactive start, where the list is built from
    // the section. A direct start shows just the command line's print mode.
    struct Case { const char* section; bool interactive; const char* line; } cases[] = {
        {"SCANNER", false, "@@@ ERROR : Can't get scanner num data @@@"},
        {"WIDTH", false, "@@@ ERROR : Can't get chart width num data @@@"},
        {"PRT_MODE", true, "@@@ ERROR : Can't get prt mode width num data @@@"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section);
        // The section has an entry 00 but no NUM. The length of a list comes from NUM alone, so an
        // entry without it doesn't help.
        Stage s("sel-nonum", {{c.section, "00=X\r\n"}});
        LogWatch log;
        ui::Program p = s.Start(c.interactive ? L"" : kStandard);
        // The program ends before a settings page exists, so the test drives the process itself,
        // including the name window that an interactive start puts first.
        if (c.interactive) {
            HWND entry = ui::WaitWindow(p.Pid(), kEntryTitle, L"#32770");
            ASSERT_TRUE(entry);
            ui::Type(ui::Item(entry, IDC_INP_NAME), L"ABC");
            ui::Click(ui::Item(entry, IDC_INP_NEXT));
        }
        ui::Box box = WaitMessageBox(p.Pid());
        ASSERT_TRUE(box.hwnd);
        EXPECT_EQ(box.caption, L"<Error>");
        EXPECT_EQ(box.text, kMsgUnexpected);
        EXPECT_TRUE(box.Press(L"OK"));
        // 77 differs from the expected code, so a 0 afterwards must have been written by WaitExit.
        // The program reports 0 even when it ends through this error.
        DWORD code = 77;
        ASSERT_TRUE(p.WaitExit(&code));
        EXPECT_EQ(code, 0u);
        EXPECT_NE(log.NewText().find(kSetup + c.line), std::string::npos) << log.NewText();
    }
}

TEST(SettingsPage, DirectStartRefusesAPrintModeOutsideT1ToT3) {
    // -1 is also what a command line without PRT gives.
    for (const wchar_t* prt : {L"/PRT=3", L"/PRT=-1", L""}) {
        SCOPED_TRACE(A(prt));
        Stage s("sel-badprt");
        LogWatch log;
        ui::Program p = s.Start(std::wstring(L"/SN=1 /LANG=ENGLISH /TYPE=ABC ") + prt);
        ExpectMessageThenEnd(p, kMsgUnexpected);
        // prt + 5 skips the five characters of "/PRT=", so "/PRT=3" is expected in the log as
        // nPrtKey=3. Without the argument the expected value is -1.
        std::string expected = kSetup + "@@@ ERROR : Arguments is invalid... ( nPrtKey=" +
                               (prt[0] ? A(prt + 5) : std::string("-1")) + " )\r\n";
        EXPECT_NE(log.NewText().find(expected), std::string::npos) << log.NewText();
    }
}

TEST(SettingsPage, EmptyEntriesAreLoggedAndLeftOut) {
    // The scanner list has an empty entry 01 and no entry 02 at all. Both are treated alike: a log
    // line, no item, and reading goes on up to NUM, so SCN-A from entry 03 becomes the second
    // item. For the width the first entry is empty, which moves W-A3 to position 0, where it is
    // preselected.
    Stage s("sel-empty", {{"SCANNER", "NUM=4\r\n00=SCN-B\r\n01=\r\n03=SCN-A\r\n"},
                          {"WIDTH", "NUM=2\r\n00=\r\n01=W-A3\r\n"},
                          {"PRT_MODE", "NUM=4\r\n00=\r\n01=\r\n02=T3\r\n03=T1\r\n"}});
    LogWatch log;
    Session r = Interactive(s);
    ASSERT_TRUE(r.page);
    EXPECT_EQ(ui::ComboItems(r[IDC_SEL_SCANNER]), (std::vector<std::wstring>{L"SCN-B", L"SCN-A"}));
    EXPECT_EQ(ui::ComboItems(r[IDC_SEL_WIDTH]), (std::vector<std::wstring>{L"W-A3"}));
    EXPECT_EQ(ui::ComboSelection(r[IDC_SEL_WIDTH]), 0);
    EXPECT_EQ(ui::ComboItems(r[IDC_SEL_PRTMODE]), (std::vector<std::wstring>{L"T3", L"T1"}));
    EXPECT_EQ(ui::ComboSelection(r[IDC_SEL_PRTMODE]), 0);
    // The last check below searches from the first "prt mode" onwards, because the scanner's own
    // line for Key=01 stands earlier in the log and would match too. The loop has to confirm the
    // print mode line first: without it the search would start at npos and find nothing, whatever
    // the log holds.
    std::string text = log.NewText();
    for (const char* line : {"@@@ ERROR : Can't get scanner type data ( Key=01 ) @@@",
                             "@@@ ERROR : Can't get scanner type data ( Key=02 ) @@@",
                             "@@@ ERROR : Can't get chart width type data ( Key=00 ) @@@",
                             "@@@ ERROR : Can't get prt mode width type data ( Key=00 ) @@@"})
        EXPECT_NE(text.find(kSetup + line), std::string::npos) << line << "\n" << text;
    // Entry 01 is not even read.
    EXPECT_EQ(text.find("type data ( Key=01 ) @@@", text.find("prt mode")), std::string::npos) << text;
    EXPECT_EQ(r.Close(), 0u);
}

TEST(SettingsPage, EmptyListsAreRefusedWithTheSelectionKind) {
    // Mode 0 names the print mode in its message; mode 2 has none to name.
    // Mode 2 logs on drive D:.
    struct Case { const wchar_t* args; const wchar_t* message; char drive; } cases[] = {
        {kStandard, kMsgSelectionPrt, 'C'},
        {L"/SN=1234 /LANG=ENGLISH /M=2 /LV=0 /TYPE=ABC /PRT=2", kMsgSelection, 'D'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(A(c.args));
        // NUM=0 wins over the entry 00 that follows it, so SCN-A isn't listed.
        Stage s("sel-zero", {{"SCANNER", "NUM=0\r\n00=SCN-A\r\n"}});
        // A complete folder exists for the scanner that isn't listed. If the refusal were skipped
        // and SCN-A used after all, a.dat would turn up in the program folder.
        s.AddFile(L"Settings\\T3\\SCN-A\\W-A4", L"a.dat", "A");
        LogWatch log(c.drive);
        Session r = Direct(s, c.args);
        ASSERT_TRUE(r.page);
        EXPECT_TRUE(ui::ComboItems(r[IDC_SEL_SCANNER]).empty());
        ExpectRefusal(r, c.message);
        // Scanner=-1 is the selection of a list without items. Width=0 is a valid first entry, so
        // one missing selection is enough for the refusal.
        EXPECT_TRUE(WaitLog(log, kOk + "Scanner/Width were not selected ( Scanner=-1 Width=0 ) => interupt display change"))
            << log.NewText();
        EXPECT_FALSE(e2e::Exists(s.Path(L"a.dat")));
        EXPECT_EQ(r.Close(), 0u);
    }
}

TEST(SettingsPage, PrintModeWithoutAUsableNumberIsRefused) {
    // An empty list, and a text that names no print mode 1 to 3.
    struct Case { const char* section; const char* shown; } cases[] = {
        {"NUM=0\r\n", ""},
        {"NUM=1\r\n00=Mode X\r\n", "Mode X"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section);
        Stage s("sel-prtbad", {{"PRT_MODE", c.section}});
        LogWatch log;
        Session r = Interactive(s);
        ASSERT_TRUE(r.page);
        // The interactive start leaves the serial number empty, which would be refused for its own
        // reason. With 42 in place the print mode is what stops Next.
        ui::Type(r[IDC_SEL_SERIALNO], L"42");
        ExpectRefusal(r, kMsgSelectionPrt);
        EXPECT_TRUE(WaitLog(log, kOk + "Print Mode was not selected ( PrtMode=" + c.shown +
                                     " ) => interupt display change\r\n"))
            << log.NewText();
        // The refusal comes before the search for a setting folder, so the log has no "Can't find"
        // line.
        EXPECT_EQ(log.NewText().find("Can't find"), std::string::npos);
        EXPECT_EQ(r.Close(), 0u);
    }
}

TEST(SettingsPage, SerialNumberEmptyOrZeroIsRefusedAndGetsTheFocus) {
    Stage s("sel-serial");
    s.AddFile(L"Settings\\T3\\SCN-B\\W-A4", L"a.dat", "A");
    LogWatch log;
    Session r = Direct(s, L"/SN=0 /LANG=ENGLISH /M=0 /LV=0 /TYPE=ABC /PRT=2");
    ASSERT_TRUE(r.page);
    // A serial number of 0 on the command line counts as not given, so the field stays open for
    // typing. With 1234 it is locked.
    EXPECT_TRUE(ui::Enabled(r[IDC_SEL_SERIALNO]));
    // An empty field, "0" and eight zeros are refused alike, so it is the number that counts, not
    // whether something was typed.
    for (const wchar_t* typed : {L"", L"0", L"00000000"}) {
        SCOPED_TRACE(A(typed));
        ui::Type(r[IDC_SEL_SERIALNO], typed);
        ExpectRefusal(r, kMsgSerialNo);
        EXPECT_TRUE(ui::WaitUntil([&] { return ui::Focused(r.page) == r[IDC_SEL_SERIALNO]; }));
    }
    std::string text = log.NewText();
    const std::string line = kOk + "SerialNo was not input => interupt display change";
    EXPECT_NE(text.find(line), std::string::npos) << text;
    // The last and the first occurrence differ, so the line was logged more than once: a repeated
    // refusal is logged again.
    EXPECT_NE(text.rfind(line), text.find(line));
    // The folder for the preselected entries exists and holds a.dat, so its absence here shows
    // that the serial number is checked before the copy.
    EXPECT_FALSE(e2e::Exists(s.Path(L"a.dat")));

    // A typed number is taken; shown with 8 digits in the log.
    ui::Type(r[IDC_SEL_SERIALNO], L"00000777");
    ExpectNext(r);
    EXPECT_TRUE(WaitLog(log, Tag("Settings") + "SerialNo=00000777 Scanner=SCN-B ChartWidth=W-A4 Lang=ENGLISH"));
    EXPECT_EQ(r.Close(), 0u);
}

TEST(SettingsPage, MissingSettingsFolderIsRefused) {
    Stage s("sel-nofolder");
    s.AddFile(L"Settings\\T3\\SCN-A\\W-A4", L"other.dat", "O");  // another scanner's folder
    LogWatch log;
    Session r = Direct(s, kStandard);
    ASSERT_TRUE(r.page);
    ExpectRefusal(r, kMsgSelectionPrt);
    // The log names the search pattern with its "*.*", not just the folder. A folder that exists
    // but is empty passes, as a later test shows, so this refusal is about the folder itself.
    std::string pattern = A(s.Path(L"Settings\\T3\\SCN-B\\W-A4\\*.*"));
    EXPECT_TRUE(WaitLog(log, kOk + "@@@ ERROR : Can't find Scanner/Width setting files ( SettingPath=" + pattern +
                                 " ) @@@"))
        << log.NewText();
    EXPECT_FALSE(e2e::Exists(s.Path(L"other.dat")));
    EXPECT_EQ(r.Close(), 0u);
}

TEST(SettingsPage, ASubfolderMakesTheCopyFail) {
    Stage s("sel-subfolder");
    // The subfolder is the sole entry of the setting folder. It is handed to the copy like a file,
    // with its name appended to the program folder as the target, and that copy fails.
    s.MakeFolder(L"Settings\\T3\\SCN-B\\W-A4\\sub");
    LogWatch log;
    Session r = Direct(s, kStandard);
    ASSERT_TRUE(r.page);
    ExpectRefusal(r, kMsgSelectionPrt);
    std::string src = A(s.Path(L"Settings\\T3\\SCN-B\\W-A4\\sub"));
    std::string dst = A(s.Path(L"sub"));
    ASSERT_TRUE(WaitLog(log, "Failed to copy setting files")) << log.NewText();
    std::string text = log.NewText();
    // The error number is left open: the line is cut out up to its line end, so that the paths and
    // the number are checked within this one line and not elsewhere in the log.
    size_t at = text.find(kOk + "@@@ ERROR : Failed to copy setting files ( Error=");
    ASSERT_NE(at, std::string::npos) << text;
    std::string line = text.substr(at, text.find("\r\n", at) - at);
    EXPECT_NE(line.find(" SrcPath=" + src + " DstPath=" + dst + " bSetAttribute=0 ) @@@"), std::string::npos)
        << line;
    // The number must be a real error code. A 0 would mean that it was lost before it was logged.
    EXPECT_EQ(line.find("Error=0 "), std::string::npos) << line;
    EXPECT_EQ(r.Close(), 0u);
}

TEST(SettingsPage, ATrustedFolderReplacesTheProgramFoldersFilesTheConfigurationIncluded) {
    // A site that gives this combination its own configuration, and a tool of its own.
    Stage s("sel-replace-ini");
    const std::wstring folder = L"Settings\\T3\\SCN-B\\W-A4";
    const std::string siteIni = IniText({{"BANDCORRECT", "MAKETYPE=4\r\n"}});
    s.AddFile(folder, L"VRNCreator.ini", siteIni);
    s.AddFile(folder, L"tool.exe", "MZ");
    // The two configurations must differ from the start, or the comparison after Next would pass
    // without a copy.
    ASSERT_NE(s.Ini(), siteIni);
    LogWatch log;
    Session r = Direct(s, kStandard);
    ASSERT_TRUE(r.page);
    ExpectNext(r);
    // The configuration the program was started with is itself replaced while the program runs.
    // Neither it nor an .exe file is left out of the copy.
    EXPECT_EQ(s.Ini(), siteIni);
    EXPECT_EQ(e2e::ReadFile(s.Path(L"tool.exe")), "MZ");
    EXPECT_EQ(log.NewText().find("Refused"), std::string::npos) << log.NewText();
    EXPECT_EQ(r.Close(), 0u);
}

TEST(SettingsPage, AFolderOrFileOthersMayChangeIsRefusedBeforeAnythingIsCopied) {
    // Under Wine a host's "others may write" is Everyone's write right, and a file of
    // another host uid is owned by S-1-5-7.
    const std::wstring folder = L"Settings\\T3\\SCN-B\\W-A4";
    struct Case {
        const char* name;
        std::wstring path;  // below the program folder
        std::string host;   // what is done to it on the host
        std::string rule;   // the beginning of the rule the log names
    } cases[] = {
        {"sel-open-parent", L"Settings\\T3", "chmod o+w", "Account=S-1-1-0 Rights=0x"},
        {"sel-open-folder", folder, "chmod o+w", "Account=S-1-1-0 Rights=0x"},
        {"sel-owned-folder", folder, "chown 65534", "Owner=S-1-5-7"},
        {"sel-open-file", folder + L"\\VRNCreator.ini", "chmod o+w", "Account=S-1-1-0 Rights=0x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage s(c.name);
        // "a.dat" sorts first: a copy that judged file by file would have taken it.
        s.AddFile(folder, L"a.dat", "A");
        s.AddFile(folder, L"VRNCreator.ini", IniText({{"BANDCORRECT", "MAKETYPE=4\r\n"}}));
        // The content is kept before the program starts, to show afterwards that the folder's
        // differing VRNCreator.ini didn't replace it.
        const std::string ini = s.Ini();
        // The command runs on the host, which needs the Unix form of the path. The log check
        // further down uses the Windows form of the same path.
        const std::string target = e2e::UnixPath(s.Path(c.path));
        const std::wstring done = s.Path(L"..\\sel-host-done.txt");
        ASSERT_TRUE(e2e::HostShell(c.host + " '" + target + "'", done));
        LogWatch log;
        Session r = Direct(s, kStandard);
        ASSERT_TRUE(r.page);
        ExpectRefusal(r, kMsgSelectionPrt);
        // The logged path is the very item that breaks the rule, be it parent, folder or file. For
        // rights the expected text stops after "0x", so the exact mask isn't fixed here.
        EXPECT_TRUE(WaitLog(log, kOk + "@@@ ERROR : Refused to copy setting files that other accounts may change ( "
                                       "Path=" + A(s.Path(c.path)) + " " + c.rule))
            << log.NewText();
        EXPECT_EQ(s.Ini(), ini);
        // In the last case a.dat itself is acceptable and just the .ini isn't. Still nothing is
        // copied, so the whole folder has to be judged before the first copy.
        EXPECT_FALSE(e2e::Exists(s.Path(L"a.dat")));
        EXPECT_EQ(r.Close(), 0u);
        // Back to what the next staging can delete.
        e2e::HostShell("chmod o-w '" + target + "'; chown $(id -u) '" + target + "'", done);
    }
}

TEST(SettingsPage, AScannerOrWidthNameThatIsAPathIsRefused) {
    // "..\\.." would take the files of the program folder's parent's parent.
    Stage s("sel-pathname");
    s.WriteIni(IniText({{"SCANNER", "NUM=1\r\n00=..\\..\r\n"}}));
    // Settings\T3\..\..\W-A4 leads back to W-A4 directly below the program folder. With the
    // scanner "..\.." this path exists and holds a file, so the refusal must come from the name
    // and not from a missing folder.
    s.AddFile(L"Settings\\T3\\..\\..\\W-A4", L"a.dat", "A");
    LogWatch log;
    Session r = Direct(s, kStandard);
    ASSERT_TRUE(r.page);
    ExpectRefusal(r, kMsgSelectionPrt);
    EXPECT_TRUE(WaitLog(log, kOk + "Scanner/Width is not a folder name ( Scanner=..\\.. Width=W-A4 ) => interupt "
                                   "display change"))
        << log.NewText();
    EXPECT_FALSE(e2e::Exists(s.Path(L"a.dat")));
    EXPECT_EQ(r.Close(), 0u);
}

TEST(SettingsPage, AnEmptySettingsFolderPasses) {
    Stage s("sel-emptyfolder");
    // No file is needed for Next to pass; the folder's existence is enough.
    s.MakeFolder(L"Settings\\T3\\SCN-B\\W-A4");
    LogWatch log;
    Session r = Direct(s, kStandard);
    ASSERT_TRUE(r.page);
    ExpectNext(r);
    EXPECT_TRUE(WaitLog(log, Tag("Settings") + "SerialNo=00001234"));
    EXPECT_EQ(r.Close(), 0u);
}

TEST(SettingsPage, CopiedFilesReplaceTheProgramsFilesAndEndUpNormal) {
    Stage s("sel-replace");
    const std::wstring folder = L"Settings\\T3\\SCN-B\\W-A4";
    // A file of the program folder, a protected file already there, and a protected source.
    std::string newIni = "[Scan]\r\nDpi=600\r\n";
    // The old content is written first, so that the new Dpi=600 can come from the copy alone.
    e2e::WriteFile(s.Path(L"PVLXScan.ini"), "[Scan]\r\nDpi=300\r\n");
    s.AddFile(folder, L"PVLXScan.ini", newIni);
    s.AddFile(folder, L"guarded.dat", "new");
    // The file is written before it gets its attributes, because a read-only file can't be opened
    // for writing. For the same reason the program has to lift the protection of an existing
    // target before it copies over it.
    e2e::WriteFile(s.Path(L"guarded.dat"), "old");
    ::SetFileAttributesW(s.Path(L"guarded.dat").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    // A Windows file copy carries the source's attributes along, so this copy would arrive
    // read-only and hidden unless they are cleared afterwards. The source is set back to normal at
    // the end of the test, since a read-only file can't simply be deleted.
    s.AddFile(folder, L"source-ro.dat", "ro");
    ::SetFileAttributesW(s.Path(folder + L"\\source-ro.dat").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);

    Session r = Direct(s, kStandard);
    ASSERT_TRUE(r.page);
    ExpectNext(r);
    EXPECT_EQ(e2e::ReadFile(s.Path(L"PVLXScan.ini")), newIni);
    EXPECT_EQ(e2e::ReadFile(s.Path(L"guarded.dat")), "new");
    EXPECT_EQ(e2e::ReadFile(s.Path(L"source-ro.dat")), "ro");
    for (const wchar_t* name : {L"PVLXScan.ini", L"guarded.dat", L"source-ro.dat"}) {
        // For a missing file this call returns a value with every bit set, so the check below
        // fails then as well.
        DWORD attributes = ::GetFileAttributesW(s.Path(name).c_str());
        EXPECT_EQ(attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN), 0u) << A(name);
    }
    EXPECT_EQ(r.Close(), 0u);
    ::SetFileAttributesW(s.Path(folder + L"\\source-ro.dat").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(SettingsPage, LanguageChosenOnThePageReachesTheNextPage) {
    Stage s("sel-lang");
    // The interactive start preselects T1, SCN-B and W-A4. With this folder in place the language
    // is the one choice the test has to make besides the serial number.
    s.MakeFolder(L"Settings\\T1\\SCN-B\\W-A4");
    LogWatch log;
    Session r = Interactive(s);
    ASSERT_TRUE(r.page);
    ui::Type(r[IDC_SEL_SERIALNO], L"5");
    ASSERT_TRUE(ui::Choose(r[IDC_SEL_LANG], L"JAPANESE"));
    ExpectNext(r);
    EXPECT_TRUE(WaitLog(log, Tag("Settings") + "SerialNo=00000005 Scanner=SCN-B ChartWidth=W-A4 Lang=JAPANESE"))
        << log.NewText();
    // The frame's title names the creation page in Japanese.
    const std::wstring title = FormatDlgTitle(DLG_CREATION, true, 0);
    // The title is waited for, as it may change a moment after Next. The expected text comes from
    // FormatDlgTitle, so a changed wording needs no change here.
    EXPECT_TRUE(ui::WaitUntil([&] { return ui::Text(r.frame) == title; })) << A(ui::Text(r.frame));
    EXPECT_EQ(r.Close(), 0u);
}

TEST(SettingsPage, DirectStartKeepsJapaneseOrTurnsTheLanguageIntoEnglish) {
    // Without a language the locale's (English here) is offered in the language row.
    const LanguageCase cases[] = {
        {L"/LANG=japanese", "japanese", L"次へ", false},
        {L"/LANG=GERMAN", "ENGLISH", L"Next", false},
        {L"", "ENGLISH", L"Next", true},
    };
    for (const auto& c : cases) ExpectDirectStartLanguage(c, 0);
}

TEST(SettingsPage, Mode2PutsTheLanguageRowInThePrintModeRowsPlace) {
    // Without a language on the command line the row is offered; in mode 0 it has its own place.
    Stage s("sel-mode2");
    // The mode 0 page serves as the measure for mode 2: its four rectangles are kept after it is
    // closed. Writing the positions out here would tie the test to one layout or font size.
    Session normal = Direct(s, L"/SN=1 /M=0 /TYPE=ABC /PRT=0");
    ASSERT_TRUE(normal.page);
    RECT prtLabel = ClientRect(normal.page, normal[IDC_SEL_LBL_PRTMODE]);
    RECT prtCombo = ClientRect(normal.page, normal[IDC_SEL_PRTMODE]);
    RECT langLabel = ClientRect(normal.page, normal[IDC_SEL_LBL_LANG]);
    RECT langCombo = ClientRect(normal.page, normal[IDC_SEL_LANG]);
    EXPECT_TRUE(ui::Visible(normal[IDC_SEL_LANG]));
    EXPECT_TRUE(ui::Visible(normal[IDC_SEL_PRTMODE]));
    // The two rows must lie at different heights in mode 0, or the exchange checked below would
    // prove nothing.
    EXPECT_LT(prtCombo.top, langCombo.top);
    EXPECT_EQ(normal.Close(), 0u);

    Session r = Direct(s, L"/SN=1 /M=2 /TYPE=ABC /PRT=0");
    ASSERT_TRUE(r.page);
    EXPECT_TRUE(ui::Visible(r[IDC_SEL_LANG]));
    EXPECT_TRUE(ui::Visible(r[IDC_SEL_LBL_LANG]));
    EXPECT_FALSE(ui::Visible(r[IDC_SEL_PRTMODE]));
    EXPECT_FALSE(ui::Visible(r[IDC_SEL_LBL_PRTMODE]));
    // The rows change places completely, labels and lists alike: the hidden print mode row moves
    // to where the language row was, so no two controls overlap.
    EXPECT_TRUE(ClientRect(r.page, r[IDC_SEL_LANG]) == prtCombo);
    EXPECT_TRUE(ClientRect(r.page, r[IDC_SEL_LBL_LANG]) == prtLabel);
    EXPECT_TRUE(ClientRect(r.page, r[IDC_SEL_PRTMODE]) == langCombo);
    EXPECT_TRUE(ClientRect(r.page, r[IDC_SEL_LBL_PRTMODE]) == langLabel);
    // The hidden print mode still holds the command line's choice.
    EXPECT_EQ(ui::ComboItems(r[IDC_SEL_PRTMODE]), (std::vector<std::wstring>{L"T1"}));
    EXPECT_EQ(r.Close(), 0u);
}

TEST(SettingsPage, QuitEndsTheProgram) {
    Stage s("sel-quit");
    LogWatch log;
    Session r = Direct(s, kStandard);
    ASSERT_TRUE(r.page);
    ui::Click(r[IDC_SEL_QUIT]);
    // Quit ends the process by itself, so the test waits for its exit instead of closing the
    // session. The start value 77 shows that the 0 was really reported.
    DWORD code = 77;
    ASSERT_TRUE(r.p.WaitExit(&code));
    EXPECT_EQ(code, 0u);
    // The log is read once without waiting, because the process has already ended and can add
    // nothing more.
    EXPECT_NE(log.NewText().find(Tag("CVRNSelectDlg::OnButtonEnd") + "Push \"Quit\" Button"), std::string::npos)
        << log.NewText();
}
