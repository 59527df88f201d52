// The configuration file beside the program, the supported-list lookup on top of it,
// and the template of the machine type entry dialog.
//
// The program's folder is this test program's folder, so the fixture writes
// "VRNCreator.ini" there and removes it after each test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/VRNCreatorApp.h"
#include "framework/Exceptions.h"
#include "framework/Text.h"
#include "res/resource.h"
#include "support/Files.h"
#include "unit/dialog_template.h"

namespace {

class IniFile : public ::testing::Test {
protected:
    void SetUp() override {
        char buf[MAX_PATH];
        ASSERT_GT(app->GetIniPath(buf, sizeof buf), 0);
        path = buf;
        Remove();
    }
    void TearDown() override { Remove(); }

    void Remove() const {
        ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileA(path.c_str());
    }
    // Replaces the file's whole content, as an administrator's editor would.
    void Write(const std::string& text) const {
        ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        HANDLE f = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(f, INVALID_HANDLE_VALUE);
        DWORD n = 0;
        ::WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &n, nullptr);
        ::CloseHandle(f);
    }
    bool Exists() const { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

    CVRNCreatorApp* app = GetVRNApp();
    std::string path;
};

// "a\nb" -> "a\r\nb\r\n" under a section line.
std::string Section(const char* name, const std::string& lines) {
    std::string out = std::string("[") + name + "]\r\n";
    size_t start = 0;
    while (start <= lines.size()) {
        size_t end = lines.find('\n', start);
        if (end == std::string::npos) end = lines.size();
        if (end > start) out += lines.substr(start, end - start) + "\r\n";
        start = end + 1;
    }
    return out;
}

using testfiles::ReadAll;

}  // namespace

TEST_F(IniFile, PathIsTheProgramsFolderAndFileName) {
    char module[MAX_PATH];
    DWORD n = ::GetModuleFileNameA(nullptr, module, MAX_PATH);
    ASSERT_GT(n, 0u);
    std::string expected(module, n);
    expected = expected.substr(0, expected.rfind('\\')) + "\\VRNCreator.ini";

    char buf[MAX_PATH];
    std::memset(buf, 'x', sizeof buf);
    int len = app->GetIniPath(buf, sizeof buf);
    EXPECT_EQ(std::string(buf), expected);
    EXPECT_EQ(len, static_cast<int>(expected.size()));
    // A buffer too small for the whole path gets nothing rather than a cut path.
    char small[8];
    std::memset(small, 'x', sizeof small);
    EXPECT_EQ(app->GetIniPath(small, sizeof small), 0);
    EXPECT_EQ(small[sizeof small - 1], '\0');
}

TEST_F(IniFile, MissingFileGivesEveryDefault) {
    ASSERT_FALSE(Exists());
    EXPECT_EQ(app->GetIniInt("SCANNER", "NUM"), -1);
    EXPECT_EQ(app->GetIniInt("BANDCORRECT", "MAKETYPE"), -1);
    EXPECT_EQ(app->GetIniString("SCANNER", "00"), "");
    EXPECT_EQ(app->GetIniString("DATA_PATH", "PATH"), "");
    RunMode mode = static_cast<RunMode>(99);  // no mode: the lookup must set it
    std::string found = "junk";
    EXPECT_FALSE(app->FindSupportPrt("ABC", &mode, &found));
    EXPECT_EQ(mode, -1);
    EXPECT_EQ(found, "");
    EXPECT_FALSE(Exists());  // reading never creates the file
}

TEST_F(IniFile, ValuesAreReadAnewAtEveryUse) {
    Write(Section("SCANNER", "NUM=1\n00=ES-A1"));
    EXPECT_EQ(app->GetIniInt("SCANNER", "NUM"), 1);
    EXPECT_EQ(app->GetIniString("SCANNER", "00"), "ES-A1");
    EXPECT_EQ(app->GetIniString("SCANNER", "01"), "");  // missing key in an existing file
    EXPECT_EQ(app->GetIniInt("WIDTH", "NUM"), -1);

    Write(Section("SCANNER", "NUM=2\n00=ES-B2\n01=ES-C3"));
    EXPECT_EQ(app->GetIniInt("SCANNER", "NUM"), 2);
    EXPECT_EQ(app->GetIniString("SCANNER", "00"), "ES-B2");
    EXPECT_EQ(app->GetIniString("SCANNER", "01"), "ES-C3");
}

TEST_F(IniFile, ValuesFollowTheProfileRules) {
    Write(Section("BANDCORRECT", "MAKETYPE=3x\nA=abc\nB=\nC=  7  ") +
          Section("DATA_PATH", "PATH=  " + std::string(300, 'p') + "  "));
    EXPECT_EQ(app->GetIniInt("BANDCORRECT", "MAKETYPE"), 3);
    EXPECT_EQ(app->GetIniInt("BANDCORRECT", "A"), 0);  // present without digits: 0, not the default
    EXPECT_EQ(app->GetIniInt("BANDCORRECT", "C"), 7);
    EXPECT_EQ(app->GetIniString("BANDCORRECT", "B"), "");
    EXPECT_EQ(app->GetIniString("DATA_PATH", "PATH"), std::string(255, 'p'));  // 256-byte buffer
}

TEST_F(IniFile, WriteCreatesAMissingFile) {
    ASSERT_FALSE(Exists());
    app->WriteIniString("DATA_PATH", "PATH", "C:\\Tables\\ABC_00001234.VRN");
    EXPECT_TRUE(Exists());
    EXPECT_EQ(app->GetIniString("DATA_PATH", "PATH"), "C:\\Tables\\ABC_00001234.VRN");
}

TEST_F(IniFile, WriteClearsReadOnlyAndHiddenAndKeepsTheRest) {
    Write(Section("SUPPORT_PRT", "NUM=1\n00=ABC,1") + Section("DATA_PATH", "PATH=C:\\old\\ABC_00000001.VRN"));
    ASSERT_TRUE(::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    DWORD before = ::GetFileAttributesA(path.c_str());
    ASSERT_TRUE(before & FILE_ATTRIBUTE_READONLY);

    app->WriteIniString("DATA_PATH", "PATH", "D:\\new\\ABC_00000002.VR3");

    DWORD after = ::GetFileAttributesA(path.c_str());
    EXPECT_FALSE(after & FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(after & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(after & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_NORMAL |
                                          FILE_ATTRIBUTE_ARCHIVE),
              before & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_NORMAL |
                                           FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_EQ(app->GetIniString("DATA_PATH", "PATH"), "D:\\new\\ABC_00000002.VR3");
    EXPECT_EQ(app->GetIniString("SUPPORT_PRT", "00"), "ABC,1");
}

// The supported-list lookup, case by case: the SUPPORT_PRT section, the typed name and
// what comes back (1 found, 0 not found, -1 the invalid-argument exception).
TEST_F(IniFile, SupportedListLookup) {
    struct Case {
        const char* list;
        const char* name;
        int result;
        int mode;
        const char* found;
    } cases[] = {
        // A flag of 1 gives mode 2, any other flag mode 0; names compare exactly.
        {"NUM=2\n00=ABC,1\n01=XYZ,0", "ABC", 1, 2, "ABC"},
        {"NUM=2\n00=ABC,1\n01=XYZ,0", "XYZ", 1, 0, "XYZ"},
        {"NUM=2\n00=ABC,1\n01=XYZ,0", "abc", 0, -1, ""},
        {"NUM=2\n00=ABC,1\n01=XYZ,0", " ABC", 0, -1, ""},
        {"NUM=2\n00=ABC,1\n01=XYZ,0", "ABC ", 0, -1, ""},
        {"NUM=2\n00=ABC,1\n01=XYZ,0", "", 0, -1, ""},
        {"NUM=2\n00=ABC,1\n01=XYZ,0", "ABC,1", 0, -1, ""},
        // Field splitting: runs of commas, leading blanks and tabs, trailing blanks kept.
        {"NUM=1\n00=ABC,,1", "ABC", 1, 2, "ABC"},
        {"NUM=1\n00=ABC, 1", "ABC", 1, 2, "ABC"},
        {"NUM=1\n00=ABC,\t1", "ABC", 1, 2, "ABC"},
        {"NUM=1\n00=ABC,1 ,x", "ABC", 1, 0, "ABC"},
        {"NUM=1\n00=,,ABC,1", "ABC", 1, 2, "ABC"},
        {"NUM=1\n00=ABC,11", "ABC", 1, 0, "ABC"},
        {"NUM=1\n00=ABC , 1", "ABC", 0, -1, ""},
        {"NUM=1\n00=ABC, ,1", "ABC", 1, 0, "ABC"},  // the empty second field ends the list
        // The mode of an earlier entry does not stay with a later match.
        {"NUM=2\n00=AAA,1\n01=BBB,0", "BBB", 1, 0, "BBB"},
        // An entry without a second field, reached by the lookup, is refused, even the match.
        {"NUM=2\n00=ABC\n01=XYZ,1", "XYZ", -1, 0, ""},
        {"NUM=2\n00=ABC\n01=XYZ,1", "ABC", -1, 0, ""},
        {"NUM=2\n00=ABC,\n01=XYZ,1", "XYZ", -1, 0, ""},
        {"NUM=2\n00=ABC,1\n01=", "QQQ", -1, 0, ""},
        // ... but one after the match is never read.
        {"NUM=2\n00=ABC,1\n01=XYZ", "ABC", 1, 2, "ABC"},
        // NUM beyond the existing entries: found before the gap, refused at the gap.
        {"NUM=3\n00=ABC,1\n01=XYZ,0", "ABC", 1, 2, "ABC"},
        {"NUM=3\n00=ABC,1\n01=XYZ,0", "XYZ", 1, 0, "XYZ"},
        {"NUM=3\n00=ABC,1\n01=XYZ,0", "QQQ", -1, 0, ""},
        // Entry keys have two digits at least: "1" is not entry 1.
        {"NUM=2\n00=ABC,1\n1=XYZ,0", "XYZ", -1, 0, ""},
        // No NUM, or none above 0: nothing is supported and no entry is read.
        {"00=ABC,1", "ABC", 0, -1, ""},
        {"NUM=0\n00=ABC,1", "ABC", 0, -1, ""},
        {"NUM=-2\n00=ABC,1", "ABC", 0, -1, ""},
        {"NUM=x\n00=ABC", "ABC", 0, -1, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string("list \"") + k.list + "\" name \"" + k.name + "\"");
        Write(Section("SUPPORT_PRT", k.list));
        RunMode mode = static_cast<RunMode>(99);  // no mode: the lookup must set it
        std::string found = "junk";
        if (k.result < 0) {
            EXPECT_THROW(app->FindSupportPrt(k.name, &mode, &found), fw::InvalidArgException);
            continue;
        }
        EXPECT_EQ(app->FindSupportPrt(k.name, &mode, &found), k.result);
        EXPECT_EQ(mode, k.mode);
        EXPECT_EQ(found, k.found);
    }
}

TEST_F(IniFile, SupportedListIsReadUpToItsFirstMissingEntryWhateverNum) {
    std::string entries;
    for (int i = 0; i <= 101; ++i) entries += fw::Format("%02d=M%03d,%d\n", i, i, i >= 100 ? 1 : 0);
    RunMode mode = MODE_NORMAL;
    std::string found;
    for (const char* num : {"NUM=102\n", "NUM=2147483647\n"}) {
        Write(Section("SUPPORT_PRT", num + entries));
        EXPECT_TRUE(app->FindSupportPrt("M007", &mode, &found)) << num;
        EXPECT_EQ(mode, 0);
        // Keys "100" and "101": three digits, found like any other entry.
        for (const char* name : {"M100", "M101"}) {
            EXPECT_TRUE(app->FindSupportPrt(name, &mode, &found)) << num << name;
            EXPECT_EQ(mode, 2);
            EXPECT_EQ(found, name);
        }
    }
    // A name that is not listed: NUM 102 ends the lookup after the last entry; a larger
    // NUM reaches the missing entry "102", which ends it with the exception.
    Write(Section("SUPPORT_PRT", "NUM=102\n" + entries));
    EXPECT_FALSE(app->FindSupportPrt("QQQ", &mode, &found));
    EXPECT_EQ(mode, -1);
    Write(Section("SUPPORT_PRT", "NUM=2147483647\n" + entries));
    EXPECT_THROW(app->FindSupportPrt("QQQ", &mode, &found), fw::InvalidArgException);
}

// The shipped sample: what a new installation starts from, and what the demo uses.
TEST_F(IniFile, SampleConfigurationIsCompleteAndSurvivesTheWrite) {
    const std::string config = testfiles::FromUnixPathA(VRN_CONFIG_DIR);
    ASSERT_TRUE(::CopyFileA((config + "\\VRNCreator.ini").c_str(), path.c_str(), FALSE));
    const std::string before = ReadAll(path);

    RunMode mode = static_cast<RunMode>(99);  // no mode: the lookup must set it
    std::string found;
    EXPECT_TRUE(app->FindSupportPrt("VRN-DEMO", &mode, &found));
    EXPECT_EQ(mode, 0);
    bool anyMode2 = false;
    for (int i = 0; i < app->GetIniInt("SUPPORT_PRT", "NUM"); ++i) {
        std::string name = app->GetIniString("SUPPORT_PRT", fw::Format("%02d", i).c_str());
        name = name.substr(0, name.find(','));
        ASSERT_TRUE(app->FindSupportPrt(name.c_str(), &mode, &found)) << name;
        anyMode2 = anyMode2 || mode == 2;
    }
    EXPECT_TRUE(anyMode2);

    // Print modes T1 to T3 under 00, 01, 02, each ending in its number.
    ASSERT_EQ(app->GetIniInt("PRT_MODE", "NUM"), 3);
    for (int i = 0; i < 3; ++i) {
        std::string name = app->GetIniString("PRT_MODE", fw::Format("%02d", i).c_str());
        ASSERT_FALSE(name.empty());
        EXPECT_EQ(name.back(), '1' + i) << name;
    }
    EXPECT_EQ(app->GetIniInt("BANDCORRECT", "MAKETYPE"), 0);
    EXPECT_EQ(app->GetIniString("DATA_PATH", "PATH"), "");

    // Every offered combination has setting files to copy.
    const int scanners = app->GetIniInt("SCANNER", "NUM");
    const int widths = app->GetIniInt("WIDTH", "NUM");
    ASSERT_GT(scanners, 0);
    ASSERT_GT(widths, 0);
    for (const char* prt : {"T1", "T2", "T3"})
        for (int s = 0; s < scanners; ++s)
            for (int w = 0; w < widths; ++w) {
                std::string pattern = config + "\\Settings\\" + prt + "\\" +
                                      app->GetIniString("SCANNER", fw::Format("%02d", s).c_str()) + "\\" +
                                      app->GetIniString("WIDTH", fw::Format("%02d", w).c_str()) + "\\*.*";
                WIN32_FIND_DATAA fd;
                HANDLE h = ::FindFirstFileA(pattern.c_str(), &fd);
                int files = 0;
                if (h != INVALID_HANDLE_VALUE) {
                    do {
                        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++files;
                        else EXPECT_TRUE(fd.cFileName[0] == '.') << pattern << ": subfolders make the copy fail";
                    } while (::FindNextFileA(h, &fd));
                    ::FindClose(h);
                }
                EXPECT_GT(files, 0) << pattern;
            }

    // Remembering a table keeps every other key of the administrator's file.
    app->WriteIniString("DATA_PATH", "PATH", "C:\\Tables\\VRN-DEMO_12345678.VRN");
    EXPECT_EQ(app->GetIniString("DATA_PATH", "PATH"), "C:\\Tables\\VRN-DEMO_12345678.VRN");
    EXPECT_TRUE(app->FindSupportPrt("VRN-DEMO", &mode, &found));
    EXPECT_EQ(app->GetIniString("PRT_MODE", "02"), "T3");
    EXPECT_EQ(ReadAll(path).substr(0, 60), before.substr(0, 60));  // the comments stay
}

using dlgtemplate::LoadTemplate;
using dlgtemplate::Template;
using dlgtemplate::TemplateItem;

TEST(InputDlgTemplate, LayoutStylesAndTabOrder) {
    Template t = LoadTemplate(IDD_INPUT_MACHINE);
    ASSERT_EQ(IDD_INPUT_MACHINE, 137);
    ASSERT_EQ(t.items.size(), 4u);

    EXPECT_EQ(t.style & (WS_POPUP | WS_CAPTION | DS_MODALFRAME), static_cast<DWORD>(WS_POPUP | WS_CAPTION | DS_MODALFRAME));
    EXPECT_FALSE(t.style & WS_SYSMENU);  // no close box
    EXPECT_EQ((std::vector<short>{t.x, t.y, t.cx, t.cy}), (std::vector<short>{0, 0, 165, 45}));
    EXPECT_EQ(t.title, L"Input Machine Type Name");
    EXPECT_EQ(t.pointSize, 12);
    EXPECT_EQ(t.face, L"\xFF2D\xFF33 \x30B4\x30B7\x30C3\x30AF");  // ＭＳ ゴシック

    struct Expect {
        DWORD id;
        WORD cls;
        DWORD kind;  // low style bits of the class
        bool tabStop;
        short x, y, cx, cy;
        const wchar_t* text;
    } expect[] = {
        // In reading order, which Tab follows: the label, the name field, Next, Quit.
        {1015, 0x82, SS_LEFT, false, 7, 7, 76, 11, L"Machine Type Name:"},
        {1016, 0x81, ES_LEFT, true, 84, 7, 74, 12, L""},
        {1007, 0x80, BS_DEFPUSHBUTTON, true, 15, 26, 65, 12, L"Next"},
        {1008, 0x80, BS_PUSHBUTTON, true, 85, 26, 65, 12, L"Quit"},
    };
    for (size_t i = 0; i < t.items.size(); ++i) {
        const TemplateItem& it = t.items[i];
        const Expect& e = expect[i];
        SCOPED_TRACE(e.id);
        EXPECT_EQ(it.id, e.id);
        EXPECT_EQ(it.cls, e.cls);
        EXPECT_EQ(it.style & 0x0F, e.kind);
        EXPECT_EQ((it.style & WS_TABSTOP) != 0, e.tabStop);
        EXPECT_TRUE(it.style & WS_VISIBLE);
        EXPECT_FALSE(it.style & WS_DISABLED);
        EXPECT_EQ((std::vector<short>{it.x, it.y, it.cx, it.cy}), (std::vector<short>{e.x, e.y, e.cx, e.cy}));
        EXPECT_EQ(it.text, e.text);
    }
    EXPECT_TRUE(t.items[0].style & SS_CENTERIMAGE);  // label centred vertically
    // Two groups, as ever: the label with the field, and the buttons.
    EXPECT_TRUE(t.items[0].style & WS_GROUP);
    EXPECT_FALSE(t.items[1].style & WS_GROUP);
    EXPECT_TRUE(t.items[2].style & WS_GROUP);
    EXPECT_FALSE(t.items[3].style & WS_GROUP);
    const DWORD edit = t.items[1].style;
    EXPECT_TRUE(edit & WS_BORDER);
    EXPECT_TRUE(edit & ES_AUTOHSCROLL);
    EXPECT_FALSE(edit & (ES_MULTILINE | ES_READONLY | ES_NUMBER | ES_UPPERCASE | ES_LOWERCASE | ES_PASSWORD));
}
