// VRNCheck.exe's checks on real program folders staged from the sample configuration:
// a table of installations with one fault each and the findings they give; the scanner
// library as the loader finds it; the access rules, the clean-up batch file and the data
// roots through the program's own seams.
#include <gtest/gtest.h>

#include <windows.h>
#include <sddl.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/Config.h"
#include "checker/InstallCheck.h"
#include "folders/FileVersion.h"
#include "folders/FolderWalk.h"
#include "framework/Text.h"
#include "support/Files.h"

namespace {

using testfiles::ReadAll;
using testfiles::RemoveTree;
using testfiles::WriteAll;

// Stage folders are built as absolute paths from this. The trust tests depend on it: they cut the
// parent folder out of the path, and they expect the last folder judged to end in ":\", so the
// tests have to run from a folder on a drive letter.
std::string Cwd() {
    char cwd[MAX_PATH];
    ::GetCurrentDirectoryA(MAX_PATH, cwd);
    return cwd;
}

// Copies a tree depth first. The target folder is made before anything goes into it, because
// neither CopyFile nor the recursion would make it. An existing target is no obstacle: the failed
// CreateDirectory is ignored, files of the same name are overwritten, and other files already
// there stay.
void CopyTree(const std::string& from, const std::string& to) {
    ::CreateDirectoryA(to.c_str(), nullptr);
    WIN32_FIND_DATAA fd;
    HANDLE h = ::FindFirstFileA((from + "\\*").c_str(), &fd);
    // With no source folder the function ends quietly, leaving an empty target behind. Nothing is
    // reported here; it shows later, when an edit of the staged configuration does not find its
    // text.
    if (h == INVALID_HANDLE_VALUE) return;
    do {
        std::string name = fd.cFileName;
        // The listing contains the folder itself and its parent. Following "." would copy the
        // folder into itself without end, and ".." would climb out of the tree.
        if (name == "." || name == "..") continue;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            CopyTree(from + "\\" + name, to + "\\" + name);
        else
            ::CopyFileA((from + "\\" + name).c_str(), (to + "\\" + name).c_str(), FALSE);
    } while (::FindNextFileA(h, &fd));
    ::FindClose(h);
}

// Makes a folder together with its missing parents, since CreateDirectory adds only one level at a
// time. Levels that exist already fail and are passed over.
void MakeFolders(const std::string& path) {
    // Each pass cuts the path at the next backslash, so parents come before children. The search
    // starts at index 4, behind the "C:\" of a drive path: "C:\ab\cd" has backslashes at 2 and 5,
    // so the loop makes "C:\ab", and the line after the loop makes the whole path.
    for (size_t i = 3; (i = path.find('\\', i + 1)) != std::string::npos;) ::CreateDirectoryA(path.substr(0, i).c_str(), nullptr);
    ::CreateDirectoryA(path.c_str(), nullptr);
}

// Changes the first occurrence only. A key that several sections have must therefore be given with
// a neighbouring line: "NUM=2\r\n00=VS-600" picks the NUM of [SCANNER], where "NUM=2\r\n" alone
// would take whichever section comes first.
void Replace(std::string& text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    // A pattern that the sample no longer contains fails the test here; otherwise the case would
    // go on to check an installation without its fault. The fatal assertion leaves only this
    // function, so the caller continues with the text unchanged.
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

// A program folder with the sample configuration and settings tree, and nothing else.
struct Stage {
    std::string folder;
    // The order matters: the common parent folder first, then the removal of leftovers, then the
    // copy. The folder is known by its name alone, so two stages of the same name must not be
    // alive at once, or one would delete the other's files.
    explicit Stage(const std::string& name) : folder(Cwd() + "\\checker-stage\\" + name) {
        ::CreateDirectoryA((Cwd() + "\\checker-stage").c_str(), nullptr);
        // A run that was broken off leaves its stage behind. CopyTree deletes nothing, so a stray
        // file or an extra subfolder from that run would turn up in the findings of this one.
        RemoveTree(folder);
        CopyTree(testfiles::FromUnixPathA(VRN_CONFIG_DIR), folder);
    }
    // Clears the folder at the end of the scope. Loops that build a stage of the same name in each
    // pass rely on this and on the constructor to start each case from the plain sample.
    ~Stage() { RemoveTree(folder); }
    std::string Path(const std::string& relative) const { return folder + "\\" + relative; }
    std::string Ini() const { return ReadAll(Path("VRNCreator.ini")); }
    void WriteIni(const std::string& text) const { WriteAll(Path("VRNCreator.ini"), text); }
    // The sample file with one change.
    void EditIni(const std::string& from, const std::string& to) const {
        // The text is read from the stage again for each edit, so several edits in a row add up. A
        // pattern can therefore also match what an earlier edit put in.
        std::string text = Ini();
        Replace(text, from, to);
        WriteIni(text);
    }
};

// Lists the findings of each severity, the OK ones included, one to a line. It is streamed into
// assertions, where it is evaluated only when the assertion fails.
std::string Describe(const CheckReport& report) {
    std::string out;
    for (const Finding& f : report.Findings()) out += "  " + FindingLine(f) + "\n";
    return out;
}

// A finding as a table row describes it. Places are compared from their end because the findings
// carry absolute paths, whose beginning depends on where the tests run.
struct Expected {
    Severity severity;
    std::string where;  // the end of the finding's place
    std::string what;   // a part of its text
};

// The length is compared first because the sizes are unsigned: for a place shorter than the
// expected end, the subtraction would wrap to a huge offset and compare would throw. With
// "[SUPPORT_PRT] 4" expected, a place "[SUPPORT_PRT] 04" does not match, since the blank before
// the digit counts too. An empty place or text in the expectation matches anything.
bool Matches(const Finding& f, const Expected& e) {
    return f.severity == e.severity && f.where.size() >= e.where.size() &&
           f.where.compare(f.where.size() - e.where.size(), e.where.size(), e.where) == 0 &&
           f.what.find(e.what) != std::string::npos;
}

// An elevated administrator: this account, as the program running here would judge it.
Checker Admin() {
    // The checker gets only a pointer to the account's SID, so the bytes have to outlive each
    // Checker made from them; a static gives them the life of the process. If the SID cannot be
    // read, the vector is empty and the pointer is null.
    static const std::vector<BYTE> self = CurrentAccountSid();
    return Checker{true, self.empty() ? nullptr : const_cast<BYTE*>(self.data())};
}

// The message texts are written out here and not fetched from the catalogue, so a change of a
// message's number or wording makes the tests that quote it fail.
const std::string kMsg11 = "message 11 \"This machine type name is not supported.\"";
const std::string kMsg9999 = "message 9999 \"Unexpected error occurred.\"";
const std::string kMsg13 =
    "message 13 \"Could not create a correction value with the selected scanner or chart width or Print Mode.\"";
// This one has no message number: the findings quote it as the text of an error box, not as a
// message of the program's catalogue.
const std::string kBadArgument = "\"Encountered an improper argument.\"";

}  // namespace

// The exit code follows the worst finding so far: 0 with nothing or only OK, 1 with a warning, 2
// with an error. It is asked after each step because a later, worse finding hides the lower code.
TEST(CheckerReport, LinesSummaryAndExitCode) {
    CheckReport report;
    EXPECT_EQ(report.ExitCode(), 0);
    report.Ok("[A] B", "fine.");
    EXPECT_EQ(report.ExitCode(), 0);
    report.Warning("C:\\x", "odd.");
    EXPECT_EQ(report.ExitCode(), 1);
    report.Error("[S]", "broken.");
    report.Error("[S] K", "broken too.");
    EXPECT_EQ(report.ExitCode(), 2);
    // The severity words are padded to one width, so that the place begins in the same column on
    // each line: "OK" is followed by six blanks, "WARNING" by one.
    EXPECT_EQ(FindingLine(report.Findings()[0]), "OK      [A] B: fine.");
    EXPECT_EQ(FindingLine(report.Findings()[1]), "WARNING C:\\x: odd.");
    EXPECT_EQ(FindingLine(report.Findings()[2]), "ERROR   [S]: broken.");
    // Two errors and one warning were reported. The OK finding is left out of the count, and the
    // plural is fixed, hence "1 warnings".
    EXPECT_EQ(SummaryLine(report), "2 errors, 1 warnings");
    // The catalogue's own text, its line break as a blank and its code filled in.
    EXPECT_EQ(MessageQuote(MSG_ID_FAILED, 9006), "message 5 \"Failed to recognize ID. Errorcode: 9006\"");
}

// The base of the fault table below: only because the untouched sample gives no warning or error
// can a finding there be put down to the fault of its case.
TEST(CheckerConfiguration, TheSampleChecksClean) {
    Stage s("sample");
    CheckReport report;
    CheckConfiguration(s.folder, Admin(), report);
    EXPECT_EQ(report.ExitCode(), 0) << Describe(report);
    // Every combination of the sample is offered and copies its files.
    int copies = 0;
    // Searching backwards from position 0 can only match at the very start, so this counts the
    // findings that begin with the phrase. The comparison adds 1 or 0.
    for (const Finding& f : report.Findings()) copies += f.what.rfind("Next copies PVLXScan.ini", 0) == 0;
    // The sample offers 3 print modes, 2 scanners and 2 widths, and 3 x 2 x 2 = 12. The exit code
    // of 0 alone would also come from a check that never looked into the settings tree.
    EXPECT_EQ(copies, 12) << Describe(report);
}

// Each case stages a fresh copy, applies one fault and requires exactly the findings listed that
// are not OK, in any order, and the exit code that follows from them. A change to the sample's
// entries, their order or their number has to be carried over to the patterns and expected places
// here.
TEST(CheckerConfiguration, EachFaultGivesItsFindingsAndExitCode) {
    const std::string T1 = "Settings\\T1\\VS-600\\520mm";
    // Lines counted from the sample's [SCANNER] line, so that comments above it may change.
    const std::string sample = ReadAll(testfiles::FromUnixPathA(VRN_CONFIG_DIR) + "\\VRNCreator.ini");
    const long scanner = std::count(sample.begin(), sample.begin() + sample.find("[SCANNER]"), '\n') + 1;
    // The argument is the distance below the header: 0 is "[SCANNER]" itself, 1 its NUM, 2 the
    // entry 00. In the "key twice" case 01 stands at 3 and the second 00 is put in below it, so
    // the finding belongs to line(4) and refers back to line(2).
    auto line = [&](long below) { return std::to_string(scanner + below); };
    struct Case {
        const char* name;
        // Runs after the sample has been staged and before the check, and may change anything in
        // the stage: the configuration's bytes, files or folders.
        std::function<void(const Stage&)> fault;
        std::vector<Expected> findings;  // every finding that is not OK
    } cases[] = {
        // The file.
        {"no file", [](const Stage& s) { ::DeleteFileA(s.Path("VRNCreator.ini").c_str()); },
         {{Severity::Error, "VRNCreator.ini", "missing: the program reads every key as missing"},}},
        {"utf-8 mark", [](const Stage& s) { s.WriteIni("\xEF\xBB\xBF" + s.Ini()); },
         {{Severity::Warning, "VRNCreator.ini", "begins with a UTF-8 byte-order mark"}}},
        {"utf-16",
         [](const Stage& s) {
             // The text is written as a little-endian byte-order mark followed by the raw 16-bit
             // characters, two bytes each. Both the length and the std::string are needed, because
             // the zero byte in each ASCII character would end a C string after the first letter.
             std::wstring wide = fw::Widen(s.Ini());
             s.WriteIni(std::string("\xFF\xFE") + std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * 2));
         },
         {{Severity::Warning, "VRNCreator.ini", "UTF-16 text"}}},
        {"utf-8 text", [](const Stage& s) { s.EditIni("[SCANNER]", "; \xE3\x82\xB9\xE3\x82\xAD\xE3\x83\xA3\xE3\x83\x8A\r\n[SCANNER]"); },
         {{Severity::Warning, "line " + line(0), "UTF-8 text: the program reads the file in the ANSI code page"}}},
        {"no key=value", [](const Stage& s) { s.EditIni("00=VS-600", "00=VS-600\r\nVS-900"); },
         {{Severity::Warning, "line " + line(3), "\"VS-900\" is not key=value: the program reads nothing from it."}}},
        {"before a section", [](const Stage& s) { s.WriteIni("NUM=3\r\n" + s.Ini()); },
         {{Severity::Warning, "line 1", "\"NUM=3\" stands before the first section: never read."}}},
        {"key twice", [](const Stage& s) { s.EditIni("01=VS-1200", "01=VS-1200\r\n00=VS-900"); },
         {{Severity::Warning, "line " + line(4), "[SCANNER] 00 is given a second time (first on line " + line(2) + "): the program reads \"VS-600\"."}}},
        // [SUPPORT_PRT]
        {"support NUM", [](const Stage& s) { s.EditIni("NUM=4\r\n", ""); },
         {{Severity::Error, "[SUPPORT_PRT] NUM", "missing: no machine type is supported: every name typed in gets " + kMsg11}}},
        {"support NUM 0", [](const Stage& s) { s.EditIni("NUM=4\r\n", "NUM=0\r\n"); },
         {{Severity::Error, "[SUPPORT_PRT] NUM", "NUM=0: no machine type"},
          {Severity::Warning, "[SUPPORT_PRT] 00", "beyond NUM=0: never read."},
          {Severity::Warning, "[SUPPORT_PRT] 01", "beyond NUM=0"},
          {Severity::Warning, "[SUPPORT_PRT] 02", "beyond NUM=0"},
          {Severity::Warning, "[SUPPORT_PRT] 03", "beyond NUM=0"}}},
        {"support entry missing at NUM", [](const Stage& s) { s.EditIni("NUM=4\r\n", "NUM=5\r\n"); },
         {{Severity::Error, "[SUPPORT_PRT] 04", "missing below NUM=5: the lookup of every name not listed before it "
                                                "ends here: the machine type entry shows the error box " + kBadArgument}}},
        {"support entry missing before others", [](const Stage& s) { s.EditIni("01=VRN-640,0\r\n", ""); },
         {{Severity::Error, "[SUPPORT_PRT] 01", "missing below NUM=4"},
          {Severity::Warning, "[SUPPORT_PRT] 02", "\"VRN-1280\" is never reached: the lookup ends at entry 01; typed in, "
                                                  "it gets the error box " + kBadArgument},
          {Severity::Warning, "[SUPPORT_PRT] 03", "\"VRN-1280S\" is never reached"}}},
        {"support entry without flag", [](const Stage& s) { s.EditIni("01=VRN-640,0", "01=VRN-640"); },
         {{Severity::Error, "[SUPPORT_PRT] 01", "\"VRN-640\" has no flag (no second field)"},
          {Severity::Warning, "[SUPPORT_PRT] 02", "never reached"},
          {Severity::Warning, "[SUPPORT_PRT] 03", "never reached"}}},
        {"support flag not a number", [](const Stage& s) { s.EditIni("01=VRN-640,0", "01=VRN-640,x"); },
         {{Severity::Warning, "[SUPPORT_PRT] 01", "the flag \"x\" is not \"1\": \"VRN-640\" runs in mode 0."}}},
        {"support flag with a blank", [](const Stage& s) { s.EditIni("03=VRN-1280S,1", "03=VRN-1280S,1 ,x"); },
         {{Severity::Warning, "[SUPPORT_PRT] 03", "the flag \"1 \" is not \"1\": \"VRN-1280S\" runs in mode 0."}}},
        {"support name twice", [](const Stage& s) { s.EditIni("02=VRN-1280,0", "02=VRN-640,1"); },
         {{Severity::Warning, "[SUPPORT_PRT] 02", "\"VRN-640\" is listed in entry 01 already: the lookup stops there "
                                                  "(mode 0), this entry is never used."}}},
        {"support name not a file name", [](const Stage& s) { s.EditIni("01=VRN-640,0", "01=VRN/640,0"); },
         {{Severity::Error, "[SUPPORT_PRT] 01", "): typed in, it gets " + kMsg11}}},
        {"support beyond NUM", [](const Stage& s) { s.EditIni("03=VRN-1280S,1", "03=VRN-1280S,1\r\n04=VRN-X,0\r\n4=VRN-Y,0"); },
         {{Severity::Warning, "[SUPPORT_PRT] 04", "beyond NUM=4: never read."},
          {Severity::Warning, "[SUPPORT_PRT] 4", "no entry key"}}},
        // [SCANNER], [WIDTH], [PRT_MODE]
        {"scanner NUM", [](const Stage& s) { s.EditIni("NUM=2\r\n00=VS-600", "00=VS-600"); },
         {{Severity::Error, "[SCANNER] NUM", "missing: the settings page shows " + kMsg9999 + " and the program ends. "
                                             "Log: [CVRNSelectDlg::InitialDspSetup] @@@ ERROR : Can't get scanner num data @@@"}}},
        {"prt mode NUM", [](const Stage& s) { s.EditIni("NUM=3\r\n00=T1", "00=T1"); },
         {{Severity::Error, "[PRT_MODE] NUM", "the program ends when the machine type is typed in. Log: "
                                              "[CVRNSelectDlg::InitialDspSetup] @@@ ERROR : Can't get prt mode width num data @@@"}}},
        {"scanner NUM 0", [](const Stage& s) { s.EditIni("NUM=2\r\n00=VS-600", "NUM=0\r\n00=VS-600"); },
         {{Severity::Error, "[SCANNER]", "no entry to offer: Next refuses with " + kMsg13},
          {Severity::Warning, "[SCANNER] 00", "beyond NUM=0"},
          {Severity::Warning, "[SCANNER] 01", "beyond NUM=0"}}},
        {"width above the bound", [](const Stage& s) { s.EditIni("NUM=2\r\n00=520mm", "NUM=250\r\n00=520mm"); },
         {{Severity::Warning, "[WIDTH] NUM", "NUM=250: only the first 100 entries are read. Log: "
                                             "[CVRNSelectDlg::InitialDspSetup] @@@ ERROR : Too many entries in [WIDTH], "
                                             "only the first 100 are read ( NUM=250 ) @@@"},
          {Severity::Warning, "[WIDTH] 02..99", "missing or empty (one log line each): left out of the list"}}},
        {"scanner entry empty",
         [](const Stage& s) { s.EditIni("NUM=2\r\n00=VS-600\r\n01=VS-1200", "NUM=3\r\n00=VS-600\r\n01=\r\n02=VS-1200"); },
         {{Severity::Warning, "[SCANNER] 01", "missing or empty: left out of the list, and the entries after it move up. "
                                              "Log: [CVRNSelectDlg::InitialDspSetup] @@@ ERROR : Can't get scanner type "
                                              "data ( Key=01 ) @@@"}}},
        {"scanner name a path", [](const Stage& s) { s.EditIni("01=VS-1200", "01=..\\VS-1200"); },
         {{Severity::Error, "[SCANNER] 01", "\"..\\VS-1200\" names no single folder below the print mode's (\\ / : or ..): "
                                            "choosing it, Next refuses with " + kMsg13 + ". Log: "
                                            "[CVRNSelectDlg::OnButtonOk     ] Scanner/Width is not a folder name ( "
                                            "Scanner=..\\VS-1200 Width=520mm ) => interupt display change"}}},
        {"width name a path", [](const Stage& s) { s.EditIni("00=520mm", "00=C:520mm"); },
         {{Severity::Error, "[WIDTH] 00", "Scanner=VS-600 Width=C:520mm"}}},
        {"prt mode without its number", [](const Stage& s) { s.EditIni("02=T3", "02=T3x"); },
         {{Severity::Error, "[PRT_MODE] 02", "\"T3x\" does not end in 1, 2 or 3: choosing it, Next refuses with " + kMsg13 +
                                             ". Log: [CVRNSelectDlg::OnButtonOk     ] Print Mode was not selected ( "
                                             "PrtMode=T3x ) => interupt display change"}}},
        {"prt mode names swapped", [](const Stage& s) { s.EditIni("00=T1\r\n01=T2\r\n02=T3", "00=T3\r\n01=T2\r\n02=T1"); },
         {{Severity::Warning, "[PRT_MODE] 00", "\"T3\" names print mode 3, but a start with /PRT=0 shows it for print mode 1"},
          {Severity::Warning, "[PRT_MODE] 02", "\"T1\" names print mode 1, but a start with /PRT=2 shows it for print mode 3"}}},
        // [BANDCORRECT], [DATA_PATH]
        {"maketype", [](const Stage& s) { s.EditIni("MAKETYPE=0", "MAKETYPE=7"); },
         {{Severity::Error, "[BANDCORRECT] MAKETYPE", "MAKETYPE=7 names no run (0 to 4): Create shows " + kMsg9999 +
                                                      " and scans nothing. Log: [CVRNCreatorDlg::OnButton2     ] @@@ "
                                                      "ERROR : Invaild maketype was specified ( MakeType=7 ) @@@"}}},
        {"maketype missing", [](const Stage& s) { s.EditIni("MAKETYPE=0", ""); }, {}},
        {"data path", [](const Stage& s) { s.WriteIni(s.Ini() + "\r\n[DATA_PATH]\r\nPATH=C:\\no-such-folder\\VRN-DEMO_00000001.VRN\r\n"); },
         {{Severity::Warning, "[DATA_PATH] PATH", "the folder \"C:\\no-such-folder\" does not exist"}}},
        // The settings tree.
        {"settings folder missing", [&](const Stage& s) { RemoveTree(s.Path("Settings\\T3\\VS-1200\\1040mm")); },
         {{Severity::Error, "Settings\\T3\\VS-1200\\1040mm",
           "Next refuses with " + kMsg13 + " (in mode 2 message 2 \"Could not create a correction value with the "
           "selected scanner or chart width.\"). Log: [CVRNSelectDlg::OnButtonOk     ] @@@ ERROR : Can't find "
           "Scanner/Width setting files ( SettingPath="}}},
        // Any file of a folder only the administrators may change is copied, a program file too.
        {"program file", [&](const Stage& s) { WriteAll(s.Path(T1 + "\\tool.EXE"), "MZ"); }, {}},
        {"subfolder", [&](const Stage& s) { ::CreateDirectoryA(s.Path(T1 + "\\extra").c_str(), nullptr); },
         {{Severity::Error, T1, "@@@ ERROR : Failed to copy setting files ( Error="}}},
        {"direct start only", [](const Stage& s) { RemoveTree(s.Path("Settings\\T2\\VS-600\\520mm")); },
         {{Severity::Warning, "Settings\\T2\\VS-600\\520mm", "only a start with /PRT=1 reaches it: Next refuses with"}}},
        {"path too long",
         [](const Stage& s) {
             // Below the stage folder this gives "Settings\T1\" with 12 characters, the name with
             // 110 and "\1040mm" with 7, together 129. The stage's own path comes on top, so the
             // case depends on where the tests run: the folders must still be short enough to be
             // made, but too long for the search pattern.
             const std::string name(110, 'S');
             // NUM drops to 1 so that only the long name is offered. That leaves 3 print modes x 2
             // widths = 6 combinations: four errors for T1 and T3, and two warnings for T2, which
             // only a direct start reaches.
             s.EditIni("NUM=2\r\n00=VS-600\r\n01=VS-1200", "NUM=1\r\n00=" + name);
             for (const char* prt : {"T1", "T2", "T3"})
                 for (const char* width : {"520mm", "1040mm"}) {
                     // Each combination gets its folder with a file in it, so that neither a
                     // missing nor an empty folder can be the reason for the findings. MakeFolders
                     // is needed because the folder of the long name is not in the sample.
                     std::string folder = s.Path(std::string("Settings\\") + prt + "\\" + name + "\\" + width);
                     MakeFolders(folder);
                     WriteAll(folder + "\\PVLXScan.ini", "x");
                 }
         },
         // The folders exist, but Next's search pattern would have to be cut.
         {{Severity::Error, "\\520mm", "Can't find Scanner/Width setting files"},
          {Severity::Error, "\\1040mm", "Can't find Scanner/Width setting files"},
          {Severity::Error, "\\520mm", "Can't find Scanner/Width setting files"},
          {Severity::Error, "\\1040mm", "Can't find Scanner/Width setting files"},
          {Severity::Warning, "\\520mm", "only a start with /PRT=1"},
          {Severity::Warning, "\\1040mm", "only a start with /PRT=1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew in each pass and removed at its end, so no fault reaches the next case,
        // although all of them use the same folder name.
        Stage s("fault");
        c.fault(s);
        CheckReport report;
        CheckConfiguration(s.folder, Admin(), report);
        // These point into the report, so nothing may be added to it while they are in use.
        std::vector<const Finding*> found;
        for (const Finding& f : report.Findings())
            if (f.severity != Severity::Ok) found.push_back(&f);
        // Together with the loop below, this rules out findings that nobody expected: the loop
        // only shows that each expected one is there.
        EXPECT_EQ(found.size(), c.findings.size()) << Describe(report);
        // Each expectation is looked up among all the findings, so the order does not matter and
        // one finding may answer two equal rows. For the repeated rows of the long path case it is
        // the count above that requires six findings.
        for (const Expected& e : c.findings) {
            bool any = false;
            for (const Finding* f : found) any = any || Matches(*f, e);
            EXPECT_TRUE(any) << "expected: " << e.where << ": " << e.what << "\n" << Describe(report);
        }
        // Derived from the table so that a case cannot contradict itself: one error and four
        // warnings, as for NUM=0 in [SUPPORT_PRT], give max(2, 1) = 2, and a case with no
        // findings, such as the missing MAKETYPE, gives 0.
        int expectedExit = 0;
        for (const Expected& e : c.findings)
            expectedExit = std::max(expectedExit, e.severity == Severity::Error ? 2 : 1);
        EXPECT_EQ(report.ExitCode(), expectedExit) << Describe(report);
    }
}

// A settings folder is judged by Next's own rules, its access lists included, and nothing
// is copied: a trusted folder's configuration file is reported as replacing the program's,
// the same folder open to others as refused, an access list this account may not read as
// a question for an administrator.
TEST(CheckerConfiguration, SettingsFoldersAreJudgedAsNextJudgesThemAndNothingIsCopied) {
    // The one stage goes through three states in turn: real access lists, one made-up open list on
    // a parent folder, and one unreadable list. Each state is set up by changing the variables
    // that the reader below looks at.
    Stage s("settings-trust");
    const std::string T1 = "Settings\\T1\\VS-600\\520mm";
    const std::string siteIni = "[BANDCORRECT]\r\nMAKETYPE=1\r\n";
    // The sample's settings folders bring no configuration of their own. This one differs from the
    // program's in its content, so a copy made by mistake would show in the comparison at the end.
    WriteAll(s.Path(T1 + "\\VRNCreator.ini"), siteIni);
    const std::string ini = s.Ini();
    std::map<std::string, std::string> madeUp;  // path -> access list in SDDL
    std::string unreadable;                      // a path whose access list cannot be read
    // Answers in a fixed order: the unreadable path first, then a made-up list, then the file's
    // real one. It captures by reference, so changing the map or the path between two checks is
    // enough to change its answers. The descriptor it makes is not freed here; it passes to the
    // caller.
    SecurityReader read = [&](const std::string& path, PSECURITY_DESCRIPTOR* sd) -> DWORD {
        if (path == unreadable) return ERROR_ACCESS_DENIED;
        auto it = madeUp.find(path);
        if (it == madeUp.end()) return FileTrustReader().security(path, sd);
        if (!::ConvertStringSecurityDescriptorToSecurityDescriptorA(it->second.c_str(), SDDL_REVISION_1, sd, nullptr))
            return ::GetLastError();
        return ERROR_SUCCESS;
    };
    // Runs the tree check alone, because it is the one that takes a reader, and picks the finding
    // of the one settings folder. The other folders give findings of their own. The result is a
    // copy, since the report ends with the call.
    auto findingOf = [&](const Checker& who) {
        CIniFile config(s.folder);
        CheckReport report;
        CheckSettingsTree(s.folder, config, who, read, report);
        for (const Finding& f : report.Findings())
            if (f.where == s.Path(T1)) return f;
        // The lambda returns a value, so a fatal assertion cannot be used in it. The failure is
        // recorded and a blank finding handed back, and the test runs on.
        ADD_FAILURE() << Describe(report);
        return Finding{Severity::Ok, "", ""};
    };

    // No list is made up yet, so this is the folder as it really lies on the disk. The test
    // therefore needs a place to run in that other accounts may not change, or the finding would
    // not be OK.
    Finding trusted = findingOf(Admin());
    EXPECT_EQ(trusted.severity, Severity::Ok);
    EXPECT_NE(trusted.what.find("VRNCreator.ini"), std::string::npos) << trusted.what;
    EXPECT_NE(trusted.what.find("PVLXScan.ini"), std::string::npos) << trusted.what;
    const std::string replaces = "; it replaces the program folder's VRNCreator.ini.";
    // Compares the position of the last match with the text's length minus the phrase's, which
    // makes it a test for how the text ends: nothing may follow the remark about the replaced
    // configuration.
    EXPECT_EQ(trusted.what.rfind(replaces), trusted.what.size() - replaces.size()) << trusted.what;

    // The open list sits on "Settings\T1", two levels above the folder that is copied from. The
    // finding still belongs to the settings folder, but its log line names the parent, so the
    // folders in between must be judged as well.
    madeUp[s.Path("Settings\\T1")] = "O:BAD:(A;;FA;;;BA)(A;;0x1301bf;;;WD)";
    Finding open = findingOf(Admin());
    EXPECT_TRUE(Matches(open, {Severity::Error, T1,
                               "Next refuses with " + kMsg13 + " (in mode 2 message 2 \"Could not create a correction "
                               "value with the selected scanner or chart width.\"). Log: [CVRNSelectDlg::OnButtonOk     "
                               "] @@@ ERROR : Refused to copy setting files that other accounts may change ( Path=" +
                                   s.Path("Settings\\T1") + " Account=S-1-1-0 Rights=0x001301BF ) @@@"}))
        << open.what;

    // Back to the real lists, so that the refusal of the previous step cannot cover the one that
    // is tested now.
    madeUp.clear();
    unreadable = s.Path(T1 + "\\VRNCreator.ini");
    // The account counts as the program's own, so that only the unreadable list is left.
    Finding standard = findingOf(Checker{false, Admin().runningUser});
    EXPECT_TRUE(Matches(standard, {Severity::Warning, T1, "this account may not read it"})) << standard.what;
    // The same unreadable list, now for an elevated account: nobody is left who could be asked to
    // look again, so it counts as a refusal and not as a question.
    EXPECT_EQ(findingOf(Admin()).severity, Severity::Error);

    // Nothing was copied, written or changed.
    EXPECT_EQ(s.Ini(), ini);
    EXPECT_EQ(ReadAll(s.Path(T1 + "\\VRNCreator.ini")), siteIni);
    // PVLXScan.ini lies only in the settings folders, so it would appear directly in the program
    // folder if the check had copied as Next does.
    EXPECT_EQ(::GetFileAttributesA(s.Path("PVLXScan.ini").c_str()), INVALID_FILE_ATTRIBUTES);
}

// ---------------------------------------------------------------------------------------
// The scanner library.

namespace {

// A copy of a built DLL whose PE header names `machine`.
void CopyAsMachine(const char* unixDll, const std::string& to, WORD machine) {
    std::string bytes = ReadAll(testfiles::FromUnixPathA(unixDll));
    // The header is read from these bytes without further checks, so a build product that is
    // missing or cut short has to stop here. The assertion leaves this function only; the file is
    // then not written, and the case fails at its finding.
    ASSERT_GT(bytes.size(), 0x100u);
    // The DOS header at the start of the file holds the offset of the PE header.
    size_t pe = static_cast<size_t>(reinterpret_cast<const IMAGE_DOS_HEADER*>(bytes.data())->e_lfanew);
    // The PE header begins with a 4-byte signature, and the 16-bit machine field follows directly:
    // with the PE header at 0x80, bytes 0x84 and 0x85 are changed. Code and tables stay as built,
    // so a copy given a foreign machine is only good for being judged by its header, not for being
    // loaded.
    std::memcpy(&bytes[pe + 4], &machine, sizeof machine);
    WriteAll(to, bytes);
}

#ifdef _WIN64
// The architecture of this test build. The checks run inside the test process, so it stands for
// the checker's own kind as well.
const WORD kOwn = IMAGE_FILE_MACHINE_AMD64, kOther = IMAGE_FILE_MACHINE_I386;
#else
const WORD kOwn = IMAGE_FILE_MACHINE_I386, kOther = IMAGE_FILE_MACHINE_AMD64;
#endif

// One arrangement of library and program. The two machine values are independent, so that a
// library can differ from the program, from the checker, or from both.
struct LibraryCase {
    const char* name;
    const char* dll;  // copied as PVLX.dll; null: none
    WORD libraryMachine, programMachine;
    Expected expected;
};

}  // namespace

// The scanner library is judged by its header, its operations and its identity. The partial
// library shows how finding and log differ: the finding lists all seven operations that are
// missing, while the quoted log line names only the first, PVLX_ParamSet, where the program's own
// load gives up.
TEST(CheckerLibrary, AsTheProgramLoadsIt) {
    // The consequence shared by each unusable library under the sample's MAKETYPE=0. Another
    // MAKETYPE begins with another phase and so quotes another message.
    const std::string unusable = "every Create ends at once with message 5 \"Failed to recognize ID. Errorcode: 9006\".";
    LibraryCase cases[] = {
        {"simulator", PVLXSIM_DLL, kOwn, kOwn,
         {Severity::Error, "PVLX.dll", "is the scanner simulator (PVLXSim"}},
        {"decorated names, no identity", DECORATED_DLL, kOwn, kOwn,
         {Severity::Ok, "PVLX.dll", "loads with the nine operations; not the simulator. Log: "
                                    "[CVRNCreatorDlg::InitialDspSetup] Loaded scanner library ( Path="}},
        {"operations missing", PARTIAL_DLL, kOwn, kOwn,
         {Severity::Error, "PVLX.dll", "lacks PVLX_ParamSet, PVLX_ScanID, PVLX_ScanScale, PVLX_Scan, PVLX_ScanSts, "
                                       "PVLX_GetID, PVLX_Get: " + unusable + " Log: [FunctionStart                 ] @@@ "
                                       "ERROR : PVLX.dll has no PVLX_ParamSet ( Path="}},
        {"missing", nullptr, kOwn, kOwn,
         {Severity::Error, "PVLX.dll", "missing: the scanner vendor's library belongs here; " + unusable +
                                           " Log: [FunctionStart                 ] @@@ ERROR : Failed to load PVLX.dll ( "
                                           "Path="}},
        {"other architecture than the program", PVLXSIM_DLL, kOther, kOwn,
         {Severity::Error, "PVLX.dll", "library beside a"}},
        {"other architecture than the checker", PVLXSIM_DLL, kOther, kOther,
         {Severity::Warning, "PVLX.dll", "run the VRNCheck.exe of the library's architecture to check its operations."}},
    };
    for (const LibraryCase& c : cases) {
        SCOPED_TRACE(c.name);
        Stage s("library");
        // Any PE file of the program's architecture stands in for VRNCreator.exe.
        CopyAsMachine(PVLXSIM_DLL, s.Path("VRNCreator.exe"), c.programMachine);
        if (c.dll) CopyAsMachine(c.dll, s.Path("PVLX.dll"), c.libraryMachine);
        CheckReport report;
        CIniFile config(s.folder);
        CheckScannerLibrary(s.folder, config, report);
        // Fatal, because the next line reads the first finding. Exactly one is required: a library
        // is given one verdict, not one for each thing wrong with it.
        ASSERT_EQ(report.Findings().size(), 1u) << Describe(report);
        EXPECT_TRUE(Matches(report.Findings()[0], c.expected)) << Describe(report);
    }
}

TEST(CheckerLibrary, TheSimulatorFindingSaysWhatTheEngineerSees) {
    Stage s("simulator");
    // A plain copy, unlike the table above: this test reads the loaded line with version and
    // machine, so the file is used just as it was built.
    ASSERT_TRUE(::CopyFileA(testfiles::FromUnixPathA(PVLXSIM_DLL).c_str(), s.Path("PVLX.dll").c_str(), FALSE));
    CheckReport report;
    CIniFile config(s.folder);
    CheckScannerLibrary(s.folder, config, report);
    ASSERT_EQ(report.Findings().size(), 1u);
    const std::string& what = report.Findings()[0].what;
    EXPECT_NE(what.find("it makes up a correction table without reading a chart"), std::string::npos) << what;
    EXPECT_NE(what.find("put the scanner vendor's PVLX.dll in its place"), std::string::npos) << what;
    EXPECT_NE(what.find("The creation page shows \"Status  [SIMULATOR]\"."), std::string::npos) << what;
    // The machine text follows the bitness of this test build, because the simulator is built with
    // it. The file version is written out, so it has to be changed here when the simulator's is.
    EXPECT_NE(what.find("Log: [CVRNCreatorDlg::InitialDspSetup] Loaded scanner library ( Path=" + s.Path("PVLX.dll") +
                        " FileVersion=1.0.2.5 Machine=" + (sizeof(void*) == 8 ? "x64 Bits=64" : "x86 Bits=32") +
                        " ) : SIMULATOR PVLXSim"),
              std::string::npos)
        << what;
}

// VRNCreator.exe's version is read from the file's bytes, and reads as the version text
// the system's version functions give.
TEST(CheckerProgram, ItsVersionAsTheSystemReadsIt) {
    // One stage serves all three cases, which is why the loop deletes the program file before each
    // of them. Otherwise the "missing" case would find the file of the case before it.
    Stage s("program");
    struct Case {
        const char* name;
        const char* file;  // copied as VRNCreator.exe; null: none
        bool versioned;
    } cases[] = {{"with a version", PVLXSIM_DLL, true}, {"without one", PARTIAL_DLL, false}, {"missing", nullptr, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::DeleteFileA(s.Path("VRNCreator.exe").c_str());
        if (c.file) {
            ASSERT_TRUE(::CopyFileA(testfiles::FromUnixPathA(c.file).c_str(), s.Path("VRNCreator.exe").c_str(), FALSE));
        }
        CheckReport report;
        CheckProgram(s.folder, report);
        ASSERT_EQ(report.Findings().size(), 1u);
        // The reference value, from the system's version functions. It is empty both for a file
        // without a version and for no file at all, so the expected text below has to look at the
        // case first to tell "present, without a version" from "missing".
        const std::string version = GetVersionText(s.Path("VRNCreator.exe").c_str());
        // Pins the reference itself. Without this, a reader and a reference that both came back
        // empty would agree with each other and pass.
        EXPECT_EQ(version.empty(), !c.versioned) << version;
        const std::string what = !c.file ? "missing: this folder holds no program."
                                 : version.empty() ? "present, without a version."
                                                   : "version " + version + ".";
        EXPECT_EQ(report.Findings()[0].what, what);
    }
}

TEST(CheckerLibrary, AnUnusableMakeTypeStillNamesTheFirstPhasesMessage) {
    // MAKETYPE 1 starts with the linear scale: its message is the one Create would show.
    Stage s("maketype1");
    // No PVLX.dll is staged, so the fault is the missing library with its code 9006, as in the
    // table above. Only the message around the code changes, from 5 to 6.
    s.EditIni("MAKETYPE=0", "MAKETYPE=1");
    CheckReport report;
    CIniFile config(s.folder);
    CheckScannerLibrary(s.folder, config, report);
    ASSERT_EQ(report.Findings().size(), 1u);
    EXPECT_NE(report.Findings()[0].what.find("message 6 \"Failed to scan linearscale. Errorcode: 9006\""),
              std::string::npos)
        << Describe(report);
}

// ---------------------------------------------------------------------------------------
// [LIBRARY_HOST]: how the program takes its keys, where it runs the library, and the host
// it then needs.

namespace {

// Bitness of this test process, taken from its pointer size. "Own" and "other" kind in the cases
// below are relative to it, so the same table holds for a 32-bit and a 64-bit build.
const int kOwnBits = sizeof(void*) == 8 ? 64 : 32;
const int kOtherBits = kOwnBits == 64 ? 32 : 64;
// The host is chosen by the bitness of the library it has to load, not by that of the program that
// starts it.
std::string HostName(int bits) { return bits == 64 ? "VRNHost64.exe" : "VRNHost32.exe"; }
std::string BitsText(int bits) { return bits == 64 ? "64-bit (x64)" : "32-bit (x86)"; }

// The sample configuration with a [LIBRARY_HOST] section of `keys` ("MODE=...\r\n..."), or
// none for null.
void WriteHostSection(const Stage& s, const char* keys) {
    // The leading line break lets the section header start on a line of its own even if the sample
    // does not end with one. With null the file is not touched, which is how the cases without a
    // section are made.
    if (keys) s.WriteIni(s.Ini() + "\r\n[LIBRARY_HOST]\r\n" + keys);
}

// A copy of a built DLL whose export table no longer names `name` (its last letter
// changed): a loader would not find that operation.
void CopyWithoutExport(const char* unixDll, const std::string& to, const std::string& name) {
    std::string bytes = ReadAll(testfiles::FromUnixPathA(unixDll));
    // The closing zero byte is part of the pattern, so that a name does not also hit longer ones
    // that begin with it: "PVLX_Scan" alone would match inside "PVLX_ScanSts". It is added as a
    // one-character string because the literal "\0" would count as empty.
    const std::string exact = name + std::string(1, '\0');
    size_t changed = 0;
    // Only a letter is exchanged, so the file keeps its length and the offsets in it stay valid.
    // "PVLX_ScanSts" has 12 characters; the byte at offset 11 becomes x and the name reads
    // "PVLX_ScanStx". The search covers the whole file, so each place that holds the name is
    // changed.
    for (size_t at = bytes.find(exact); at != std::string::npos; at = bytes.find(exact, at + 1), ++changed)
        bytes[at + name.size() - 1] = 'x';
    // If the name is not found, the copy would be a complete library and the case would test
    // nothing.
    ASSERT_GT(changed, 0u) << name;
    WriteAll(to, bytes);
}

}  // namespace

// For each key the check states the value the program will work with. The rows cover the ways
// there: a missing key takes its default, lower case is accepted, 600 is still inside the range of
// 5 to 600, and 3 or 4.5 is refused and replaced by 60.
TEST(CheckerLibraryHost, TheKeysAsTheProgramTakesThem) {
    const std::string autoMeaning = "PVLX.dll runs in the program's process, and in a library host of its own "
                                    "(VRNHost64.exe, VRNHost32.exe) only when it is of the other 32/64-bit kind than "
                                    "VRNCreator.exe.";
    // Only refused values carry this log line; a missing key takes the same default without one.
    // The key and its value follow directly after the section name.
    const std::string setupLog = " The program logs it at each load of the library. Log: "
                                 "[CVRNCreatorDlg::InitialDspSetup] @@@ ERROR : [LIBRARY_HOST] ";
    struct Case {
        const char* name;
        const char* keys;  // the section's lines; null: no section
        // The findings come in this order, MODE before TIMEOUT, whatever the section holds.
        Expected mode, timeout;
    } cases[] = {
        {"no section", nullptr,
         {Severity::Ok, "[LIBRARY_HOST] MODE", "missing, taken as AUTO: " + autoMeaning},
         {Severity::Ok, "[LIBRARY_HOST] TIMEOUT",
          "missing, taken as 60: a call of the library in its own process may take 60 seconds; then its host is "
          "ended and the phase fails with error code 9007."}},
        {"always, in lower case", "MODE=always\r\nTIMEOUT=30\r\n",
         {Severity::Ok, "[LIBRARY_HOST] MODE",
          "MODE=ALWAYS: PVLX.dll runs in a library host of its own (VRNHost64.exe for a 64-bit library, "
          "VRNHost32.exe for a 32-bit one), whatever its kind."},
         {Severity::Ok, "[LIBRARY_HOST] TIMEOUT", "TIMEOUT=30: a call of the library in its own process may take 30 "
                                                  "seconds;"}},
        {"never", "MODE=NEVER\r\nTIMEOUT=600\r\n",
         {Severity::Ok, "[LIBRARY_HOST] MODE",
          "MODE=NEVER: PVLX.dll runs in the program's process, as without a library host: a library of the other "
          "32/64-bit kind cannot be used."},
         {Severity::Ok, "[LIBRARY_HOST] TIMEOUT", "may take 600 seconds; then its host is ended and the phase fails "
                                                  "with error code 9007 (not used: MODE=NEVER starts no host)."}},
        {"refused values", "MODE=SOMETIMES\r\nTIMEOUT=3\r\n",
         {Severity::Warning, "[LIBRARY_HOST] MODE",
          "MODE=SOMETIMES is not AUTO, ALWAYS or NEVER: the program takes AUTO: " + autoMeaning + setupLog +
              "MODE=SOMETIMES is not AUTO, ALWAYS or NEVER, AUTO is used @@@"},
         {Severity::Warning, "[LIBRARY_HOST] TIMEOUT",
          "TIMEOUT=3 is not 5 to 600 whole seconds: the program takes 60: a call of the library in its own process "
          "may take 60 seconds; then its host is ended and the phase fails with error code 9007." +
              setupLog + "TIMEOUT=3 is not 5 to 600 seconds, 60 is used @@@"}},
        {"a timeout that is no whole number", "TIMEOUT=4.5\r\n",
         {Severity::Ok, "[LIBRARY_HOST] MODE", "missing, taken as AUTO"},
         {Severity::Warning, "[LIBRARY_HOST] TIMEOUT", "TIMEOUT=4.5 is not 5 to 600 whole seconds: the program takes 60"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage s("host-keys");
        WriteHostSection(s, c.keys);
        CIniFile config(s.folder);
        CheckReport report;
        CheckLibraryHostSettings(config, report);
        // Two findings even without a section, since a missing key is reported as OK with its
        // default. Fatal, because both are read by index below.
        ASSERT_EQ(report.Findings().size(), 2u) << Describe(report);
        EXPECT_TRUE(Matches(report.Findings()[0], c.mode)) << Describe(report);
        EXPECT_TRUE(Matches(report.Findings()[1], c.timeout)) << Describe(report);
    }
    // They are part of the configuration's check.
    Stage s("host-keys-all");
    // Only MODE is wrong here. The missing TIMEOUT is OK and the rest is the clean sample, so
    // exactly one warning has to reach the full report.
    WriteHostSection(s, "MODE=SOMETIMES\r\n");
    CheckReport report;
    CheckConfiguration(s.folder, Admin(), report);
    EXPECT_EQ(report.Count(Severity::Warning), 1) << Describe(report);
    EXPECT_EQ(report.ExitCode(), 1) << Describe(report);
}

// The mode, the library's bitness and whether its host is there: the library is judged
// where the program will run it, and a missing host is the program's 9006.
TEST(CheckerLibraryHost, ModeBitnessAndHost) {
    const std::string unusable = "every Create ends at once with message 5 \"Failed to recognize ID. Errorcode: 9006\".";
    const std::string startLog = " Log: [FunctionStart                 ] @@@ ERROR : ";
    const std::string loadedLog = " Log: [CVRNCreatorDlg::InitialDspSetup] Loaded scanner library ( Path=";
    // The wording that the good and the bad findings share. On a 64-bit build, for AUTO with a
    // library of the other kind, it gives "[LIBRARY_HOST] MODE=AUTO runs this 32-bit (x86) library
    // in its own process, in the library host VRNHost32.exe".
    auto runs = [](const char* mode, int bits) {
        return std::string("[LIBRARY_HOST] MODE=") + mode + " runs this " + BitsText(bits) +
               " library in its own process, in the library host " + HostName(bits);
    };
    // Kinds relative to this build. OtherKind is a library really built for the other bitness, not
    // one with a changed header, because its operations are to be read as well.
    enum Library { OwnKind, OtherKind, OtherKindLacking, NoLibrary };
    // Each row combines the mode, the library's kind and the presence of the hosts. The three
    // failures to start differ by their LastError: 2 when the host is missing, 126 when the
    // library is missing, 193 when a library of the other kind would have to load in the program's
    // process.
    struct Case {
        const char* name;
        const char* keys;  // the section's lines; null: no section
        Library library;
        bool hosts;        // both hosts lie beside the program
        Expected expected;
        std::string also;  // a further part of the finding
        int hostBits;      // the host the quoted line names; 0: the library is in the program's process
    } cases[] = {
        {"no section, own kind", nullptr, OwnKind, false,
         {Severity::Ok, "PVLX.dll", "loads with the nine operations; not the simulator." + loadedLog}, "", 0},
        {"auto, other kind, its host there", "MODE=AUTO\r\n", OtherKind, true,
         {Severity::Ok, "PVLX.dll",
          "loads with the nine operations; not the simulator. " + runs("AUTO", kOtherBits) + "." + loadedLog},
         "", kOtherBits},
        {"auto, other kind, no host", "MODE=AUTO\r\n", OtherKind, false,
         {Severity::Error, HostName(kOtherBits), "missing: " + runs("AUTO", kOtherBits) + "; " + unusable + startLog +
                                                     "Failed to load PVLX.dll ( Path="},
         fw::Format(" LastError=2 ) : PVLX.dll is a %d-bit library ( Machine=%s ) and runs only in its own process, "
                    "but the library host %s is missing @@@",
                    kOtherBits, kOtherBits == 32 ? "x86" : "x64", HostName(kOtherBits).c_str()),
         0},
        {"always, own kind, its host there", "MODE=ALWAYS\r\n", OwnKind, true,
         {Severity::Ok, "PVLX.dll",
          "loads with the nine operations; not the simulator. " + runs("ALWAYS", kOwnBits) + "." + loadedLog},
         "", kOwnBits},
        {"always, own kind, no host", "MODE=ALWAYS\r\n", OwnKind, false,
         {Severity::Error, HostName(kOwnBits), "missing: " + runs("ALWAYS", kOwnBits) + "; " + unusable + startLog},
         " LastError=2 ) : [LIBRARY_HOST] MODE=ALWAYS runs PVLX.dll in the library host " + HostName(kOwnBits) +
             ", which is missing @@@",
         0},
        {"always, other kind, its host there", "MODE=ALWAYS\r\n", OtherKind, true,
         {Severity::Ok, "PVLX.dll", runs("ALWAYS", kOtherBits) + "." + loadedLog}, "", kOtherBits},
        {"a refused mode is auto", "MODE=SOMETIMES\r\n", OtherKind, true,
         {Severity::Ok, "PVLX.dll", runs("AUTO", kOtherBits) + "." + loadedLog}, "", kOtherBits},
        // The library judged as its host's loader finds it: what it lacks is named.
        {"auto, other kind lacking an operation", "MODE=AUTO\r\n", OtherKindLacking, true,
         {Severity::Error, "PVLX.dll",
          "lacks PVLX_ScanSts: " + unusable + " " + runs("AUTO", kOtherBits) + "." + startLog +
              "PVLX.dll has no PVLX_ScanSts ( Path="},
         "", 0},
        // A missing library in its host: the host's load fails as the program's would.
        {"always, no library, its host there", "MODE=ALWAYS\r\n", NoLibrary, true,
         {Severity::Error, "PVLX.dll",
          "missing: the scanner vendor's library belongs here; " + unusable + " [LIBRARY_HOST] MODE=ALWAYS runs the "
          "library in its own process, in the library host " + HostName(kOwnBits) + "." + startLog +
              "Failed to load PVLX.dll ( Path="},
         " LastError=126 ) : PVLX.dll is missing @@@", 0},
        // NEVER: as the program was without a host, whatever lies beside it.
        {"never, other kind", "MODE=NEVER\r\n", OtherKind, true,
         {Severity::Error, "PVLX.dll",
          "a " + BitsText(kOtherBits) + " library beside a " + BitsText(kOwnBits) +
              " VRNCreator.exe: the program cannot load it; " + unusable + startLog + "Failed to load PVLX.dll ( Path="},
         fw::Format(" LastError=193 ) : PVLX.dll is a %d-bit library ( Machine=%s ), VRNCreator is a %d-bit program "
                    "and needs the %d-bit PVLX.dll @@@",
                    kOtherBits, kOtherBits == 32 ? "x86" : "x64", kOwnBits, kOwnBits),
         0},
        {"never, own kind", "MODE=NEVER\r\n", OwnKind, true,
         {Severity::Ok, "PVLX.dll", "loads with the nine operations; not the simulator." + loadedLog}, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage s("host-library");
        WriteHostSection(s, c.keys);
        // Any PE file of the program's architecture stands in for VRNCreator.exe, and any file
        // for a host: only its presence counts.
        CopyAsMachine(PVLXSIM_DLL, s.Path("VRNCreator.exe"), kOwn);
        // For NoLibrary none of the branches applies, and the stage is left without a PVLX.dll.
        if (c.library == OwnKind)
            ASSERT_TRUE(::CopyFileA(testfiles::FromUnixPathA(DECORATED_DLL).c_str(), s.Path("PVLX.dll").c_str(), FALSE));
        else if (c.library == OtherKind)
            ASSERT_TRUE(::CopyFileA(testfiles::FromUnixPathA(OTHER_BITS_DLL).c_str(), s.Path("PVLX.dll").c_str(), FALSE));
        else if (c.library == OtherKindLacking)
            CopyWithoutExport(OTHER_BITS_DLL, s.Path("PVLX.dll"), "PVLX_ScanSts");
        // Both hosts are laid down, never just the fitting one, so the name in the finding comes
        // from the check's choice and not from which file happens to exist.
        if (c.hosts)
            for (int bits : {32, 64}) WriteAll(s.Path(HostName(bits)), "MZ");
        CheckReport report;
        CIniFile config(s.folder);
        CheckScannerLibrary(s.folder, config, report);
        ASSERT_EQ(report.Findings().size(), 1u) << Describe(report);
        const Finding& f = report.Findings()[0];
        EXPECT_TRUE(Matches(f, c.expected)) << Describe(report);
        // Rows without a further part leave it empty, and an empty text is found in any finding,
        // so they pass here unchecked.
        EXPECT_NE(f.what.find(c.also), std::string::npos) << c.also << "\n" << Describe(report);
        // The loaded line of a library in its own process, up to the host's process id.
        const std::string hosted = " ) in its own process ( Host=" + s.Path(HostName(c.hostBits)) + " Pid=";
        // A library in a host must have a finding that ends exactly with the host's path and
        // "Pid=": the id is known only when the program runs. The minimum keeps the start of the
        // substring from going below zero when the text is shorter than the ending; the two then
        // simply differ. For the program's own process the phrase must not appear at all.
        if (c.hostBits)
            EXPECT_EQ(f.what.substr(f.what.size() - std::min(f.what.size(), hosted.size())), hosted) << f.what;
        else
            EXPECT_EQ(f.what.find("in its own process ( Host="), std::string::npos) << f.what;
    }
}

TEST(CheckerBatch, AMissingBatchFileIsWhatEveryExitLogs) {
    // The sample brings the batch file along, so the stage is first checked as it is and then once
    // more after the file has been deleted.
    Stage s("batch");
    CheckReport present;
    CheckCleanupBatch(s.folder, present);
    EXPECT_EQ(present.ExitCode(), 0);
    ::DeleteFileA(s.Path("del_debug2.bat").c_str());
    // A report of its own, because findings add up and the one from the first check would be
    // counted along.
    CheckReport missing;
    CheckCleanupBatch(s.folder, missing);
    ASSERT_EQ(missing.Findings().size(), 1u);
    EXPECT_TRUE(Matches(missing.Findings()[0],
                        {Severity::Warning, "del_debug2.bat",
                         "missing: nothing runs at the program's exit, and every exit logs it. Log: [ExitInstance      "
                         "            ] Could not launch \"del_debug2.bat\" : LastError=2 Path=" +
                             s.Path("del_debug2.bat")}))
        << Describe(missing);
}

// ---------------------------------------------------------------------------------------
// Who may change the program folder, through the program's own rule and a reader of
// made-up access lists.

TEST(CheckerTrust, EachOpenPathIsTheProgramsRefusal) {
    // The files are real and the access lists made up. Findings are addressed by index below, in
    // the order in which the check walks: folder, batch file, PVLX.dll, host, other libraries,
    // then the folders above from the nearest to the root.
    Stage s("trust");
    // The contents do not matter: these files only have to exist so that the walk reaches them and
    // asks for their access lists.
    WriteAll(s.Path("PVLX.dll"), "x");
    WriteAll(s.Path("VRNHost32.exe"), "x");
    WriteAll(s.Path("helper.dll"), "x");
    // The folder that holds all the stages, the nearest parent of the program folder.
    const std::string above = s.folder.substr(0, s.folder.rfind('\\'));
    const std::string kProtected = "O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)";
    // Four exceptions to the protected list, one for each kind of place: the batch file, the
    // library host, another library and a folder above. PVLX.dll is left out, as it is needed for
    // the unreadable list further down.
    std::map<std::string, std::string> rules = {
        {s.Path("del_debug2.bat"), "O:BAD:(A;;FA;;;BA)(A;;0x1301bf;;;WD)"},
        {s.Path("VRNHost32.exe"), "O:BAD:(A;;FA;;;BA)(A;;0x1301bf;;;BU)"},
        {s.Path("helper.dll"), "O:S-1-5-21-1-2-3-1001D:(A;;FA;;;BA)"},
        {above, kProtected + "(A;;SD;;;BU)"},
    };
    // Captured by reference: the same reader serves the first check with success and the later
    // ones with a failure, which concerns PVLX.dll only.
    DWORD failure = ERROR_SUCCESS;
    // The real folders and files, made-up access lists: protected unless listed.
    TrustReader read = FileTrustReader();
    // Only the access lists are replaced. Attributes and the listing of libraries still come from
    // the disk, which is how helper.dll is found without being named to the check.
    read.security = [&](const std::string& path, PSECURITY_DESCRIPTOR* sd) -> DWORD {
        if (failure != ERROR_SUCCESS && path == s.Path("PVLX.dll")) return failure;
        const std::string sddl = rules.count(path) ? rules[path] : kProtected;
        // The result goes through a local pointer, so that the caller's pointer is set only on
        // success. The caller then owns the descriptor; nothing here frees it.
        PSECURITY_DESCRIPTOR made = nullptr;
        if (!::ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.c_str(), SDDL_REVISION_1, &made, nullptr))
            return ::GetLastError();
        *sd = made;
        return ERROR_SUCCESS;
    };
    CheckReport report;
    CheckFolderTrust(s.folder, Admin(), read, report);
    // The folder, the batch file, the library, its host, the other library (no program in
    // this folder), then the folders above it.
    ASSERT_GE(report.Findings().size(), 7u) << Describe(report);
    // One error for each entry of the rules above, and none for the paths with the protected list.
    EXPECT_EQ(report.Count(Severity::Error), 4) << Describe(report);
    EXPECT_TRUE(Matches(report.Findings()[1],
                        {Severity::Error, "del_debug2.bat",
                         "other accounts may change it (Account=S-1-1-0 Rights=0x001301BF): the program refuses to "
                         "start with message 16 \"The program folder can be changed by other users. The software "
                         "cannot start. Ask the administrator to protect the program folder.\", and runs no "
                         "del_debug2.bat. Log: [InitInstance                  ] @@@ ERROR : The program folder is open "
                         "to other accounts ( Path=" +
                             s.Path("del_debug2.bat") + " Account=S-1-1-0 Rights=0x001301BF ) => end @@@"}))
        << Describe(report);
    // The library host runs the library as the program does.
    EXPECT_TRUE(Matches(report.Findings()[3],
                        {Severity::Error, "VRNHost32.exe",
                         "other accounts may change it (Account=S-1-5-32-545 Rights=0x001301BF): the program refuses "
                         "to start with message 16"}))
        << Describe(report);
    // The access list of this file lets only administrators in; it is refused for its owner alone.
    // An owner may rewrite the rules of his file at any time, so a strict list from a foreign
    // owner protects nothing.
    EXPECT_TRUE(Matches(report.Findings()[4],
                        {Severity::Error, "helper.dll",
                         "other accounts may change it (Owner=S-1-5-21-1-2-3-1001): the program refuses to start"}))
        << Describe(report);
    // The right given to users here is only that of deleting the folder, which includes renaming
    // it. For a parent that is enough: the whole path below could be moved away and replaced.
    EXPECT_TRUE(Matches(report.Findings()[5],
                        {Severity::Error, above,
                         "other accounts may rename it or change its rules (Account=S-1-5-32-545 Rights=0x00010000): "
                         "the program refuses to start with message 16"}))
        << Describe(report);
    // The walk ends at the drive's root, whose finding has a wording of its own: it does not speak
    // of renaming, since a root cannot be renamed.
    EXPECT_TRUE(Matches(report.Findings().back(), {Severity::Ok, ":\\", "may change its rules or delete what it holds."}))
        << Describe(report);

    // An access list this account may not read: judged only by an administrator.
    failure = ERROR_ACCESS_DENIED;
    // A fresh report for the second pass. PVLX.dll keeps index 2, because the walk goes on after
    // each refusal and its order does not depend on the verdicts.
    CheckReport standard;
    CheckFolderTrust(s.folder, Checker{false, nullptr}, read, standard);
    EXPECT_TRUE(Matches(standard.Findings()[2],
                        {Severity::Warning, "PVLX.dll", "this account may not read its access list: run VRNCheck.exe "
                                                        "as an administrator to judge it."}))
        << Describe(standard);
    // The same failure seen by an administrator. There is no account with more rights to send the
    // user to, so the unreadable list becomes an error with its code.
    CheckReport admin;
    CheckFolderTrust(s.folder, Admin(), read, admin);
    EXPECT_TRUE(Matches(admin.Findings()[2], {Severity::Error, "PVLX.dll", "(LastError=5)"})) << Describe(admin);
}

TEST(CheckerTrust, ALinkAboveTheFolderIsTheProgramsRefusal) {
    Stage s("trust-link");
    TrustReader read = FileTrustReader();
    const std::string above = s.folder.substr(0, s.folder.rfind('\\'));
    // The original function is kept in a copy before its place is taken. Calling read.attributes
    // from inside the replacement would call the replacement itself without end.
    auto attributes = read.attributes;
    read.attributes = [&](const std::string& path, DWORD* a) {
        DWORD error = attributes(path, a);
        // The bit is added to the folder's real attributes, so it still reads as a folder, and no
        // link has to be created, which may need rights the test account lacks.
        if (path == above) *a |= FILE_ATTRIBUTE_REPARSE_POINT;
        return error;
    };
    // Each path gets the same closed list, owned by and open to administrators only. The link is
    // then the only reason left for a refusal, and the count of one error below proves it.
    read.security = [](const std::string&, PSECURITY_DESCRIPTOR* sd) -> DWORD {
        return ::ConvertStringSecurityDescriptorToSecurityDescriptorA("O:BAD:(A;OICI;FA;;;BA)", SDDL_REVISION_1, sd,
                                                                     nullptr)
                   ? ERROR_SUCCESS
                   : ::GetLastError();
    };
    CheckReport report;
    CheckFolderTrust(s.folder, Admin(), read, report);
    EXPECT_EQ(report.Count(Severity::Error), 1) << Describe(report);
    bool found = false;
    // Both parts are asked of the same finding: the message about the link, and the program's log
    // line with the path followed by "ReparsePoint" where an access finding would name an account
    // and its rights.
    for (const Finding& f : report.Findings())
        found |= Matches(f, {Severity::Error, above,
                             "is a junction or symbolic link (ReparsePoint): the program refuses to start with message "
                             "16"}) &&
                 f.what.find("( Path=" + above + " ReparsePoint ) => end @@@") != std::string::npos;
    EXPECT_TRUE(found) << Describe(report);
}

// VRNCheck.exe's own folder, judged before anything else: open, the check stops.
TEST(CheckerTrust, ItsOwnFolderOpenStopsTheCheck) {
    Stage s("own");
    const std::string kProtected = "O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)";
    const std::string kOpen = "O:BAD:(A;;FA;;;BA)(A;;0x1301bf;;;WD)";
    // Stands for a folder to be checked that is not the checker's own. It need not exist: the test
    // requires that no path beginning with it is ever asked about.
    const std::string program = "C:\\Program Files\\VRNCreator";
    // Each row sets which folder is checked, what the list of the checker's own folder says and
    // whether the account is elevated. An unreadable list stops an elevated check, but one without
    // elevation goes on, with a warning only if it checks another folder.
    struct Case {
        const char* name;
        std::string checked;  // the folder checked
        std::string rule;     // the rule of the own folder; empty: it cannot be read
        bool elevated;
        bool goesOn;
        Expected expected;  // of the one finding; no finding when `where` is empty
    } cases[] = {
        {"protected", s.folder, kProtected, true, true, {Severity::Ok, "", ""}},
        {"open, checking itself", s.folder, kOpen, true, false,
         {Severity::Error, "", "other accounts may change it (Account=S-1-1-0 Rights=0x001301BF): the program refuses "
                               "to start with message 16 \"The program folder can be changed by other users. The "
                               "software cannot start. Ask the administrator to protect the program folder.\", and "
                               "runs no del_debug2.bat. VRNCheck.exe runs from this folder and checks nothing further. "
                               "Log: [InitInstance                  ] @@@ ERROR : The program folder is open to other "
                               "accounts ( Path=" + s.folder + " Account=S-1-1-0 Rights=0x001301BF ) => end @@@"}},
        {"open, checking another folder", program, kOpen, true, false,
         {Severity::Error, "", "other accounts may change it (Account=S-1-1-0 Rights=0x001301BF): VRNCheck.exe runs "
                               "from this folder and checks nothing further: run a VRNCheck.exe from a folder only "
                               "the administrators may change."}},
        {"unreadable, elevated", program, "", true, false, {Severity::Error, "", "(LastError=5): VRNCheck.exe runs"}},
        // Not elevated, the check runs with this account's rights only.
        {"unreadable, checking itself", s.folder, "", false, true, {Severity::Ok, "", ""}},
        {"unreadable, checking another folder", program, "", false, true,
         {Severity::Warning, "", "this account may not read the access list of VRNCheck.exe's folder"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Records the order of the questions, so that the test can tell whose folder was judged
        // and not only what the verdict was.
        std::vector<std::string> asked;
        SecurityReader read = [&](const std::string& path, PSECURITY_DESCRIPTOR* sd) -> DWORD {
            asked.push_back(path);
            // Here an empty rule means an unreadable list for each path that is asked about, the
            // parents included.
            if (c.rule.empty()) return ERROR_ACCESS_DENIED;
            PSECURITY_DESCRIPTOR made = nullptr;
            if (!::ConvertStringSecurityDescriptorToSecurityDescriptorA(c.rule.c_str(), SDDL_REVISION_1, &made, nullptr))
                return ::GetLastError();
            *sd = made;
            return ERROR_SUCCESS;
        };
        CheckReport report;
        EXPECT_EQ(CheckOwnFolder(s.folder, c.checked, c.elevated ? Admin() : Checker{false, nullptr}, read, report),
                  c.goesOn);
        // The own folder is judged, never the one checked.
        ASSERT_FALSE(asked.empty());
        // The own folder has to be the first one asked about. The folders above it may follow; the
        // loop below only excludes paths that begin with the folder to be checked.
        EXPECT_EQ(asked[0], s.folder);
        for (const std::string& path : asked) {
            // When the checker looks at its own folder the two are the same path, and the
            // comparison would fail by design, so it applies only to the rows with another folder.
            if (c.checked != s.folder) {
                EXPECT_NE(path.rfind(c.checked, 0), 0u) << path;
            }
        }
        // An empty expected text marks the rows that must stay silent. The place is empty in all
        // rows and says nothing here; it is filled in below.
        if (c.expected.what.empty()) {
            EXPECT_TRUE(report.Findings().empty()) << Describe(report);
            continue;
        }
        ASSERT_EQ(report.Findings().size(), 1u) << Describe(report);
        // The rows are constant, so the place is set in a copy: each finding of this check has to
        // end with the checker's own folder.
        Expected expected = c.expected;
        expected.where = s.folder;
        EXPECT_TRUE(Matches(report.Findings()[0], expected)) << Describe(report);
    }
}

// ---------------------------------------------------------------------------------------
// The data roots, walked through a made-up file system.

namespace {

// Folders by path: what opening each gives; a folder not listed is missing.
class FakeFolders : public IFolderSystem {
public:
    // Keyed by the full path without a closing backslash, as "C:\Velmarintek\Printer", because
    // that is how the walk below puts its paths together.
    std::map<std::string, FolderFacts> folders;
    bool driveMissing = false;
    // Puts the walk back at the drive. Only the two characters "C:" are kept, since each further
    // step adds its own backslash; with the root's backslash left in, the paths would have two and
    // match no entry.
    DWORD OpenTop(const std::string& top) override {
        m_at = top.substr(0, 2);
        return driveMissing ? ERROR_PATH_NOT_FOUND : 0;
    }
    // The position moves on only when the folder opens without error. After "C:" the name
    // "Velmarintek" is looked up as "C:\Velmarintek", and if that is listed, "Printer" is next
    // looked up below it. A link or a foreign owner is no error here: such facts are handed back
    // for the caller to judge.
    FolderFacts OpenNext(const std::string& name) override {
        auto it = folders.find(m_at + "\\" + name);
        FolderFacts facts;
        // The default for a folder that is not in the map: it counts as missing, which the check
        // reports as OK because the program makes it.
        facts.error = ERROR_FILE_NOT_FOUND;
        if (it != folders.end()) facts = it->second;
        if (!facts.error) m_at += "\\" + name;
        return facts;
    }
    // A check must leave the disk as it is, so a call here fails the test at once. The error it
    // returns keeps a walk from going on as if the folder had been made.
    DWORD MakeNext(const std::string&) override {
        ADD_FAILURE() << "the check made a folder";
        return ERROR_ACCESS_DENIED;
    }
    // Returns at once, so the case of a folder held by another program costs no waiting time.
    void Pause(DWORD) override {}
    bool KeepsAccessRules() override { return keepsRules; }
    // True for drives that store owners and access lists. With false, an owner that is not trusted
    // is no longer held against a folder.
    bool keepsRules = true;

private:
    std::string m_at;
};

// The defaults describe a good folder, so a row names only what is wrong with it: Facts(true) is a
// link, Facts(false, false) a folder of another owner, and an error has to come as the third
// value.
FolderFacts Facts(bool link, bool trusted = true, DWORD error = 0) {
    FolderFacts f;
    f.link = link;
    f.trustedOwner = trusted;
    f.error = error;
    return f;
}

}  // namespace

// Walks the path of the data root level by level as the fake gives it. Two rows carry the same
// facts with opposite results: an untrusted owner is an error on a drive with access rules, and
// accepted on one that keeps none.
TEST(CheckerDataRoot, WalkedAsStartUpWalksIt) {
    const std::string noLog = "the program runs without a log file, and at level 3 without its destination folder. "
                              "Event log: VRNCreator runs without a log file : ";
    struct Case {
        const char* name;
        char drive;
        std::map<std::string, FolderFacts> folders;
        bool driveMissing;
        // The machine types that run in mode 2. They decide how much a missing drive D: matters:
        // with none it is OK, with "VRN-1280S" it is a warning that names the type.
        std::vector<std::string> mode2;
        bool elevated;
        Expected expected;
        // Stands last and has a default, so that only the row for a drive without access rules has
        // to give it.
        bool keepsRules = true;
    } cases[] = {
        {"present", 'C',
         {{"C:\\Velmarintek", Facts(false)}, {"C:\\Velmarintek\\Printer", Facts(false)},
          {"C:\\Velmarintek\\Printer\\IJCommon", Facts(false)}},
         false, {}, true, {Severity::Ok, "C:\\Velmarintek\\Printer\\IJCommon", "present"}},
        {"a drive without access rules", 'D',
         {{"D:\\Velmarintek", Facts(false, false)}, {"D:\\Velmarintek\\Printer", Facts(false, false)},
          {"D:\\Velmarintek\\Printer\\IJCommon", Facts(false, false)}},
         false, {}, true, {Severity::Ok, "IJCommon", "The drive keeps no access rules (FAT32, exFAT)"}, false},
        {"missing", 'C', {{"C:\\Velmarintek", Facts(false)}}, false, {}, true,
         {Severity::Ok, "IJCommon", "missing (from C:\\Velmarintek\\Printer down): the program makes it"}},
        {"link", 'C', {{"C:\\Velmarintek", Facts(true)}}, false, {}, true,
         {Severity::Error, "C:\\Velmarintek\\Printer\\IJCommon",
          noLog + "a junction or symbolic link is on its path ( Path=C:\\Velmarintek )"}},
        {"foreign owner", 'C', {{"C:\\Velmarintek", Facts(false, false)}}, false, {}, true,
         {Severity::Error, "IJCommon", noLog + "a folder on its path belongs to another account ( Path=C:\\Velmarintek )"}},
        {"held by another program", 'C',
         {{"C:\\Velmarintek", Facts(false)}, {"C:\\Velmarintek\\Printer", Facts(false, true, ERROR_SHARING_VIOLATION)}},
         false, {}, true,
         {Severity::Error, "IJCommon",
          noLog + "a folder on its path is held by another program ( Path=C:\\Velmarintek\\Printer LastError=32 ) : "
                  "close the program that holds it"}},
        {"unreadable, not elevated", 'C', {{"C:\\Velmarintek", Facts(false, true, ERROR_ACCESS_DENIED)}}, false, {},
         false, {Severity::Warning, "C:\\Velmarintek", "run VRNCheck.exe as an administrator"}},
        {"no D: and no mode 2", 'D', {}, true, {}, true, {Severity::Ok, "IJCommon", "no drive D:"}},
        {"no D: for mode 2", 'D', {}, true, {"VRN-1280S"}, true,
         {Severity::Warning, "D:\\Velmarintek\\Printer\\IJCommon",
          "no drive D:: the program runs without a log file in mode 2 (VRN-1280S), and at level 3 without its "
          "destination folder. Event log: VRNCreator runs without a log file : the data root cannot be made ( "
          "DataRoot=D:\\Velmarintek\\Printer\\IJCommon )"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeFolders fs;
        fs.folders = c.folders;
        fs.driveMissing = c.driveMissing;
        fs.keepsRules = c.keepsRules;
        CheckReport report;
        // No account is passed along: whether an owner is trusted has already been settled in the
        // facts, and only the elevation still plays a part, for a folder that may not be read.
        CheckDataRoot(c.drive, fs, Checker{c.elevated, nullptr}, c.mode2, report);
        // One finding for a whole data root, however many levels its path has: the walk stops at
        // the first folder that decides the result.
        ASSERT_EQ(report.Findings().size(), 1u) << Describe(report);
        EXPECT_TRUE(Matches(report.Findings()[0], c.expected)) << Describe(report);
    }
}
