// The event-log report of the log's level-0 lines and the program's message table for it.
#include <gtest/gtest.h>

#include "framework/Win.h"

#include <cstdarg>
#include <string>

#include "log/EventLog.h"
#include "support/Files.h"

namespace {
std::string Formatted(const char* format, ...) {
    char buf[1024];
    va_list args;
    va_start(args, format);
    FormatEventMessage(buf, format, args);
    va_end(args);
    return buf;
}
}  // namespace

TEST(EventLog, CategoriesAndMessage) {
    EXPECT_EQ(EventCategoryFor(0), 1);
    EXPECT_EQ(EventCategoryFor(3), 4);
    EXPECT_EQ(EventCategoryFor(4), 0);
    EXPECT_EQ(EventCategoryFor(-1), 0);
    EXPECT_EQ(Formatted("[%-5s] %d", "ab", 7), "[ab   ] 7");
    EXPECT_EQ(Formatted("%s", std::string(2000, 'y').c_str()), std::string(1023, 'y'));
}

// The program's message table, which the setup registers for the event source: Event
// Viewer formats every report the program makes (kEventId, the categories of indexes 0 to
// 3) from it, with the message as the one insertion string.
TEST(EventLog, TheProgramsMessageTableHasATextForEveryReport) {
    HMODULE program = ::LoadLibraryExA(testfiles::FromUnixPathA(VRN_PROGRAM_EXE).c_str(), nullptr,
                                       LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(program);
    auto text = [&](DWORD id, const char* insert) {
        char buf[1024] = "";
        DWORD_PTR inserts[] = {reinterpret_cast<DWORD_PTR>(insert)};
        DWORD n = ::FormatMessageA(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_ARGUMENT_ARRAY, program, id, 0, buf,
                                   sizeof buf, reinterpret_cast<va_list*>(inserts));
        return n ? std::string(buf, n) : "(none for " + std::to_string(id) + ")";
    };
    EXPECT_EQ(text(kEventId, "[InitInstance] 100% done, %1 stays"), "[InitInstance] 100% done, %1 stays");
    EXPECT_EQ(text(EventCategoryFor(0), ""), "VRNCreator");
    EXPECT_EQ(text(EventCategoryFor(1), ""), "VRNCreator 2");
    EXPECT_EQ(text(EventCategoryFor(2), ""), "VRNCreator 3");
    EXPECT_EQ(text(EventCategoryFor(3), ""), "VRNCreator 4");
    ::FreeLibrary(program);
}
