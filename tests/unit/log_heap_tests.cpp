// A tagged line reaches the log's outputs without heap memory, so that a line about an
// exhausted heap is still written. This program's link routes malloc, calloc and realloc
// through the counting wrappers below (--wrap in log.cmake); operator new reaches them
// too. They count only the calls of the thread that armed them, and only while armed, so
// gtest's own allocations around the call stay out of it.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "framework/Text.h"
#include "log/LogLine.h"
#include "log/LogMgr.h"
#include "log_support.h"

using logtest::ReadAll;
using logtest::ScratchDir;

namespace {

// Zero means that no thread is being counted, since no running thread has the id 0. Both atomics
// are initialised as constants, so the wrappers can use them even when malloc runs before the
// program's constructors.
std::atomic<DWORD> g_countingThread{0};
std::atomic<int> g_allocations{0};

// This runs inside every wrapped allocation, so it must not allocate itself: that would lead back
// into the wrapper without end.
void NoteAllocation() {
    if (g_countingThread.load() == ::GetCurrentThreadId()) ++g_allocations;
}

// Counts this thread's allocations during its lifetime.
class AllocationCount {
public:
    AllocationCount() {
        // The old count is cleared before the thread is armed, so each object starts from zero.
        // The counters are global, so two of these objects must not overlap.
        g_allocations = 0;
        g_countingThread = ::GetCurrentThreadId();
    }
    ~AllocationCount() { g_countingThread = 0; }
    // The destructor of a copy would end the counting while the first object is still alive.
    AllocationCount(const AllocationCount&) = delete;
    AllocationCount& operator=(const AllocationCount&) = delete;
    int Count() const { return g_allocations; }
};

}  // namespace

extern "C" {
// With --wrap the linker sends calls of malloc to __wrap_malloc and resolves __real_malloc to the
// true allocator. The wrappers must call the __real_ names, or they would call themselves.
void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void* __real_realloc(void* block, size_t size);

void* __wrap_malloc(size_t size) {
    NoteAllocation();
    return __real_malloc(size);
}
void* __wrap_calloc(size_t count, size_t size) {
    NoteAllocation();
    return __real_calloc(count, size);
}
void* __wrap_realloc(void* block, size_t size) {
    NoteAllocation();
    return __real_realloc(block, size);
}
}

namespace {

// The debugger output, kept without the heap.
char g_debugText[8192];
// This runs on the counted thread, so it appends to a fixed array; a std::string here would spoil
// the count. Text beyond the 8192 bytes is cut.
void WINAPI CaptureDebugOutput(LPCSTR text) {
    size_t used = std::strlen(g_debugText);
    fw::CopyTruncated(g_debugText + used, sizeof g_debugText - used, text);
}

// Each written line starts with this many characters of stamp, which change from run to run and
// are left out of the comparison.
const size_t kStamp = 24;
// Splits the output at CrLf and drops each stamp. A line must hold at least 24 characters, or the
// length passed to substr wraps around. Text after the last CrLf is ignored.
std::vector<std::string> Messages(const std::string& text) {
    std::vector<std::string> out;
    size_t begin = 0;
    for (size_t end; (end = text.find("\r\n", begin)) != std::string::npos; begin = end + 2)
        out.push_back(text.substr(begin + kStamp, end - begin - kStamp));
    return out;
}

}  // namespace

// The count sees what a string costs: TaggedLine, which returns one, allocates.
TEST(LogHeap, TheCountSeesAnAllocation) {
    int count = 0;
    {
        AllocationCount counting;
        (void)TaggedLine("Tag", "%s", "x");
        count = counting.Count();
    }
    // This gives the zero in the test below its meaning: if the wrappers were not linked in, that
    // test would pass without measuring anything. The padded tag alone makes the text longer than
    // a std::string usually stores in place.
    EXPECT_GT(count, 0);
}

class LogTaggedHeap : public ::testing::Test {
protected:
    void SetUp() override { m_previousDebugOutput = SetDebugOutput(CaptureDebugOutput); }
    // Also cleans up after a failed assertion, while the capture function is still set. After a
    // passing test the log is already destroyed, so DestroyLogMgr must accept being called twice.
    void TearDown() override {
        DestroyLogMgr();
        SetDebugOutput(m_previousDebugOutput);
    }

private:
    DebugOutputFn m_previousDebugOutput = nullptr;
};

TEST_F(LogTaggedHeap, NoHeapMemoryOnTheWayToEachOutput) {
    ScratchDir dir;
    enum Output { PerLineFile, KeptFileWithRingAndSharedBuffer, Debugger };
    struct Case {
        const char* name;
        Output output;
    } cases[] = {
        {"a file opened for each line", PerLineFile},
        {"the program's file in its held folder, its ring emptied first, and the shared buffer", KeptFileWithRingAndSharedBuffer},
        {"the debugger", Debugger},
    };
    const std::string tooLong(1000, 'l');
    // The tag is padded to at least 30 characters but not cut: Tag gets 27 blanks, while the
    // second tag keeps all its 38. The third line stands for the text that is too long: the format
    // is written in its place, inside the error marks.
    const std::vector<std::string> written = {
        "[Tag                           ] Value=42 x",
        "[CVRNCreatorDlg::StatusObservationTimer] Value=42 x",
        "XXXXXXXXXX FORMAT ERROR XXXXXXXXXX << [%-30s] Value=%d %s >>",
    };
    for (const Case& c : cases) {
        const std::string path = dir / (std::string("heap") + std::to_string(c.output) + ".txt");
        LogConfig config;
        // In a zeroed configuration the ring and the shared buffer are off; the second case
        // switches them on below.
        std::memset(&config, 0, sizeof config);
        fw::CopyTruncated(config.szPath, sizeof config.szPath, c.output == Debugger ? "debugger" : path.c_str());
        HANDLE kept = INVALID_HANDLE_VALUE, folder = INVALID_HANDLE_VALUE;
        std::vector<std::string> expected = written;
        if (c.output == KeptFileWithRingAndSharedBuffer) {
            config.nLineSize = 256;
            config.nLineCount = 16;
            config.nRingLines = 2;
            fw::CopyTruncated(config.szSharedFile, sizeof config.szSharedFile, (dir / "heap.img").c_str());
            fw::CopyTruncated(config.szSharedName, sizeof config.szSharedName,
                              logtest::UniqueName("vrnheaptest").c_str());
            // Append access without general write access makes each write go to the end of the
            // file. CREATE_NEW fails if the file is already there.
            kept = ::CreateFileA(path.c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                 FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            ASSERT_NE(kept, INVALID_HANDLE_VALUE) << c.name;
            // CreateFileA opens a folder only with FILE_FLAG_BACKUP_SEMANTICS.
            folder = ::CreateFileA(dir.Path().c_str(), FILE_LIST_DIRECTORY | FILE_TRAVERSE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr);
            ASSERT_NE(folder, INVALID_HANDLE_VALUE) << c.name;
            // The ring is emptied before the line that triggers it, so its line comes first in the
            // file.
            expected.insert(expected.begin(), "kept in the ring");
        }
        g_debugText[0] = '\0';
        CLogMgr* log = CreateLogMgr();
        ASSERT_NE(log, nullptr);
        // The log receives both handles here, and the test does not close them afterwards. The
        // other two cases pass invalid handles.
        ASSERT_EQ(log->Start(config, folder, kept), 1) << c.name;
        // In the case with a ring this line waits there until a tagged line brings it out. In the
        // other two cases it is expected nowhere in the output.
        log->Print(2, "kept in the ring");

        int count = 0;
        {
            AllocationCount counting;
            LogTagged("Tag", "Value=%d %s", 42, "x");
            LogTagged("CVRNCreatorDlg::StatusObservationTimer", "Value=%d %s", 42, "x");
            // The failing line is counted as well, so the error path has to do without the heap
            // too.
            LogTagged("Tag", "Value=%d %s", 42, tooLong.c_str());
            count = counting.Count();
        }
        // The log is closed before its file is read and outside the counted scope, so neither the
        // closing nor the comparison adds to the count.
        DestroyLogMgr();
        EXPECT_EQ(count, 0) << c.name;
        EXPECT_EQ(Messages(c.output == Debugger ? std::string(g_debugText) : ReadAll(path)), expected) << c.name;
    }
}
