// Command line, print mode names, the supported list's field splitting, the clean-up
// batch file's start and the choice of the log file.
#include <gtest/gtest.h>

#include <cstring>

#include "app/CleanupBatch.h"
#include "app/CommandLine.h"
#include "app/SupportList.h"
#include "app/VRNCreatorApp.h"
#include "framework/Exceptions.h"
#include "log/LogMgr.h"
#include "ui/InputRules.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Takes the list by value because it puts a program name in front, so the cases list only the
// arguments under test. Each call fills a fresh CCommandLine, so no value carries over from one
// case to the next.
CCommandLine Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "VRNCreator.exe");
    CCommandLine cmd;
    fw::ParseArguments(args, cmd);
    return cmd;
}

}  // namespace

TEST(CommandLine, ReadsEveryKeyWithEitherMarker) {
    // The zeros in front of 1234 are dropped; they neither make the number octal nor count as an
    // error.
    CCommandLine c = Parse({"/SN=00001234", "-LANG=japanese", "/M=2", "/LV=4", "/TYPE=ABC", "-PRT=1"});
    EXPECT_EQ(c.m_nSerialNo, 1234);
    EXPECT_STREQ(c.m_szLang, "japanese");
    EXPECT_EQ(c.m_nMode, 2);
    EXPECT_EQ(c.m_nLevel, 4);
    EXPECT_STREQ(c.m_szType, "ABC");
    EXPECT_EQ(c.m_nPrtKey, 1);
    EXPECT_FALSE(c.m_bError);
}

TEST(CommandLine, NumbersFollowAtoiOfTheirFirstCharacters) {
    // At most three characters of the value are read, and a sign or blank counts as one of them:
    // "1234" gives 123 and "-99" just fits. Reading stops at the first character that is no digit,
    // so "2x" gives 2 and "abc" gives 0, without an error.
    struct Case { const char* arg; int mode; } cases[] = {
        {"/M=2x", 2}, {"/M=abc", 0}, {"/M=1234", 123}, {"/M=-99", -99}, {"/M= 7", 7}, {"/M=-1", -1},
    };
    for (const auto& k : cases) EXPECT_EQ(Parse({k.arg}).m_nMode, k.mode) << k.arg;
    EXPECT_EQ(Parse({"/LV=3000"}).m_nLevel, 300);
    EXPECT_EQ(Parse({"/PRT=12"}).m_nPrtKey, 12);
}

TEST(CommandLine, UnrecognisedKeysSetTheErrorFlag) {
    // Keys match in full and by case: "/sn" and "/LANGUAGE" fail although SN and LANG exist, and
    // an empty key counts as unrecognised too.
    for (const char* arg : {"/sn=1", "/LANGUAGE=JAPANESE", "/=5", "/X=1"}) {
        EXPECT_TRUE(Parse({arg}).m_bError) << arg;
    }
}

TEST(CommandLine, ArgumentsWithoutMarkerOrEqualsAreIgnored) {
    // Unlike an unknown key, these leave the error flag clear. A serial number of 0 stands for
    // "not given".
    for (const char* arg : {"/SN", "SN=5", "file.txt", "-"}) {
        CCommandLine c = Parse({arg});
        EXPECT_FALSE(c.m_bError) << arg;
        EXPECT_EQ(c.m_nSerialNo, 0) << arg;
    }
}

TEST(CommandLine, TextValuesAreCutAndLastOccurrenceWins) {
    // Only the first '=' separates key from value, so "/LANG=a=b" keeps "a=b". The second /SN
    // overwrites the first.
    CCommandLine c = Parse({"/TYPE=ABCDEFGHIJKLMNOPQRSTUVWXYZ", "/SN=1", "/SN=2", "/LANG=a=b"});
    EXPECT_STREQ(c.m_szType, "ABCDEFGHIJKLMNOPQRS");  // 19 characters
    EXPECT_EQ(c.m_nSerialNo, 2);
    EXPECT_STREQ(c.m_szLang, "a=b");
    EXPECT_STREQ(Parse({"/TYPE="}).m_szType, "");
}

TEST(CommandLine, OverlongArgumentIsCutSafely) {
    std::string huge = "/LANG=" + std::string(5000, 'x');
    CCommandLine c = Parse({huge});
    EXPECT_EQ(std::string(c.m_szLang), std::string(31, 'x'));
    // The 300 letters after the number must not spoil it: reading ends at the first 'x'.
    EXPECT_EQ(Parse({"/SN=42" + std::string(300, 'x')}).m_nSerialNo, 42);
}

TEST(CommandLine, SplitsByWindowsRules) {
    // Quotes may enclose part of an argument or all of it; both times they are removed and the
    // blank inside does not split. The program name is args[0], which makes four entries.
    auto args = fw::SplitCommandLine(L"prog.exe /TYPE=\"A B\" \"/SN=7\" plain");
    ASSERT_EQ(args.size(), 4u);
    EXPECT_EQ(args[1], "/TYPE=A B");
    EXPECT_EQ(args[2], "/SN=7");
    EXPECT_EQ(args[3], "plain");
}

TEST(App, PrintModeNamesByIndex) {
    CVRNCreatorApp* app = GetVRNApp();
    const char* names[] = {"T1", "T2", "T3"};
    for (int i = 0; i < 3; ++i) {
        app->m_nPrtKey = static_cast<PrtKey>(i);
        EXPECT_EQ(app->GetPrtKeyName(), names[i]);
    }
    for (int bad : {-1, 3}) {
        app->m_nPrtKey = static_cast<PrtKey>(bad);
        EXPECT_THROW(app->GetPrtKeyName(), fw::InvalidArgException) << bad;
    }
    app->m_nPrtKey = PRT_KEY_NONE;
}

TEST(App, SetLangKeepsAtMost31Characters) {
    CVRNCreatorApp* app = GetVRNApp();
    app->SetLang(std::string(40, 'J').c_str());
    EXPECT_EQ(std::string(app->m_szLang), std::string(31, 'J'));
    // Replaces the 31 letters, which would otherwise stay in the shared application object for
    // later tests.
    app->SetLang("ENGLISH");
}

TEST(SupportList, SplitsFieldsLikeTheProfileLists) {
    using V = std::vector<std::string>;
    // Runs of commas count as one and leading commas vanish. Blanks and tabs are dropped before a
    // field but kept after it ("1 "). A field of blanks only becomes an empty string and ends the
    // list, so "ABC, ,1" loses its 1. An empty entry still gives one empty field, so the result
    // has a first element in every case here.
    struct Case { const char* entry; V fields; } cases[] = {
        {"ABC,1", V{"ABC", "1"}},
        {"ABC,,1", V{"ABC", "1"}},
        {"ABC, 1", V{"ABC", "1"}},
        {"ABC,1 ,x", V{"ABC", "1 ", "x"}},
        {",,ABC,1", V{"ABC", "1"}},
        {"ABC", V{"ABC"}},
        {"ABC,", V{"ABC"}},
        {"", V{""}},
        {"ABC, ,1", V{"ABC", ""}},
        {"\tABC,\t0", V{"ABC", "0"}},
    };
    for (const auto& k : cases) EXPECT_EQ(SplitSupportEntry(k.entry), k.fields) << '"' << k.entry << '"';
}

TEST(CleanupBatch, PathAndHiddenStart) {
    EXPECT_EQ(CleanupBatchPath("C:\\Prog"), "C:\\Prog\\del_debug2.bat");
    EXPECT_EQ(CleanupBatchPath("C:\\Prog\\"), "C:\\Prog\\del_debug2.bat");
    STARTUPINFOA si = HiddenStartupInfo();
    EXPECT_EQ(si.cb, sizeof si);
    // Windows ignores wShowWindow unless this flag is set, so SW_HIDE alone would not hide the
    // window.
    EXPECT_EQ(si.dwFlags, static_cast<DWORD>(STARTF_USESHOWWINDOW));
    EXPECT_EQ(si.wShowWindow, SW_HIDE);
    // The interpreter would start without the file: a missing one is refused up front.
    DWORD error = 0;
    // The folder itself is missing here, hence ERROR_PATH_NOT_FOUND and not ERROR_FILE_NOT_FOUND.
    EXPECT_FALSE(StartCleanupBatch("C:\\no\\such\\folder\\del_debug2.bat", "C:\\", &error));
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

// In the expected command line, /d keeps cmd.exe from running the registry's AutoRun commands and
// /v:off leaves an exclamation mark in a path as plain text. /c strips the outer pair of quotes,
// which is why the batch path carries two.
TEST(CleanupBatch, RunsThroughTheSystemInterpreterWithoutAutoRun) {
    char system[MAX_PATH] = {};
    // A return of 0 means failure; going on would compare against a bare "\cmd.exe".
    ASSERT_GT(GetSystemDirectoryA(system, MAX_PATH), 0u);
    EXPECT_EQ(SystemCommandInterpreter(), std::string(system) + "\\cmd.exe");
    // Blanks and an ampersand stay inside the quotes that /c leaves.
    EXPECT_EQ(CleanupBatchCommandLine("C:\\windows\\system32\\cmd.exe", "D:\\Tools & Co\\del_debug2.bat"),
              "\"C:\\windows\\system32\\cmd.exe\" /d /v:off /c \"\"D:\\Tools & Co\\del_debug2.bat\"\"");
}

TEST(StartLogging, LogFileOrTheReasonThereIsNone) {
    const std::string root = "C:\\Velmarintek\\Printer\\IJCommon";
    const std::string folder = root + "\\Log\\20260102";
    auto walk = [](WalkRefusal why, const std::string& path) {
        WalkResult r;
        r.refusal = why;
        r.path = path;
        return r;
    };
    WalkResult held = walk(WalkRefusal::Held, "C:\\Velmarintek");
    // The code reaches the message as LastError=32.
    held.error = ERROR_SHARING_VIOLATION;
    // Each case fills either path or noFile, never both. For a folder that cannot be made, the
    // refused path picks the wording: at or above the drive's data root it is "the data root",
    // below it "the log folder". The last case passes the walk but fails on length: 31 characters
    // of root, a backslash and 250 more make 282, beyond MAX_PATH (260).
    struct Case { char drive; std::string folder; WalkResult walk; std::string path, noFile; } cases[] = {
        {'C', folder, WalkResult(), folder + "\\VRNCreator.txt", ""},
        {'D', "D:\\Velmarintek\\Printer\\IJCommon\\Log\\20260102", walk(WalkRefusal::CannotMake, "D:\\Velmarintek"), "",
         "VRNCreator runs without a log file : the data root cannot be made ( DataRoot=D:\\Velmarintek\\Printer\\IJCommon )"},
        {'C', folder, walk(WalkRefusal::NotAFolder, root), "",
         "VRNCreator runs without a log file : the data root cannot be made ( DataRoot=" + root + " )"},
        {'C', folder, walk(WalkRefusal::CannotMake, root + "\\Log"), "",
         "VRNCreator runs without a log file : the log folder cannot be made ( DataRoot=" + root + " )"},
        {'C', folder, walk(WalkRefusal::Link, "C:\\Velmarintek"), "",
         "VRNCreator runs without a log file : a junction or symbolic link is on its path ( Path=C:\\Velmarintek )"},
        {'C', folder, walk(WalkRefusal::ForeignOwner, root + "\\Log"), "",
         "VRNCreator runs without a log file : a folder on its path belongs to another account ( Path=" + root +
             "\\Log ) : an administrator removes the folder, which the program then makes anew, or makes the "
             "Administrators its owner"},
        {'C', folder, held, "",
         "VRNCreator runs without a log file : a folder on its path is held by another program ( Path=C:\\Velmarintek "
         "LastError=32 ) : close the program that holds it, or sign out the user who runs it, and start VRNCreator "
         "again"},
        {'C', root + "\\" + std::string(250, 'x'), WalkResult(), "",
         "VRNCreator runs without a log file : the path is too long ( LogFolder=" + root + "\\" + std::string(250, 'x') +
             " )"},
    };
    for (const auto& k : cases) {
        LogFileChoice choice = ChooseLogFile(k.drive, k.folder, k.walk);
        EXPECT_EQ(choice.path, k.path) << k.walk.path;
        EXPECT_EQ(choice.noFile, k.noFile) << k.walk.path;
    }
}

namespace {
std::vector<std::string> g_events;
// Stores an event as "type/category text", so an error event (type 1) of category 0 begins with
// "1/0 ".
void CaptureEvent(WORD type, int category, const char* format, va_list args) {
    char message[1024];
    vsnprintf(message, sizeof message, format, args);
    g_events.push_back(std::to_string(type) + "/" + std::to_string(category) + " " + message);
}
}  // namespace

TEST(StartLogging, WithoutALogFileTheEventLogSaysSoOnce) {
    // Drive D:'s data root is a file here, so no log folder can be made below it.
    const std::string root = "D:\\Velmarintek\\Printer\\IJCommon";
    const std::string kept = root + ".kept-by-test";
    CreateDirectoryA("D:\\Velmarintek", nullptr);
    CreateDirectoryA("D:\\Velmarintek\\Printer", nullptr);
    bool moved = MoveFileA(root.c_str(), kept.c_str()) != FALSE;
    HANDLE blocker = CreateFileA(root.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(blocker, INVALID_HANDLE_VALUE);
    CloseHandle(blocker);

    g_events.clear();
    EventReporterFn previous = SetEventReporter(CaptureEvent);
    {
        CVRNCreatorApp app;
        app.m_nMode = MODE_2;
        EXPECT_EQ(app.StartLogging(), 1);
        GetLogMgr()->Print(1, "[%-30s] nowhere", "Test");
        DestroyLogMgr();
    }
    SetEventReporter(previous);
    DeleteFileA(root.c_str());
    if (moved) MoveFileA(kept.c_str(), root.c_str());

    EXPECT_EQ(g_events, std::vector<std::string>{"1/0 VRNCreator runs without a log file : the data root cannot be made "
                                                 "( DataRoot=D:\\Velmarintek\\Printer\\IJCommon )"});
}

TEST(CommandLine, SerialNumberOutsideItsRangeCountsAsNotGiven) {
    // The range is 1 to 99999999, eight digits. Longer values give 0 and neither wrap nor
    // saturate: 2147483648 would turn negative in a 32-bit int. Trailing letters are tolerated
    // here ("12ab" gives 12), whereas ParseSerialNo refuses them.
    struct Case { const char* arg; int serialNo; } cases[] = {
        {"/SN=1", 1}, {"/SN=99999999", 99999999}, {"/SN=00001234", 1234}, {"/SN=12ab", 12},
        {"/SN=-5", 0}, {"/SN=0", 0}, {"/SN=100000000", 0}, {"/SN=2147483648", 0}, {"/SN=99999999999", 0},
        {"/SN=-99999999999", 0}, {"/SN=99999999999999999999999999999", 0}, {"/SN=abc", 0},
    };
    for (const auto& k : cases) EXPECT_EQ(Parse({k.arg}).m_nSerialNo, k.serialNo) << k.arg;
}

TEST(InputRules, MachineTypeNameIsANameNotAPath) {
    for (const char* name : {"VRN-DEMO", "ABC", "a b.c", "..", "X_1", "\x83\x5C"}) {  // ソ ends in 0x5C
        EXPECT_TRUE(IsUsableMachineTypeName(name, 932)) << name;
    }
    EXPECT_FALSE(IsUsableMachineTypeName("", 932));
    // Each character a file name cannot hold, anywhere in the name.
    for (char bad : std::string("\\/:*?\"<>|\r\n\t\x01\x1F\x7F")) {
        // The character is tried alone, in the middle and at the end, so a check of one position
        // only would fail.
        for (const std::string& name : {std::string(1, bad), "AB" + std::string(1, bad) + "C", "AB" + std::string(1, bad)})
            EXPECT_FALSE(IsUsableMachineTypeName(name, 932)) << static_cast<int>(bad) << " in " << name;
    }
    EXPECT_FALSE(IsUsableMachineTypeName("C:\\Temp\\X", 932));
    // The line break would let the rest of the name appear as a log line of its own.
    EXPECT_FALSE(IsUsableMachineTypeName("X\r\n[Forged] line", 932));
    // The trail byte 0x5C is a separator in a single-byte code page; a lone lead byte is half a character.
    EXPECT_FALSE(IsUsableMachineTypeName("\x83\x5C", 1252));
    EXPECT_FALSE(IsUsableMachineTypeName("AB\x83", 932));
}

TEST(InputRules, JapaneseNameCutAtItsByteLimitKeepsWholeCharacters) {
    // "機種" (Shift-JIS 8B 40 8E ED) after an odd number of single bytes.
    const char name[] = "ABC\x8B\x40\x8E\xED";
    // The size includes the terminator. Size 7 leaves six bytes: "ABC" and the first character
    // take five, and the sixth would be half of the second, so it stays unused. Size 1 has room
    // for the terminator only.
    struct Case { size_t size; const char* kept; } cases[] = {
        {8, "ABC\x8B\x40\x8E\xED"}, {7, "ABC\x8B\x40"}, {6, "ABC\x8B\x40"}, {5, "ABC"}, {4, "ABC"}, {1, ""},
    };
    for (const auto& c : cases) {
        char out[16];
        // Filling the buffer first makes a missing terminator show up in the comparison.
        std::memset(out, 'x', sizeof out);
        CopyTruncatedChars(out, c.size, name, 932);
        EXPECT_STREQ(out, c.kept) << c.size;
    }
    // A TYPE value of 20 double-byte characters keeps 9 of them (18 bytes), not 9 and a half.
    std::string type = "/TYPE=";
    for (int i = 0; i < 20; ++i) type += "\x8B\x40";
    // Parse is given no code page, so the count of 18 is checked only where the system's ANSI code
    // page is 932.
    if (::GetACP() == 932) {
        EXPECT_EQ(std::strlen(Parse({type}).m_szType), 18u);
    }
    // Single-byte code pages cut at the byte.
    char out[4];
    CopyTruncatedChars(out, sizeof out, "\x8B\x40\x8E\xED", 1252);
    EXPECT_STREQ(out, "\x8B\x40\x8E");
}

TEST(InputRules, LogTextCannotStartALineOfItsOwn) {
    EXPECT_EQ(LogSafeText("VRN-DEMO"), "VRN-DEMO");
    // A control character turns into a visible \x and two upper-case hex digits, so CR LF no
    // longer breaks the line.
    EXPECT_EQ(LogSafeText("A\r\nB\tC\x7F"), "A\\x0D\\x0AB\\x09C\\x7F");
    // Bytes from 0x80 up pass unchanged, which keeps Japanese names readable.
    EXPECT_EQ(LogSafeText("\x8B\x40"), "\x8B\x40");
}

// The three decimal readers side by side: one text, three rules. A fold of them into one
// would change a column.
TEST(InputRules, DecimalReadersKeepTheirOwnRules) {
    // The lowest int is written as -kMax - 1 because 2147483648 does not fit an int before the
    // minus is applied.
    const int kMax = 2147483647;
    struct Case { const char* text; int decimal; int option; int serial; } cases[] = {
        {"1234", 1234, 123, 1234},        // the option reads three characters
        {" 12 ", 12, 12, 12},             // blanks around
        {"12a", 12, 12, 0},               // the field takes digits only
        {"a12", 0, 0, 0},
        {"+7", 7, 7, 7},
        {"-5", -5, -5, 0},                // the field takes serial numbers only
        {"\n7", 7, 7, 0},                 // C's white space; the field's blanks are space and tab
        {"", 0, 0, 0},
        {"99999999999", kMax, 999, 0},    // saturates; out of the field's range
        {"-99999999999", -kMax - 1, -99, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadDecimal(c.text), c.decimal) << '"' << c.text << '"';
        // The limit of 3 includes blanks and the sign: " 12 " is read as " 12", and "-99999999999"
        // as "-99".
        EXPECT_EQ(ReadOptionNumber(c.text, 3), c.option) << '"' << c.text << '"';
        EXPECT_EQ(ParseSerialNo(c.text), c.serial) << '"' << c.text << '"';
    }
}
