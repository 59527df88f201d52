// Mode 2 at level 3 on a machine without drive D:, through the real program in a Wine
// prefix of its own that has no D: (creation_nodrive.sh removes it and keeps what Wine
// writes on its error output: the event log's lines and the traced SetErrorMode calls).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "creation_support.h"
#include "support/Files.h"

using namespace e2e;

namespace {

// What Wine wrote on the error output of the programs of this test (creation_nodrive.sh).
std::string WineOutput() {
    const char* capture = std::getenv("VRN_NODRIVE_CAPTURE");
    return capture ? ReadFile(testfiles::FromUnixPath(capture)) : std::string();
}

// The event-log and SetErrorMode lines of thread `tid` (Wine starts each line with the
// thread's id in four hex digits).
std::string TracedLines(const std::string& output, DWORD tid) {
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%04lx:", static_cast<unsigned long>(tid));
    std::string lines;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos) end = output.size();
        std::string line = output.substr(start, end - start + 1);
        if (line.compare(0, std::strlen(prefix), prefix) == 0 &&
            (line.find("SetErrorMode") != std::string::npos || line.find(":eventlog:") != std::string::npos))
            lines += line;
        start = end + 1;
    }
    return lines;
}

}  // namespace

TEST(NoDrive, Mode2AtLevel3WithoutDriveDIsRefusedAtCreateWithTheProgramsOwnMessage) {
    ASSERT_EQ(::GetFileAttributesW(L"D:\\"), INVALID_FILE_ATTRIBUTES) << "this test's prefix must have no D:";
    ASSERT_NE(std::getenv("VRN_NODRIVE_CAPTURE"), nullptr) << "run through creation_nodrive.sh";

    CreationSession r("nodrive");
    ASSERT_TRUE(r.ToCreationPage(L"/SN=12345678 /LANG=ENGLISH /M=2 /LV=3 /TYPE=VRN-DEMO /PRT=0"));
    DWORD tid = ::GetWindowThreadProcessId(r.frame, nullptr);
    // The fixed folder is named although its drive is missing; it stays fixed.
    const std::wstring folder = L"D:\\Velmarintek\\Printer\\IJCommon\\Temp";
    EXPECT_EQ(ui::Text(r[IDC_CRE_FOLDER]), folder);
    EXPECT_FALSE(ui::Enabled(r[IDC_CRE_FOLDER]));

    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        ui::Click(r[IDC_CRE_CREATE]);
        ui::Box box = WaitBox(r.Pid());
        ASSERT_TRUE(box.hwnd);
        EXPECT_EQ(box.caption, L"<Attention>");
        EXPECT_EQ(box.text, L"Input the Destination Folder.");
        EXPECT_EQ(box.buttons, std::vector<std::wstring>{L"OK"});
        EXPECT_TRUE(box.Press(L"OK"));
        EXPECT_TRUE(ui::WaitGone(box.hwnd));
        // The cursor goes to a control that can take it: Create, the folder being fixed.
        EXPECT_TRUE(ui::WaitUntil([&] { return ui::Focused(r.page) == r[IDC_CRE_CREATE]; }));
        EXPECT_TRUE(r.Idle());
    }
    EXPECT_FALSE(Exists(r.s.Path(L"trace.txt")));
    EXPECT_EQ(r.Close(), 0u);

    // The log lies on D: too: the event log carries the refusal, with the folder and the
    // system's error, once per Create.
    std::string wine = TracedLines(WineOutput(), tid);
    const std::string refusal =
        "err:eventlog:ReportEventW L\"Fixed destination folder is not available, drive D: is missing or not ready ( "
        "Folder=D:\\\\Velmarintek\\\\Printer\\\\IJCommon\\\\Temp LastError=";
    const std::string refusalEnd = " ) => interupt correction value creation\"";
    size_t refusals = 0;
    for (size_t at = wine.find(refusal); at != std::string::npos; at = wine.find(refusal, at + 1)) {
        std::string rest = wine.substr(at + refusal.size(), wine.find('\n', at) - at - refusal.size());
        // The system's error: a number, whatever the system calls a missing drive.
        size_t digits = rest.find_first_not_of("0123456789");
        ASSERT_TRUE(digits > 0 && digits != std::string::npos) << rest;
        EXPECT_EQ(rest.substr(digits), refusalEnd);
        ++refusals;
    }
    EXPECT_EQ(refusals, 2u) << wine;
    // The process turned the system's critical-error boxes ("No disk") off before it looked
    // at any drive.
    const std::string call = "Call KERNEL32.SetErrorMode(";
    size_t at = wine.find(call);
    ASSERT_NE(at, std::string::npos) << wine;
    unsigned long mode = std::strtoul(wine.c_str() + at + call.size(), nullptr, 16);
    EXPECT_TRUE(mode & SEM_FAILCRITICALERRORS) << wine;
    EXPECT_LT(at, wine.find("err:eventlog")) << wine;
}
