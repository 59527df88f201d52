// The log manager: line format, limits, routing by level, the ring of level-2 lines, the
// shared buffer set-up, the started state and the process-wide accessors.
#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "framework/Text.h"
#include "log/LogLine.h"
#include "log/LogMgr.h"
#include "log_support.h"

using logtest::Exists;
using logtest::ReadAll;
using logtest::ScratchDir;

namespace {

// One report to the event log as CaptureEvent saw it. The equality operator lets a test compare
// the whole vector of reports, so an extra or missing one fails as well as a wrong one.
struct Event {
    WORD type;
    int category;
    std::string message;
    bool operator==(const Event& o) const { return type == o.type && category == o.category && message == o.message; }
};
// Global because the reporter is a plain function pointer with no context argument. It has no lock
// of its own, so a test that reports from several threads would need one; the thread test prints
// at level 1 only, which makes no report.
std::vector<Event> g_events;

// Stands in for the event log through SetEventReporter. The text is formatted at once, because
// args is valid only during the call; anything beyond 1023 characters is cut.
void CaptureEvent(WORD type, int category, const char* format, va_list args) {
    char message[1024];
    std::vsnprintf(message, sizeof message, format, args);
    g_events.push_back({type, category, message});
}

// Print without the compiler's format check, for formats made at run time.
void PrintAny(CLogMgr& mgr, int level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    mgr.PrintV(level, format, args);
    va_end(args);
}

// Each separator ends a piece, so text that closes with one gives no empty piece after it. A rest
// without a separator is marked: "a\r\nb" gives "a" and "b<unterminated>", which makes a
// comparison fail when the last line was not ended.
std::vector<std::string> Split(const std::string& text, const std::string& separator) {
    std::vector<std::string> out;
    size_t begin = 0;
    for (size_t end; (end = text.find(separator, begin)) != std::string::npos; begin = end + separator.size())
        out.push_back(text.substr(begin, end - begin));
    if (begin < text.size()) out.push_back(text.substr(begin) + "<unterminated>");
    return out;
}

// Length of the stamp with its closing space: 10 for the date, 1 space, 8 for the time, 4 for the
// apostrophe and milliseconds, 1 space.
const size_t kStamp = 24;
// Strips the stamps so that lines can be compared with fixed text. A line under 24 characters is
// marked instead of cut, since substr throws when it starts past the end.
std::vector<std::string> Messages(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& line : lines) out.push_back(line.size() >= kStamp ? line.substr(kStamp) : "<short>" + line);
    return out;
}

// 38 characters long. The failed format string follows it and then " >>", which gives the text
// that replaces a message too long to format.
const char kFormatError[] = "XXXXXXXXXX FORMAT ERROR XXXXXXXXXX << ";

class LogMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reports outlive a test, so they are emptied here before the capturing reporter goes
        // in.
        g_events.clear();
        m_previousReporter = SetEventReporter(CaptureEvent);
    }
    void TearDown() override {
        // Also runs when an ASSERT has left the test early. Several tests have stopped the manager
        // themselves by now, so Stop has to bear a second call.
        mgr.Stop();
        SetEventReporter(m_previousReporter);
    }

    // The application's own configuration: a file and nothing else.
    LogConfig FileOnly() const {
        LogConfig c;
        // Zeroing leaves the shared names empty and the ring and category at 0; a test then sets
        // only the fields it is about.
        std::memset(&c, 0, sizeof c);
        fw::CopyTruncated(c.szPath, sizeof c.szPath, path.c_str());
        return c;
    }
    // Adds a shared buffer of 64 lines of 64 bytes to the file. A ringLines of 0 means no ring,
    // and category decides whether level 0 reaches the event log: with 2 it does, with 4 it does
    // not.
    LogConfig WithShared(unsigned ringLines, unsigned category) const {
        LogConfig c = FileOnly();
        c.nLineSize = 64;
        c.nLineCount = 64;
        fw::CopyTruncated(c.szSharedFile, sizeof c.szSharedFile, image.c_str());
        fw::CopyTruncated(c.szSharedName, sizeof c.szSharedName, sharedName.c_str());
        c.nEventCategory = category;
        c.nRingLines = ringLines;
        return c;
    }

    std::vector<std::string> FileLines() const { return Split(ReadAll(path), "\r\n"); }
    // The lines in the shared buffer's region, read by joining it.
    std::vector<std::string> SharedLines() const {
        // A second object joins under the same names while mgr still holds the buffer, so the test
        // sees what another user of the region would see. A failure returns a marker line and so
        // cannot pass for an empty buffer.
        CLogMem2 view;
        if (view.Create(1, image.c_str(), sharedName.c_str(), 0) != 0 || !view.GetRegion()) return {"<no buffer>"};
        LogMemHeader h;
        std::memcpy(&h, view.GetRegion(), sizeof h);
        // The used bytes begin at dwDataOffset and run for dwWritePos bytes; each line in them
        // ends with a NUL, where the file has CR LF.
        return Split(std::string(reinterpret_cast<const char*>(view.GetRegion()) + h.dwDataOffset, h.dwWritePos),
                     std::string(1, '\0'));
    }

    // Declared first because path and image are built from it. Members are destroyed in reverse
    // order, so mgr is gone before the folder is removed.
    ScratchDir dir;
    std::string path = dir / "VRNCreator.txt";
    std::string image = dir / "shared.img";
    std::string sharedName = logtest::UniqueName("vrnmgrtest");
    CLogMgr mgr;

private:
    EventReporterFn m_previousReporter = nullptr;
};

// Each field has a fixed width and leading zeros, from year down to millisecond, so comparing two
// stamps as strings compares their times.
std::string Stamp(const SYSTEMTIME& t) {
    return fw::Format("%04d/%02d/%02d %02d:%02d:%02d'%03d ", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond,
                      t.wMilliseconds);
}

}  // namespace

TEST_F(LogMgrTest, ALineIsTheLocalTimeStampAndTheMessage) {
    ASSERT_EQ(mgr.Start(FileOnly()), 1);
    SYSTEMTIME before, after;
    ::GetLocalTime(&before);
    mgr.Print(1, "[%-30s] Value=%d Path=%s", "Tag", 42, "C:\\x");
    ::GetLocalTime(&after);
    std::vector<std::string> lines = FileLines();
    ASSERT_EQ(lines.size(), 1u);
    std::string stamp = lines[0].substr(0, kStamp);
    EXPECT_TRUE(std::regex_match(stamp, std::regex(R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d'\d{3} )"))) << stamp;
    // The line's stamp must lie between the two clock readings; equality is allowed, as all three
    // may fall in one millisecond.
    EXPECT_LE(Stamp(before), stamp);
    EXPECT_GE(Stamp(after), stamp);
    EXPECT_EQ(lines[0].substr(kStamp), "[Tag                           ] Value=42 Path=C:\\x");
}

TEST_F(LogMgrTest, TagsArePaddedTo30CharactersAndLongerOnesWrittenWhole) {
    ASSERT_EQ(mgr.Start(FileOnly()), 1);
    // The width of 30 is a minimum, not a limit: the first tag has exactly 30 characters and gets
    // no padding, the second has 38 and is kept whole.
    struct Case { const char* tag; const char* message; } cases[] = {
        {"CVRNSelectDlg::InitialDspSetup", "[CVRNSelectDlg::InitialDspSetup] x"},
        {"CVRNCreatorDlg::StatusObservationTimer", "[CVRNCreatorDlg::StatusObservationTimer] x"},
        {"", "[                              ] x"},
        {"Settings", "[Settings                      ] x"},
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        mgr.Print(1, "[%-30s] x", c.tag);
        expected.push_back(c.message);
        // The program's helper makes the same text.
        EXPECT_EQ(LogTag(c.tag) + "x", c.message);
        EXPECT_EQ(TaggedLine(c.tag, "%s", "x"), c.message);
    }
    EXPECT_EQ(Messages(FileLines()), expected);
}

// LogTagged writes what a Print with "[%-30s] " in its format writes, the format error of
// a line too long included; without a log manager it writes nothing.
TEST_F(LogMgrTest, TaggedLinesAreThoseOfTheTagFormat) {
    LogTagged("Tag", "nothing to write to %d", 1);
    // A manager apart from the fixture's mgr, which is not started here; both would write to the
    // same path.
    CLogMgr* global = CreateLogMgr();
    ASSERT_EQ(global->Start(FileOnly()), 1);
    // "[%-30s] " makes 33 characters with a short tag, so 990 more give exactly 1023 and 991 give
    // 1024, one too many. With the 38-character tag and the colons, both long texts go over the
    // limit.
    const std::string fits(1023 - 33, 'f');
    const std::string tooLong(1023 - 32, 'l');
    for (const std::string& text : {std::string("Value=42"), fits, tooLong}) {
        LogTagged("CVRNCreatorDlg::StatusObservationTimer", "  ::: %s :::", text.c_str());
        global->Print(1, "[%-30s]   ::: %s :::", "CVRNCreatorDlg::StatusObservationTimer", text.c_str());
        LogTagged("Short", "%s", text.c_str());
        global->Print(1, "[%-30s] %s", "Short", text.c_str());
    }
    global->Stop();
    // LogMgrGlobal begins by asserting that no process-wide manager exists, so none may be left
    // behind.
    DestroyLogMgr();
    std::vector<std::string> lines = Messages(FileLines());
    ASSERT_EQ(lines.size(), 12u);
    // Lines come in pairs, LogTagged first and Print second, four for each text. Index 6 is
    // therefore the short tag with the fitting text, and index 10 the short tag with the long one.
    for (size_t i = 0; i < lines.size(); i += 2) EXPECT_EQ(lines[i], lines[i + 1]) << i;
    EXPECT_EQ(lines[0], "[CVRNCreatorDlg::StatusObservationTimer]   ::: Value=42 :::");
    EXPECT_EQ(lines[6].substr(0, 40), "[Short                         ] fffffff");  // 1023 characters fit
    // The caller passed only "%s", yet the error names the joined format with the tag part, just
    // as Print would report it.
    EXPECT_EQ(lines[10], std::string(kFormatError) + "[%-30s] %s >>");
}

TEST_F(LogMgrTest, MessagesOfMoreThan1023CharactersBecomeTheFormatErrorText) {
    LogConfig config = WithShared(0, 4);
    config.nLineCount = 256;  // room for the four long lines without a rotation
    ASSERT_EQ(mgr.Start(config), 1);
    const std::string m1023(1023, 'm');
    const std::string m1024(1024, 'n');
    const std::string longFormat(2000, 'f');
    mgr.Print(1, "%s", m1023.c_str());
    mgr.Print(1, "%s", m1024.c_str());
    // Two arguments that fit singly: 1 + 1023 = 1024, so the limit applies to the finished
    // message.
    mgr.Print(1, "%s%s", "a", m1023.c_str());
    PrintAny(mgr, 1, longFormat.c_str());

    // The shared buffer takes whole lines: stamp and message of up to 1023 characters.
    const std::string overLong = std::string(kFormatError) + "%s >>";
    // The error text is itself held to 1023 characters: 38 of prefix leave room for 985 of the
    // 2000 format characters, and the closing " >>" is lost.
    std::vector<std::string> expected = {m1023, overLong, std::string(kFormatError) + "%s%s >>",
                                         (kFormatError + longFormat).substr(0, 1023)};
    EXPECT_EQ(Messages(SharedLines()), expected);
    // The file cuts every line to 1023 characters.
    std::vector<std::string> file = FileLines();
    ASSERT_EQ(file.size(), 4u);
    EXPECT_EQ(file[0].size(), 1023u);
    // The file's limit counts the stamp but not the CR LF, so 1023 - 24 = 999 characters of the
    // message remain.
    EXPECT_EQ(file[0].substr(kStamp), m1023.substr(0, 1023 - kStamp));
    EXPECT_EQ(file[1].substr(kStamp), overLong);
    EXPECT_EQ(file[3].size(), 1023u);
}

TEST_F(LogMgrTest, EachLevelReachesItsDestinationsAndOtherLevelsNone) {
    ASSERT_EQ(mgr.Start(WithShared(0, 2)), 1);
    // Beyond the levels 0 to 3 that have a destination, the list tries the next one up, a large
    // one, a negative one and the lowest int.
    for (int level : {0, 1, 2, 3, 4, -1, 100, static_cast<int>(0x80000000)})
        mgr.Print(level, "[%-30s] level %d", "Route", level);
    auto tagged = [](const char* text) { return std::string("[Route                         ] ") + text; };
    EXPECT_EQ(Messages(FileLines()), (std::vector<std::string>{tagged("level 0"), tagged("level 1")}));
    EXPECT_EQ(Messages(SharedLines()), (std::vector<std::string>{tagged("level 0"), tagged("level 1"),
                                                                 tagged("level 2"), tagged("level 3")}));
    // The event log gets the message without the stamp, as an error, in the configured category.
    EXPECT_EQ(g_events, (std::vector<Event>{{EVENTLOG_ERROR_TYPE, 2, tagged("level 0")}}));
}

TEST_F(LogMgrTest, Level0WithCategory4GoesEverywhereButTheEventLog) {
    ASSERT_EQ(mgr.Start(WithShared(0, 4)), 1);
    mgr.Print(0, "[%-30s] failure", "Tag");
    EXPECT_EQ(FileLines().size(), 1u);
    EXPECT_EQ(SharedLines().size(), 1u);
    EXPECT_TRUE(g_events.empty());
}

TEST_F(LogMgrTest, TheApplicationsConfigurationDropsLevels2And3) {
    ASSERT_EQ(mgr.Start(FileOnly()), 1);
    mgr.Print(2, "two");
    mgr.Print(3, "three");
    mgr.Print(1, "one");
    EXPECT_EQ(Messages(FileLines()), std::vector<std::string>{"one"});
    EXPECT_TRUE(g_events.empty());
}

TEST_F(LogMgrTest, TheRingKeepsTheNewestLevel2LinesUntilTheNextLevel0Or1Line) {
    ASSERT_EQ(mgr.Start(WithShared(3, 4)), 1);
    for (int i = 1; i <= 5; ++i) mgr.Print(2, "context %d", i);
    // Level-2 lines wait in the ring, and the file is not even created until a line is written to
    // it.
    EXPECT_FALSE(Exists(path));
    mgr.Print(1, "main 1");
    mgr.Print(1, "main 2");
    // Three slots hold contexts 3 to 5, as 1 and 2 were overwritten. They go out oldest first
    // ahead of "main 1"; "main 2" finds the ring empty.
    EXPECT_EQ(Messages(FileLines()),
              (std::vector<std::string>{"context 3", "context 4", "context 5", "main 1", "main 2"}));

    // A slot keeps nLineSize - 1 characters; level 0 empties the ring too.
    const std::string longContext(100, 'c');
    mgr.Print(2, "%s", longContext.c_str());
    mgr.Print(0, "main 3");
    std::vector<std::string> file = FileLines();
    ASSERT_EQ(file.size(), 7u);
    EXPECT_EQ(file[5].size(), 63u);
    // A slot of 64 holds 63 characters, stamp included, so 63 - 24 = 39 of the 100 remain.
    EXPECT_EQ(file[5].substr(kStamp), longContext.substr(0, 63 - kStamp));
    EXPECT_EQ(file[6].substr(kStamp), "main 3");
    // Five contexts, two main lines, the long context and "main 3". The shared buffer gets level-2
    // lines as they are printed, and emptying the ring does not add them again.
    EXPECT_EQ(SharedLines().size(), 9u);
}

TEST_F(LogMgrTest, NothingIsWrittenBeforeStartAfterAFailedStartOrAfterStop) {
    mgr.Print(1, "before start");
    EXPECT_FALSE(Exists(path));

    LogConfig noCapacity = WithShared(3, 4);
    noCapacity.nLineCount = 0;
    EXPECT_EQ(mgr.Start(noCapacity), 0);
    mgr.Print(1, "after a failed start");
    mgr.Print(0, "after a failed start");
    EXPECT_FALSE(Exists(path));
    EXPECT_TRUE(g_events.empty());

    // A failed start leaves the same object able to start with a good configuration.
    ASSERT_EQ(mgr.Start(FileOnly()), 1);
    mgr.Print(1, "started");
    mgr.Stop();
    mgr.Print(1, "after stop");
    EXPECT_EQ(Messages(FileLines()), std::vector<std::string>{"started"});
}

TEST_F(LogMgrTest, StopClosesTheSharedBuffer) {
    ASSERT_EQ(mgr.Start(WithShared(2, 4)), 1);
    HANDLE mapping = ::OpenFileMappingA(FILE_MAP_READ, FALSE, ("Global\\" + sharedName).c_str());
    EXPECT_NE(mapping, nullptr);
    // A named mapping lives as long as any handle to it is open, so this one must be closed or the
    // check after Stop would still find the mapping.
    if (mapping) ::CloseHandle(mapping);
    mgr.Stop();
    EXPECT_EQ(::OpenFileMappingA(FILE_MAP_READ, FALSE, ("Global\\" + sharedName).c_str()), nullptr);
}

TEST_F(LogMgrTest, StartLoadsAnImageOrReplacesAFileThatIsNone) {
    LogConfig config = WithShared(0, 4);
    config.bOpenExisting = 1;

    // No image yet: a new buffer.
    ASSERT_EQ(mgr.Start(config), 1);
    mgr.Print(3, "fresh");
    EXPECT_EQ(Messages(SharedLines()), std::vector<std::string>{"fresh"});
    mgr.Stop();

    // Not an image: deleted, and a new empty buffer takes its place.
    ASSERT_TRUE(logtest::WriteAll(image, "no image"));
    ASSERT_EQ(mgr.Start(config), 1);
    EXPECT_FALSE(Exists(image));
    mgr.Print(3, "replaced");
    EXPECT_EQ(Messages(SharedLines()), std::vector<std::string>{"replaced"});
    mgr.Stop();

    // A valid image: the buffer goes on after its lines.
    std::string bytes(20 + 128, '\0');
    // Describes data at offset 20, 128 bytes of it, with 4 in use: "old" and its NUL, which the
    // copy below takes along.
    LogMemHeader h{kLogMemMagic, 20, 128, 4, 0};
    std::memcpy(&bytes[0], &h, sizeof h);
    std::memcpy(&bytes[20], "old", 4);
    ASSERT_TRUE(logtest::WriteAll(image, bytes));
    ASSERT_EQ(mgr.Start(config), 1);
    mgr.Print(3, "new");
    std::vector<std::string> shared = SharedLines();
    ASSERT_EQ(shared.size(), 2u);
    // Compared whole, because the planted line carries no stamp; Messages would mark it as short.
    EXPECT_EQ(shared[0], "old");
    EXPECT_EQ(shared[1].substr(kStamp), "new");
    mgr.Stop();

    // An image that cannot be loaded: the manager runs without the buffer.
    ASSERT_TRUE(logtest::WriteAll(image, ""));
    ASSERT_EQ(mgr.Start(config), 1);
    mgr.Print(1, "file only");
    EXPECT_EQ(Messages(FileLines()), std::vector<std::string>{"file only"});
    // The file stays in place here, whereas the one holding "no image" was deleted.
    EXPECT_TRUE(Exists(image));
}

TEST_F(LogMgrTest, ASharedBufferOfNoCapacityOrARingWithoutSlotSizeFailsTheStart) {
    LogConfig config = WithShared(0, 4);
    config.nLineSize = 0;
    EXPECT_EQ(mgr.Start(config), 0);
    config.nLineSize = -64;
    EXPECT_EQ(mgr.Start(config), 0);
    config.nLineSize = 64;
    config.nLineCount = -1;
    EXPECT_EQ(mgr.Start(config), 0);

    // A loaded image brings its own capacity; a ring still needs slots of a positive size.
    std::string bytes(20 + 16, '\0');
    LogMemHeader h{kLogMemMagic, 20, 16, 0, 0};
    std::memcpy(&bytes[0], &h, sizeof h);
    ASSERT_TRUE(logtest::WriteAll(image, bytes));
    // Starting from a new configuration brings nLineCount back to 64, so the ring's slot size is
    // the only thing left that can fail the start.
    config = WithShared(3, 4);
    config.bOpenExisting = 1;
    config.nLineSize = 0;
    EXPECT_EQ(mgr.Start(config), 0);
    mgr.Print(2, "dropped");
    mgr.Print(1, "dropped");
    EXPECT_FALSE(Exists(path));
}

TEST_F(LogMgrTest, LinesOfSeveralThreadsStayWholeAndInOrder) {
    ASSERT_EQ(mgr.Start(WithShared(0, 4)), 1);
    const int kThreads = 4, kLines = 200;
    std::vector<std::thread> threads;
    // The thread's number is captured by value, so each thread keeps its own while the loop counts
    // on.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([this, t] {
            for (int i = 0; i < kLines; ++i) mgr.Print(1, "[%-30s] thread=%d line=%d", "Threads", t, i);
        });
    for (std::thread& th : threads) th.join();

    std::vector<std::string> lines = FileLines();
    ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines));
    // The next line number expected from each thread. Threads may interleave freely, but the lines
    // of one must appear as 0, 1, 2 and so on.
    std::vector<int> next(kThreads, 0);
    std::string previousStamp;
    for (const std::string& line : lines) {
        int t = -1, i = -1;
        ASSERT_EQ(std::sscanf(line.c_str() + kStamp, "[Threads                       ] thread=%d line=%d", &t, &i), 2)
            << line;
        // Fatal, because t is used as an index into next straight after.
        ASSERT_TRUE(t >= 0 && t < kThreads) << line;
        EXPECT_EQ(i, next[t]++) << line;
        EXPECT_LE(previousStamp, line.substr(0, kStamp));  // stamped under the lock
        previousStamp = line.substr(0, kStamp);
    }
}

TEST(LogMgrGlobal, CreateOnceGetWithoutCreatingDestroyForgets) {
    ASSERT_EQ(GetLogMgr(), nullptr);
    CLogMgr* mgr = CreateLogMgr();
    ASSERT_NE(mgr, nullptr);
    EXPECT_EQ(CreateLogMgr(), mgr);
    EXPECT_EQ(GetLogMgr(), mgr);
    mgr->Print(1, "not started: goes nowhere");
    DestroyLogMgr();
    EXPECT_EQ(GetLogMgr(), nullptr);
    // A second destroy, with no manager left, must do no harm.
    DestroyLogMgr();
}
