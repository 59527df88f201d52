// The page's status row: the mark after "Status" for the library found at set-up, and the
// status line with its moving indicator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "creation/StatusLine.h"
#include "ui/Catalogue.h"

namespace {

// Both helpers have the shape MakeStatusLine takes for its text lookup, so a test picks the
// language by passing one or the other; the second argument selects Japanese.
std::wstring English(TextId id) { return FormatCatalogueText(id, false, 0); }
std::wstring Japanese(TextId id) { return FormatCatalogueText(id, true, 0); }

}  // namespace

// A failed load gets the no-library mark whether or not `missing` names an operation, so the mark
// rests on `ok` there; a loaded library gets a mark only when its simulator text is filled.
TEST(StatusRow, TheStatusLabelMarksTheSimulatorAndAnUnusableLibrary) {
    struct Case {
        const char* name;
        bool ok;
        const char* simulator;
        const char* missing;
        TextId mark;
    } cases[] = {
        {"a vendor's library", true, "", "", NO_TEXT},
        {"the simulator", true, "PVLXSim 1.0 ( Scenario=built-in )", "", STS_SIMULATOR_MARK},
        {"not loaded", false, "", "", STS_NO_LIBRARY_MARK},
        {"an operation lacking", false, "", "PVLX_Get", STS_NO_LIBRARY_MARK},
    };
    for (const Case& c : cases) {
        ScannerLoad load;
        load.ok = c.ok;
        load.simulator = c.simulator;
        load.missing = c.missing;
        EXPECT_EQ(LibraryMark(load), c.mark) << c.name;
    }
}

TEST(StatusRow, IndicatorGoesRightAndBack) {
    const char* expected[] = {"[I   ] ", "[ I  ] ", "[  I ] ", "[   I] ", "[  I ] ", "[ I  ] "};
    // EXPECT_STREQ compares the characters; EXPECT_EQ on these C strings would compare pointers.
    for (int i = 0; i < 6; ++i) EXPECT_STREQ(StatusIndicator(i), expected[i]);
}

// The counter steps before the indicator is drawn, so from 0 the first line shows position 1. The
// sixth call wraps to 0 and the seventh shows 1 again, which is why the counter ends at 1 and not
// 7.
TEST(StatusRow, BusyStatusLinesMoveTheCounterFromItsStart) {
    int counter = 0;  // as at program start
    std::vector<std::wstring> lines;
    for (int i = 0; i < 7; ++i) lines.push_back(MakeStatusLine(6, i * 10, &counter, English));
    EXPECT_EQ(lines, (std::vector<std::wstring>{
                         L"[ I  ] Recognizing ID. . . 0 %", L"[  I ] Recognizing ID. . . 10 %",
                         L"[   I] Recognizing ID. . . 20 %", L"[  I ] Recognizing ID. . . 30 %",
                         L"[ I  ] Recognizing ID. . . 40 %", L"[I   ] Recognizing ID. . . 50 %",
                         L"[ I  ] Recognizing ID. . . 60 %"}));
    EXPECT_EQ(counter, 1);
}

TEST(StatusRow, StatusLineForEveryStatus) {
    struct Case {
        int status;
        int progress;
        const wchar_t* english;
        const wchar_t* japanese;
        // True for the statuses that show an indicator and step the counter; BusyStatusText must
        // have a text for exactly these.
        bool moves;
    } cases[] = {
        {1, 45, L"[ I  ] Scanning pattern. . . 45 %", L"[ I  ] テストパターン読み込み中... 45 %", true},
        {2, 100, L"[ I  ] Creating correction value. . . 100 %", L"[ I  ] 補正値データ作成中... 100 %", true},
        {4, 0, L"[ I  ] Creating linearscale data. . . 0 %", L"[ I  ] リニアスケールデータ作成中... 0 %", true},
        {6, -3, L"[ I  ] Recognizing ID. . . -3 %", L"[ I  ] 個体ID識別中... -3 %", true},
        {0, 50, L"Stand-by", L"スタンバイ", false},
        {3, 100, L"Stand-by", L"スタンバイ", false},
        {255, 12, L"Stand-by", L"スタンバイ", false},
        {5, 50, L"", L"", false},
        {7, 50, L"", L"", false},
        {-1, 50, L"", L"", false},
        {256, 50, L"", L"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        int counter = 0;
        EXPECT_EQ(MakeStatusLine(c.status, c.progress, &counter, English), c.english);
        // Without this reset a busy status would draw its Japanese line at position 2, "[  I ] ",
        // and miss the expected text.
        counter = 0;
        EXPECT_EQ(MakeStatusLine(c.status, c.progress, &counter, Japanese), c.japanese);
        EXPECT_EQ(counter, c.moves ? 1 : 0);
        EXPECT_EQ(BusyStatusText(c.status) != NO_TEXT, c.moves);
    }
}

// Two busy calls bring the counter to 2. Statuses 0 and 9 leave it there, so the next busy line
// shows position 3, the right end.
TEST(StatusRow, StandByBetweenPhasesLeavesTheIndicatorWhereItWas) {
    int counter = 0;
    MakeStatusLine(6, 10, &counter, English);
    MakeStatusLine(6, 20, &counter, English);
    EXPECT_EQ(MakeStatusLine(0, 100, &counter, English), L"Stand-by");
    EXPECT_EQ(MakeStatusLine(9, 100, &counter, English), L"");
    EXPECT_EQ(MakeStatusLine(4, 5, &counter, English), L"[   I] Creating linearscale data. . . 5 %");
}

TEST(StatusRow, StatusLineKeepsAtMost255Characters) {
    int counter = 0;
    std::wstring line = MakeStatusLine(1, 7, &counter, [](TextId) { return std::wstring(300, L'x'); });
    // The indicator with its trailing space takes 7 characters, leaving 255 - 7 = 248 of the 300;
    // the cut falls at the end of the line.
    EXPECT_EQ(line, L"[ I  ] " + std::wstring(248, L'x'));
}

TEST(StatusRow, AScreenReaderHearsOfANewTextOrProgressNotOfTheMovingIndicator) {
    // One after the other, as the ticks of runs bring them: whether the line says
    // something new, while the line itself changes at every busy tick.
    struct Step { int status, progress; bool said; const wchar_t* line; } steps[] = {
        {0, 0, true, L"Stand-by"},                             // the page's first line
        {6, 0, true, L"[ I  ] Recognizing ID. . . 0 %"},
        {6, 0, false, L"[  I ] Recognizing ID. . . 0 %"},      // only the indicator moved
        {6, 10, true, L"[   I] Recognizing ID. . . 10 %"},
        {6, 10, false, L"[  I ] Recognizing ID. . . 10 %"},
        {4, 10, true, L"[ I  ] Creating linearscale data. . . 10 %"},
        {0, 100, true, L"Stand-by"},
        {3, 100, false, L"Stand-by"},                          // every idle status says Stand-by
        {255, 5, false, L"Stand-by"},
        {9, 5, true, L""},                                     // an unknown status empties the line
        {7, 50, false, L""},
        {1, 50, true, L"[I   ] Scanning pattern. . . 50 %"},
    };
    int counter = 0;
    StatusSaid last;  // a new page says nothing yet
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.status) + " " + std::to_string(s.progress));
        EXPECT_EQ(MakeStatusLine(s.status, s.progress, &counter, English), s.line);
        StatusSaid said = StatusSaidBy(s.status, s.progress);
        EXPECT_EQ(said != last, s.said);
        last = said;
    }
    EXPECT_EQ(StatusSaidBy(6, 10), (StatusSaid{STS_RECOGNIZING_ID, 10}));
    EXPECT_EQ(StatusSaidBy(3, 10), (StatusSaid{STS_STANDBY, -1}));
    EXPECT_EQ(StatusSaidBy(8, 10), StatusSaid());
}
