// The keyboard and a screen reader on the pages of the real program: Tab goes through the
// controls in reading order and Enter on a focused button presses it; each field carries
// the name of the label before it (Wine's accessibility layer names edit fields so). Run
// in an English and in a Japanese locale; the interactive start takes the locale's
// language.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Staging.h"
#include "res/resource.h"

namespace {

// The id of the focused control of the program after each Tab, from the one focused now.
std::vector<int> TabWalk(HWND anyWindow, size_t presses) {
    std::vector<int> ids;
    HWND focus = nullptr;
    if (!ui::WaitUntil([&] { return (focus = ui::Focused(anyWindow)) != nullptr; })) return ids;
    ids.push_back(::GetDlgCtrlID(focus));
    for (size_t i = 0; i < presses; ++i) {
        HWND before = ui::Focused(anyWindow);
        ui::Key(before, VK_TAB);
        ui::WaitUntil([&] { return ui::Focused(anyWindow) != before; }, 2000);
        ids.push_back(::GetDlgCtrlID(ui::Focused(anyWindow)));
    }
    return ids;
}

// The visible control `id` of the frame's shown page.
HWND Shown(HWND frame, int id) {
    HWND found = nullptr;
    for (HWND page = ::GetWindow(frame, GW_CHILD); page; page = ::GetWindow(page, GW_HWNDNEXT))
        if (ui::Visible(page) && ui::Visible(::GetDlgItem(page, id))) found = ::GetDlgItem(page, id);
    return found;
}

// The main frame: the top-level window of `pid` that shows the settings page (the entry
// dialog's Next has the same id as the page's), once the focus is in it.
HWND WaitMainFrame(DWORD pid) {
    HWND frame = nullptr;
    ui::WaitUntil([&] {
        for (HWND h : ui::TopWindows(pid))
            if (ui::Visible(ui::FindDescendant(h, IDC_SEL_SCANNER)) && ::IsChild(h, ui::Focused(h))) frame = h;
        return frame != nullptr;
    });
    return frame;
}

}  // namespace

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

// Both pages after a direct start in mode 0 and after the entry dialog in mode 2, where
// the language row stands in the print mode row's place and the creation page has no
// print mode: the focus after each Tab, the names of the fields, and Enter on Next.
TEST(Keyboard, TabFollowsTheReadingOrderAndEachFieldIsNamedByItsLabel) {
    struct Case {
        const char* name;
        const wchar_t* args;   // null: no options, the entry dialog asks for the machine type
        const wchar_t* entry;  // typed into the entry dialog
        std::vector<int> settings, creation;
        std::vector<std::pair<int, int>> settingsNames, creationNames;  // field, label
    } cases[] = {
        {"direct start, mode 0", L"/SN=12345678 /LANG=JAPANESE /M=0 /LV=0 /TYPE=VRN-DEMO /PRT=0", nullptr,
         {IDC_SEL_SCANNER, IDC_SEL_WIDTH, IDC_SEL_NEXT, IDC_SEL_QUIT, IDC_SEL_SCANNER},
         {IDC_CRE_FOLDER, IDC_CRE_BROWSE, IDC_CRE_CREATE, IDC_CRE_QUIT, IDC_CRE_PRTMODE, IDC_CRE_FOLDER},
         {{IDC_SEL_SERIALNO, IDC_SEL_LBL_SERIALNO}},
         {{IDC_CRE_SERIALNO, IDC_CRE_LBL_SERIALNO}, {IDC_CRE_PRTMODE, IDC_CRE_LBL_PRTMODE},
          {IDC_CRE_FOLDER, IDC_CRE_LBL_FOLDER}, {IDC_CRE_STATUS, IDC_CRE_LBL_STATUS}}},
        {"entry dialog, mode 2", nullptr, L"VRN-1280S",
         {IDC_SEL_SERIALNO, IDC_SEL_SCANNER, IDC_SEL_WIDTH, IDC_SEL_LANG, IDC_SEL_NEXT, IDC_SEL_QUIT, IDC_SEL_SERIALNO},
         {IDC_CRE_FOLDER, IDC_CRE_BROWSE, IDC_CRE_CREATE, IDC_CRE_QUIT, IDC_CRE_FOLDER},
         {{IDC_SEL_SERIALNO, IDC_SEL_LBL_SERIALNO}},
         {{IDC_CRE_SERIALNO, IDC_CRE_LBL_SERIALNO}, {IDC_CRE_FOLDER, IDC_CRE_LBL_FOLDER},
          {IDC_CRE_STATUS, IDC_CRE_LBL_STATUS}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        e2e::StagedProgram s("keyboard-order");
        ui::Program p = s.Start(c.args ? c.args : L"");
        if (c.entry) {
            HWND entry = nullptr;
            ASSERT_TRUE(ui::WaitUntil([&] {
                for (HWND h : ui::TopWindows(p.Pid()))
                    if (ui::Item(h, IDC_INP_NAME)) entry = h;
                return entry != nullptr;
            }));
            HWND name = ui::Item(entry, IDC_INP_NAME);
            EXPECT_EQ(ui::AccessibleOf(name).name, ui::Text(ui::Item(entry, IDC_INP_LABEL)));
            EXPECT_EQ(TabWalk(entry, 3), (std::vector<int>{IDC_INP_NAME, IDC_INP_NEXT, IDC_INP_QUIT, IDC_INP_NAME}));
            ui::Type(name, c.entry);
            ui::Key(name, VK_RETURN);  // the entry's default button, Next
        }
        HWND frame = WaitMainFrame(p.Pid());
        ASSERT_TRUE(frame) << ui::DescribeWindows(p.Pid());
        for (const auto& field : c.settingsNames)
            EXPECT_EQ(ui::AccessibleOf(Shown(frame, field.first)).name, ui::Text(Shown(frame, field.second)))
                << field.first;
        if (c.entry) ui::Type(Shown(frame, IDC_SEL_SERIALNO), L"12345678");
        EXPECT_EQ(TabWalk(frame, c.settings.size() - 1), c.settings);

        // Round again to Next, and Enter. (Space is pressed with real keys in
        // creation_keyboard.sh: posted, its key-up comes before the character its key-down
        // makes, and that character then reaches a button of the page already hidden,
        // where Wine's dialog manager searches for a mnemonic for ever.)
        HWND next = Shown(frame, IDC_SEL_NEXT);
        TabWalk(frame, static_cast<size_t>(std::find(c.settings.begin(), c.settings.end(), IDC_SEL_NEXT) -
                                           c.settings.begin()));
        ASSERT_EQ(ui::Focused(frame), next);
        ui::Key(next, VK_RETURN);
        ASSERT_TRUE(ui::WaitUntil([&] { return Shown(frame, IDC_CRE_CREATE) != nullptr; })) << ui::DescribeWindows(p.Pid());
        // The page starts at the destination folder, its text selected as the dialog
        // manager selects an edit's text when it gives it the focus.
        HWND folder = Shown(frame, IDC_CRE_FOLDER);
        EXPECT_TRUE(ui::WaitUntil([&] { return ui::Focused(frame) == folder; }));
        const LRESULT selection = ::SendMessageW(folder, EM_GETSEL, 0, 0);
        EXPECT_EQ(LOWORD(selection), 0);
        EXPECT_EQ(HIWORD(selection), ui::Text(folder).size());
        EXPECT_FALSE(ui::Text(folder).empty());
        for (const auto& field : c.creationNames)
            EXPECT_EQ(ui::AccessibleOf(Shown(frame, field.first)).name, ui::Text(Shown(frame, field.second)))
                << field.first;
        EXPECT_EQ(TabWalk(frame, c.creation.size() - 1), c.creation);
        EXPECT_EQ(e2e::CloseFrame(p, frame), 0u);
    }
}
