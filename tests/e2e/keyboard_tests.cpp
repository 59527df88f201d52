// The keyboard as an engineer uses it on the pages: Tab moves through the controls and
// Enter on a focused button presses it.
#include <gtest/gtest.h>

#include "Staging.h"

TEST(Keyboard, EnterOnTheFocusedNextButtonGoesToTheCreationPage) {
    e2e::StagedProgram s("keyboard");
    ui::Program p = s.Start(L"/SN=12345678 /LANG=ENGLISH /M=0 /LV=0 /TYPE=VRN-DEMO /PRT=0");
    HWND frame = e2e::WaitFrame(p.Pid(), L"Correction Value Creation: Settings");
    ASSERT_TRUE(frame);
    HWND next = ui::FindDescendant(frame, 1007);
    ASSERT_TRUE(next);
    // Scanner, chart width, then Next (the serial field and the print mode are disabled).
    ASSERT_TRUE(ui::WaitUntil([&] { return ui::Focused(frame) != nullptr; }));
    for (int i = 0; i < 5 && ui::Focused(frame) != next; ++i) {
        ui::Key(ui::Focused(frame), VK_TAB);
        HWND before = ui::Focused(frame);
        ui::WaitUntil([&] { return ui::Focused(frame) != before; }, 2000);
    }
    ASSERT_EQ(ui::Focused(frame), next);
    ui::Key(next, VK_RETURN);
    EXPECT_TRUE(e2e::WaitFrame(p.Pid(), L"Correction Value Creation: Creation"));
    PostMessageW(frame, WM_CLOSE, 0, 0);
    DWORD code = 77;
    EXPECT_TRUE(p.WaitExit(&code));
    EXPECT_EQ(code, 0u);
}
