// The catalogue as tables: every text in both languages as exact UTF-16 (written here
// as escapes, so a source-encoding slip in the catalogue shows), the numbers around each
// group, the error codes, the page titles, the language rule and the language font.
#include <gtest/gtest.h>

#include <string>

#include "ui/Catalogue.h"
#include "ui/RunValues.h"
#include "ui/Texts.h"

namespace {

// The catalogue's numbers are what these tables check, so they stand here as numbers and
// become text numbers in one place.
TextId Number(unsigned number) { return static_cast<TextId>(number); }
// A number that no page has.
DlgId NoPage(int number) { return static_cast<DlgId>(number); }

// One row of the table. The strings are the raw catalogue patterns, so a text with a code still
// holds its "%d" here; each test replaces it before comparing.
struct Expected {
    // Kept as a plain number so that a row doesn't lean on the catalogue's own names: a name that
    // moved to another number can't hide the change. Number() turns it into a TextId at the call.
    unsigned number;
    const wchar_t* english;
    const wchar_t* japanese;
};

// 17 rows for 0 to 16, one for 9999, 15 for 1000 to 1014, 7 for 1100 to 1106 and 6 for 2000 to
// 2005 make 46. Rows are used by their number, so their order is free. A new text needs a row
// here, a new count in EveryTextInBothLanguages and new edges in the test of numbers outside the
// groups.
const Expected kTexts[] = {
    {0, L"Correction values were created successfully.",
     L"\u88DC\u6B63\u5024\u306E\u4F5C\u6210\u306B\u6210\u529F\u3057\u307E\u3057\u305F"},
    {1, L"Input the Serial Number with 8 digits.",
     L"8\u6841\u306E\u30B7\u30EA\u30A2\u30EB\u30CA\u30F3\u30D0\u30FC\u3092\u5165\u529B\u3057\u3066\u304F\u3060\u3055\u3044"},
    {2, L"Could not create a correction value with the selected scanner or chart width.",
     L"\u6307\u5B9A\u3057\u305F\u30B9\u30AD\u30E3\u30CA\u30FC\u3001\u30D1\u30BF\u30FC\u30F3\u5E45\u3067\u306E\u88DC\u6B63\u5024\u4F5C\u6210\u4F5C\u696D\u306F\u3067\u304D\u307E\u305B\u3093"},
    {3, L"Input the Destination Folder.",
     L"\u4FDD\u5B58\u5148\u30D5\u30A9\u30EB\u30C0\u3092\u6307\u5B9A\u3057\u3066\u304F\u3060\u3055\u3044"},
    {4, L"Serial number of the test chart is incorrect.\nConfirm the serial number on the test chart.",
     L"\u7570\u306A\u308B\u30B7\u30EA\u30A2\u30EB\u30CA\u30F3\u30D0\u30FC\u306E\u30C6\u30B9\u30C8\u30C1\u30E3\u30FC\u30C8\u3067\u3059\n\u30C6\u30B9\u30C8\u30C1\u30E3\u30FC\u30C8\u306E\u30B7\u30EA\u30A2\u30EB\u30CA\u30F3\u30D0\u30FC\u3092\u78BA\u8A8D\u3057\u3066\u304F\u3060\u3055\u3044"},
    {5, L"Failed to recognize ID.\nErrorcode: %d",
     L"\u500B\u4F53ID\u306E\u8AAD\u307F\u8FBC\u307F\u306B\u5931\u6557\u3057\u307E\u3057\u305F\n\u30A8\u30E9\u30FC\u30B3\u30FC\u30C9: %d"},
    {6, L"Failed to scan linearscale.\nErrorcode: %d",
     L"\u30EA\u30CB\u30A2\u30B9\u30B1\u30FC\u30EB\u306E\u8AAD\u307F\u8FBC\u307F\u306B\u5931\u6557\u3057\u307E\u3057\u305F\n\u30A8\u30E9\u30FC\u30B3\u30FC\u30C9: %d"},
    {7, L"Failed to create the correction value.\nErrorcode: %d",
     L"\u88DC\u6B63\u5024\u30C7\u30FC\u30BF\u306E\u4F5C\u6210\u306B\u5931\u6557\u3057\u307E\u3057\u305F\n\u30A8\u30E9\u30FC\u30B3\u30FC\u30C9: %d"},
    {8, L"Data already exists.\nWould you like to overwrite?",
     L"\u3059\u3067\u306B\u30C7\u30FC\u30BF\u304C\u5B58\u5728\u3057\u3066\u3044\u307E\u3059\n\u4E0A\u66F8\u304D\u3057\u307E\u3059\u304B\uFF1F"},
    {9, L"Communication error has occurred.\nErrorcode: %d",
     L"\u901A\u4FE1\u30A8\u30E9\u30FC\u304C\u767A\u751F\u3057\u307E\u3057\u305F\n\u30A8\u30E9\u30FC\u30B3\u30FC\u30C9: %d"},
    {10, L"Correction value creation software is already running.\nConfirm the serial number of the software.\nReboot the software if the serial number is different.",
     L"\u88DC\u6B63\u5024\u4F5C\u6210\u30BD\u30D5\u30C8\u306F\u65E2\u306B\u8D77\u52D5\u3057\u3066\u3044\u307E\u3059\n\u88DC\u6B63\u5024\u4F5C\u6210\u30BD\u30D5\u30C8\u306E\u30B7\u30EA\u30A2\u30EB\u30CA\u30F3\u30D0\u30FC\u3092\u78BA\u8A8D\u3057\u3066\u304F\u3060\u3055\u3044\n\u30B7\u30EA\u30A2\u30EB\u30CA\u30F3\u30D0\u30FC\u304C\u7570\u306A\u308B\u5834\u5408\u306F\u88DC\u6B63\u5024\u4F5C\u6210\u30BD\u30D5\u30C8\u3092\u518D\u8D77\u52D5\u3057\u3066\u304F\u3060\u3055\u3044"},
    {11, L"This machine type name is not supported.",
     L"\u5BFE\u5FDC\u3057\u3066\u3044\u306A\u3044\u6A5F\u7A2E\u540D\u3067\u3059"},
    {12, L"Print Mode of the test chart is incorrect.\nConfirm the Print Mode on the test chart.",
     L"\u7570\u306A\u308B\u5370\u5B57\u30E2\u30FC\u30C9\u306E\u30C6\u30B9\u30C8\u30C1\u30E3\u30FC\u30C8\u3067\u3059\n\u30C6\u30B9\u30C8\u30C1\u30E3\u30FC\u30C8\u306E\u5370\u5B57\u30E2\u30FC\u30C9\u3092\u78BA\u8A8D\u3057\u3066\u304F\u3060\u3055\u3044"},
    {13, L"Could not create a correction value with the selected scanner or chart width or Print Mode.",
     L"\u6307\u5B9A\u3057\u305F\u30B9\u30AD\u30E3\u30CA\u30FC\u3001\u30D1\u30BF\u30FC\u30F3\u5E45\u3001\u5370\u5B57\u30E2\u30FC\u30C9\u3067\u306E\u88DC\u6B63\u5024\u4F5C\u6210\u4F5C\u696D\u306F\u3067\u304D\u307E\u305B\u3093"},
    {14, L"The scan is running.\nWould you like to stop it and quit?",
     L"\u30B9\u30AD\u30E3\u30F3\u4E2D\u3067\u3059\n\u30B9\u30AD\u30E3\u30F3\u3092\u4E2D\u6B62\u3057\u3066\u7D42\u4E86\u3057\u307E\u3059\u304B\uFF1F"},
    {15, L"This machine type name cannot be used for a file name.\nConfirm the machine type name.",
     L"\u30D5\u30A1\u30A4\u30EB\u540D\u306B\u4F7F\u7528\u3067\u304D\u306A\u3044\u6A5F\u7A2E\u540D\u3067\u3059\n\u6A5F\u7A2E\u540D\u3092\u78BA\u8A8D\u3057\u3066\u304F\u3060\u3055\u3044"},
    {16, L"The program folder can be changed by other users.\nThe software cannot start.\nAsk the administrator to protect the program folder.",
     L"\u30D7\u30ED\u30B0\u30E9\u30E0\u30D5\u30A9\u30EB\u30C0\u30FC\u304C\u307B\u304B\u306E\u30E6\u30FC\u30B6\u30FC\u304B\u3089\u5909\u66F4\u3067\u304D\u308B\u72B6\u614B\u3067\u3059\n\u30BD\u30D5\u30C8\u3092\u8D77\u52D5\u3067\u304D\u307E\u305B\u3093\n\u7BA1\u7406\u8005\u306B\u30D7\u30ED\u30B0\u30E9\u30E0\u30D5\u30A9\u30EB\u30C0\u30FC\u306E\u4FDD\u8B77\u3092\u4F9D\u983C\u3057\u3066\u304F\u3060\u3055\u3044"},
    {9999, L"Unexpected error occurred.",
     L"\u4E88\u671F\u305B\u306C\u30A8\u30E9\u30FC\u304C\u767A\u751F\u3057\u307E\u3057\u305F"},
    {1000, L"Serial Number",
     L"\u30B7\u30EA\u30A2\u30EB\u30CA\u30F3\u30D0\u30FC"},
    {1001, L"Scanner",
     L"\u30B9\u30AD\u30E3\u30CA\u30FC"},
    {1002, L"Chart Width",
     L"\u30C1\u30E3\u30FC\u30C8\u5E45"},
    {1003, L"Language",
     L"\u4F7F\u7528\u8A00\u8A9E"},
    {1004, L"Next",
     L"\u6B21\u3078"},
    {1005, L"Quit",
     L"\u7D42\u4E86"},
    {1006, L"Destination Folder",
     L"\u4FDD\u5B58\u5148\u30D5\u30A9\u30EB\u30C0"},
    {1007, L"Browse",
     L"\u53C2\u7167"},
    {1008, L"Create",
     L"\u88DC\u6B63\u5024\u4F5C\u6210"},
    {1009, L"Correction Value Creation: Settings",
     L"\u88DC\u6B63\u5024\u4F5C\u6210\uFF1A\u8A2D\u5B9A"},
    {1010, L"Correction Value Creation: Creation",
     L"\u88DC\u6B63\u5024\u4F5C\u6210\uFF1A\u4F5C\u6210"},
    {1011, L"Status",
     L"\u30B9\u30C6\u30FC\u30BF\u30B9"},
    {1012, L"Input Machine Type Name",
     L"\u6A5F\u7A2E\u540D\u5165\u529B"},
    {1013, L"Machine Type Name",
     L"\u6A5F\u7A2E\u540D"},
    {1014, L"Print Mode",
     L"\u5370\u5B57\u30E2\u30FC\u30C9"},
    {1100, L"Stand-by",
     L"\u30B9\u30BF\u30F3\u30D0\u30A4"},
    {1101, L"Scanning pattern. . . ",
     L"\u30C6\u30B9\u30C8\u30D1\u30BF\u30FC\u30F3\u8AAD\u307F\u8FBC\u307F\u4E2D... "},
    {1102, L"Creating correction value. . . ",
     L"\u88DC\u6B63\u5024\u30C7\u30FC\u30BF\u4F5C\u6210\u4E2D... "},
    {1103, L"Creating linearscale data. . . ",
     L"\u30EA\u30CB\u30A2\u30B9\u30B1\u30FC\u30EB\u30C7\u30FC\u30BF\u4F5C\u6210\u4E2D... "},
    {1104, L"Recognizing ID. . . ",
     L"\u500B\u4F53ID\u8B58\u5225\u4E2D... "},
    {1105, L"[SIMULATOR]",
     L"\uFF3B\u30B7\u30DF\u30E5\u30EC\u30FC\u30BF\u30FC\uFF3D"},
    {1106, L"[NO SCANNER LIBRARY]",
     L"\uFF3B\u30B9\u30AD\u30E3\u30CA\u30FC\u30E9\u30A4\u30D6\u30E9\u30EA\u306A\u3057\uFF3D"},
    {2000, L"<Attention>",
     L"\uFF1C\u304A\u77E5\u3089\u305B\uFF1E"},
    {2001, L"<Error>",
     L"\uFF1C\u30A8\u30E9\u30FC\uFF1E"},
    {2002, L"OK",
     L"OK"},
    {2003, L"Cancel",
     L"\u30AD\u30E3\u30F3\u30BB\u30EB"},
    {2004, L"Yes",
     L"\u306F\u3044"},
    {2005, L"No",
     L"\u3044\u3044\u3048"},
};

// The catalogue in the language and level of the test's own values.
class CatalogueTest : public ::testing::Test {
protected:
    // Must stay declared before `texts`, which is built from it: members are initialised in the
    // order of declaration. googletest makes a new fixture object for each test, so a language or
    // level set in one test doesn't reach the next.
    RunValues values;
    CLanguageTexts texts{values};
};

// The text a pattern must give for a code: "Errorcode: %d" with "0" becomes "Errorcode: 0". Only
// the first "%d" is replaced. The text must contain one, as otherwise find gives npos and replace
// throws std::out_of_range; callers check first.
std::wstring WithCode(const wchar_t* text, const std::wstring& code) {
    std::wstring s = text;
    s.replace(s.find(L"%d"), 2, code);
    return s;
}

}  // namespace

TEST_F(CatalogueTest, EveryTextInBothLanguages) {
    // Catches a row dropped or added by mistake, which the loop below would pass over in silence.
    ASSERT_EQ(sizeof kTexts / sizeof kTexts[0], 46u);
    for (const Expected& e : kTexts) {
        // Taken from the English text and used for the Japanese one too, so a row with "%d" in
        // English only makes WithCode throw and the test fail.
        bool code = std::wstring(e.english).find(L"%d") != std::wstring::npos;
        SetRunLang(values, "ENGLISH");
        // Both branches become a std::wstring, so the texts are compared by content and not by
        // pointer. Code 0 is passed throughout; a text with "%d" must therefore show "0".
        EXPECT_EQ(texts.GetMessageText(Number(e.number), 0), code ? WithCode(e.english, L"0") : e.english) << e.number;
        SetRunLang(values, "JAPANESE");
        EXPECT_EQ(texts.GetMessageText(Number(e.number), 0), code ? WithCode(e.japanese, L"0") : e.japanese) << e.number;
    }
}

// The rule is held in three places that must agree: the catalogue's own answer and the two columns
// of the table. EveryTextInBothLanguages ties those columns to the real texts.
TEST_F(CatalogueTest, OnlyTheFourFailureTextsCarryACode) {
    for (const Expected& e : kTexts) {
        // Text 8 lies between these numbers but is a question without a code, so the rule can't be
        // written as a range from 5 to 9.
        bool code = e.number == 5 || e.number == 6 || e.number == 7 || e.number == 9;
        EXPECT_EQ(CatalogueTextHasCode(Number(e.number)), code) << e.number;
        EXPECT_EQ(std::wstring(e.english).find(L"%d") != std::wstring::npos, code) << e.number;
        EXPECT_EQ(std::wstring(e.japanese).find(L"%d") != std::wstring::npos, code) << e.number;
    }
    SetRunLang(values, "ENGLISH");
    EXPECT_EQ(texts.GetMessageText(MSG_ID_FAILED, -3), L"Failed to recognize ID.\nErrorcode: -3");
    EXPECT_EQ(texts.GetMessageText(MSG_COMMUNICATION_ERROR, 9005), L"Communication error has occurred.\nErrorcode: 9005");
    // The lowest int, written as a subtraction because 2147483648 doesn't fit an int and a minus
    // sign before it would not give an int constant. All ten digits and the sign must come out.
    EXPECT_EQ(texts.GetMessageText(MSG_CREATION_FAILED, -2147483647 - 1),
              L"Failed to create the correction value.\nErrorcode: -2147483648");
    // A text without a code ignores it.
    EXPECT_EQ(texts.GetMessageText(MSG_ALREADY_RUNNING, 123), texts.GetMessageText(MSG_ALREADY_RUNNING, 0));
    EXPECT_EQ(texts.GetMessageText(MSG_ALREADY_RUNNING, 123).find(L"123"), std::wstring::npos);
    SetRunLang(values, "JAPANESE");
    // A code of five digits appears without a thousands separator, in Japanese as in English.
    EXPECT_EQ(texts.GetMessageText(MSG_ID_FAILED, 10003),
              L"\u500B\u4F53ID\u306E\u8AAD\u307F\u8FBC\u307F\u306B\u5931\u6557\u3057\u307E\u3057\u305F\n"
              L"\u30A8\u30E9\u30FC\u30B3\u30FC\u30C9: 10003");
}

TEST_F(CatalogueTest, NumbersOutsideTheGroupsAreUnknownInBothLanguages) {
    // The nearest numbers on both sides of the groups: 17 follows 16, 999 and 1015 enclose 1000 to
    // 1014, and 9998 and 10000 enclose the single 9999. The last three are negative when read as a
    // signed int, so a signed test such as "at most 16" would wrongly let them in.
    const unsigned outside[] = {17, 999, 1015, 1099, 1107, 1999, 2006, 9998, 10000,
                                static_cast<unsigned>(-1), static_cast<unsigned>(-5), 0x80000000u};
    // The answer is the same English words in both languages, and the code 7 passed with it
    // doesn't show.
    for (const char* lang : {"ENGLISH", "JAPANESE"}) {
        SetRunLang(values, lang);
        for (unsigned id : outside) EXPECT_EQ(texts.GetMessageText(Number(id), 7), L"Unknown ID") << lang << " " << id;
        // What a mark or a status text is when there is none is no text either.
        EXPECT_EQ(texts.GetMessageText(NO_TEXT, 7), L"Unknown ID") << lang;
    }
    // The first and last number of each group are inside.
    for (unsigned id : {0u, 16u, 9999u, 1000u, 1014u, 1100u, 1106u, 2000u, 2005u}) {
        // The counterpart of the list above: a group cut short by one at either end fails here,
        // while one grown by one fails there.
        EXPECT_NE(texts.GetMessageText(Number(id), 0), L"Unknown ID") << id;
    }
}

TEST_F(CatalogueTest, LanguageIsJapaneseOnlyForJapaneseInAnyCase) {
    // The whole string must match, whatever its case: "JAPANESE " with a space at its end and the
    // shorter "JAPAN" are not Japanese. Everything else, the empty string included, falls back to
    // English.
    struct Case { const char* lang; bool japanese; } cases[] = {
        {"JAPANESE", true}, {"japanese", true}, {"Japanese", true}, {"jApAnEsE", true},
        {"ENGLISH", false}, {"", false}, {"JAPANESE ", false}, {"JAPAN", false}, {"GERMAN", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsJapaneseLang(c.lang), c.japanese) << c.lang;
        SetRunLang(values, c.lang);
        EXPECT_EQ(texts.GetMessageText(BOX_YES, 0), c.japanese ? L"\u306F\u3044" : L"Yes") << c.lang;
        // The first two letters of the Japanese face are full-width characters, not ASCII, while
        // the space after them is a plain one. The face name has to match in exactly this form.
        EXPECT_EQ(texts.GetFontFaceName(), c.japanese ? L"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF" : L"Arial") << c.lang;
        EXPECT_EQ(texts.GetFontCharSet(), DEFAULT_CHARSET);
    }
    // "OK" is the same ASCII word in both.
    SetRunLang(values, "JAPANESE");
    EXPECT_EQ(texts.GetMessageText(BOX_OK, 0), L"OK");
}

// A title is the page's text, its screen number in brackets and the mark of the level. The space
// after the bracket stays when the mark is empty: level 0 gives "Correction Value Creation:
// Settings [ M5592 ] ".
TEST_F(CatalogueTest, PageTitlesWithScreenNumberAndLevelMark) {
    const std::wstring settingsEn = L"Correction Value Creation: Settings";
    const std::wstring creationJa = L"\u88DC\u6B63\u5024\u4F5C\u6210\uFF1A\u4F5C\u6210";
    // Levels 2 and 3 share a mark and 4 has a longer one. 5 and -1 lie just beyond the range 0 to
    // 4 and must give an empty mark, not an error or a neighbour's mark.
    struct Case { int level; const wchar_t* mark; } cases[] = {
        {0, L""}, {1, L""}, {2, L"[SP]"}, {3, L"[SP]"}, {4, L"[SP] ***"}, {5, L""}, {-1, L""},
    };
    for (const Case& c : cases) {
        values.m_nLevel = static_cast<RunLevel>(c.level);  // levels without a name as well
        SetRunLang(values, "ENGLISH");
        EXPECT_EQ(texts.GetDlgTitle(DLG_SETTINGS), settingsEn + L" [ M5592 ] " + c.mark) << c.level;
        // An unknown page gives a wholly empty title, without brackets or mark, even at a level
        // that has one.
        EXPECT_EQ(texts.GetDlgTitle(NoPage(2)), L"") << c.level;
        SetRunLang(values, "japanese");
        EXPECT_EQ(texts.GetDlgTitle(DLG_CREATION), creationJa + L" [ M5593 ] " + c.mark) << c.level;
        EXPECT_EQ(texts.GetDlgTitle(NoPage(-1)), L"") << c.level;
    }
}

// The same `texts` object is used throughout, so a language remembered from construction or from
// an earlier call would fail here. The unknown "x" must bring English back after Japanese.
TEST_F(CatalogueTest, LanguageChangeAppliesToTheNextCall) {
    SetRunLang(values, "ENGLISH");
    EXPECT_EQ(texts.GetMessageText(LBL_QUIT, 0), L"Quit");
    SetRunLang(values, "Japanese");
    EXPECT_EQ(texts.GetMessageText(LBL_QUIT, 0), L"\u7D42\u4E86");
    SetRunLang(values, "x");
    EXPECT_EQ(texts.GetMessageText(LBL_QUIT, 0), L"Quit");
}

// ---------------------------------------------------------------------------
// Fonts: created in the language of the moment and given to a window and every
// descendant, framework object or not.

namespace {

std::wstring FaceOf(HFONT font) {
    // Zeroed first, so that a null font, for which GetObjectW fills in nothing, gives an empty
    // face name and a plain mismatch in the test.
    LOGFONTW lf = {};
    ::GetObjectW(font, sizeof lf, &lf);
    return lf.lfFaceName;
}

// A window with a child, a grandchild and a great-grandchild.
struct Tree {
    // Only the root is a framework object; the windows below are bare handles. A font that was
    // passed on through framework objects alone would not reach them.
    fw::Wnd root;
    HWND child, grandchild, deepest;
    Tree() {
        // The handle is put straight into the framework object, and no window of the tree is made
        // visible: sending the font messages needs neither painting nor a message loop.
        root.m_hWnd = ::CreateWindowExW(0, L"STATIC", L"root", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
        child = ::CreateWindowExW(0, L"STATIC", L"a", WS_CHILD, 0, 0, 50, 20, root.m_hWnd, nullptr, nullptr, nullptr);
        grandchild = ::CreateWindowExW(0, L"STATIC", L"b", WS_CHILD, 0, 0, 50, 20, child, nullptr, nullptr, nullptr);
        deepest = ::CreateWindowExW(0, L"BUTTON", L"c", WS_CHILD, 0, 0, 50, 20, grandchild, nullptr, nullptr, nullptr);
    }
    // Destroying the root also destroys its descendants, so their handles need no clean-up of
    // their own.
    ~Tree() { ::DestroyWindow(root.m_hWnd); }
    // Standard controls answer with the font they were last given by WM_SETFONT, or null when they
    // still use the system font. NullWindowOrFontDoesNothing relies on that null.
    HFONT FontOf(HWND h) const { return reinterpret_cast<HFONT>(::SendMessageW(h, WM_GETFONT, 0, 0)); }
};

}  // namespace

// Follows one font through its life in four steps: created, renewed for a new language, left alone
// when nothing changed, and renewed for a new size. Each step starts from the state the one before
// left, so their order matters.
TEST_F(CatalogueTest, SetDlgFontReachesEveryDescendant) {
    Tree t;
    fw::Font font;
    SetRunLang(values, "japanese");
    texts.SetDlgFont(&t.root, &font, -16);
    ASSERT_TRUE(font.Get());
    // Handles are compared, not descriptions: all windows must share the one font that `font`
    // holds, not equal copies.
    for (HWND h : {t.child, t.grandchild, t.deepest}) EXPECT_EQ(t.FontOf(h), font.Get());

    LOGFONTW lf = {};
    ::GetObjectW(font.Get(), sizeof lf, &lf);
    // A negative lfHeight asks for a character height, a positive one for a cell height, so the
    // sign must arrive unchanged.
    EXPECT_EQ(lf.lfHeight, -16);
    EXPECT_EQ(lf.lfWeight, FW_NORMAL);
    EXPECT_EQ(lf.lfCharSet, DEFAULT_CHARSET);
    // These fields are unsigned bytes added as ints, so the sum is 0 only when each of them is 0.
    EXPECT_EQ(lf.lfItalic + lf.lfUnderline + lf.lfStrikeOut + lf.lfQuality + lf.lfPitchAndFamily, 0);
    EXPECT_EQ(std::wstring(lf.lfFaceName), L"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF");

    // The language changes: the renewed font takes the new face.
    SetRunLang(values, "ENGLISH");
    texts.ResetDlgFont(&t.root, &font, -16);
    EXPECT_EQ(FaceOf(font.Get()), L"Arial");
    for (HWND h : {t.child, t.grandchild, t.deepest}) EXPECT_EQ(t.FontOf(h), font.Get());

    // Nothing changed: the font every window holds stays, alive and in use.
    HFONT held = font.Get();
    // Same language and same size as in the last call, so no new font may be made.
    texts.ResetDlgFont(&t.root, &font, -16);
    EXPECT_EQ(font.Get(), held);
    // GetObjectType gives 0 for a deleted object. An unchanged handle value alone would not prove
    // that the font is still alive.
    EXPECT_EQ(::GetObjectType(held), static_cast<DWORD>(OBJ_FONT));
    for (HWND h : {t.child, t.grandchild, t.deepest}) EXPECT_EQ(t.FontOf(h), held);
    // Only the size changes: a new font, again on every window.
    texts.ResetDlgFont(&t.root, &font, -20);
    ::GetObjectW(font.Get(), sizeof lf, &lf);
    // The language is still English here, so the new height shows that size alone is enough to
    // renew the font.
    EXPECT_EQ(lf.lfHeight, -20);
    for (HWND h : {t.child, t.grandchild, t.deepest}) EXPECT_EQ(t.FontOf(h), font.Get());
}

TEST_F(CatalogueTest, NullWindowOrFontDoesNothing) {
    Tree t;
    fw::Font font;
    texts.SetDlgFont(nullptr, &font, -14);
    // With no window to receive it, no font is created either; the holder stays empty instead of
    // keeping an unused one.
    EXPECT_FALSE(font.Get());
    texts.SetDlgFont(&t.root, nullptr, -14);
    texts.ResetDlgFont(&t.root, nullptr, -14);
    texts.ResetDlgFont(nullptr, &font, -14);
    EXPECT_FALSE(font.Get());
    // The calls with a window but no font holder must not have sent a font to the controls, so the
    // child still reports none.
    EXPECT_FALSE(t.FontOf(t.child));
}
