// The program's dialog templates, read from its resources, and its pages as they are
// shown: the tab stops follow the reading order and every field comes right after the
// label that names it (what the keyboard and a screen reader meet). Templates planted
// with one fault each (ui_template_tests.rc) must be refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/VRNCreatorApp.h"
#include "framework/Text.h"
#include "page_fakes.h"
#include "res/resource.h"
#include "tab_order.h"
#include "ui/MainFrame.h"
#include "unit/ui_support.h"
#include "ui_template_tests_ids.h"
#include "unit/dialog_template.h"

namespace {

using taborder::Control;

std::string Lines(const std::vector<std::wstring>& faults) {
    std::string out;
    for (const std::wstring& f : faults) out += fw::Narrow(f) + "\n";
    return out;
}

// The controls of a template as the tab order check takes them.
std::vector<Control> ControlsOf(const dlgtemplate::Template& t) {
    static const wchar_t* const kClasses[] = {L"Button", L"Edit", L"Static", L"ListBox", L"ScrollBar", L"ComboBox"};
    std::vector<Control> out;
    for (const dlgtemplate::TemplateItem& item : t.items) {
        Control c;
        c.id = static_cast<int>(item.id);
        c.cls = item.cls >= 0x80 && item.cls <= 0x85 ? kClasses[item.cls - 0x80] : item.clsName;
        c.style = item.style;
        c.text = item.text;
        c.rc = RECT{item.x, item.y, item.x + item.cx, item.y + item.cy};
        // A drop-down list's height in the template is that of its open list; closed it
        // is one line, as high as the edits beside it.
        if (c.cls == L"ComboBox" && (c.style & 3) != CBS_SIMPLE) c.rc.bottom = item.y + 12;
        out.push_back(c);
    }
    return out;
}

// Every language version of template `id` in this program's resources.
struct Version {
    WORD lang;
    std::vector<Control> controls;
};
std::vector<Version> TemplatesOf(int id) {
    std::vector<Version> out;
    for (WORD lang : dlgtemplate::TemplateLanguages(static_cast<UINT>(id))) {
        dlgtemplate::Template t = dlgtemplate::LoadTemplate(static_cast<UINT>(id), lang);
        EXPECT_FALSE(t.items.empty() && t.face.empty()) << "template " << id << " language " << lang << " unread";
        out.push_back(Version{lang, ControlsOf(t)});
    }
    return out;
}

}  // namespace

TEST(Templates, EveryTemplateReadsInTabOrderAndNamesEachField) {
    const int templates[] = {IDD_CREATOR_PAGE, IDD_SELECT_PAGE, IDD_MAIN_FRAME,
                             IDD_TITLE_BAR,    IDD_MESSAGE_BOX, IDD_INPUT_MACHINE};
    for (int id : templates) {
        std::vector<Version> versions = TemplatesOf(id);
        EXPECT_FALSE(versions.empty()) << "template " << id << " is not in the resources";
        for (const Version& t : versions)
            EXPECT_EQ(Lines(taborder::Faults(t.controls, false)), "") << "template " << id << " language " << t.lang;
    }
    // The reader sees what the templates hold: the settings page's thirteen controls, its
    // fields among them.
    std::vector<Version> settings = TemplatesOf(IDD_SELECT_PAGE);
    ASSERT_EQ(settings.size(), 1u);
    EXPECT_EQ(settings[0].controls.size(), 13u);
    EXPECT_EQ(settings[0].controls[1].id, IDC_SEL_SERIALNO);
    EXPECT_EQ(settings[0].controls[1].cls, L"Edit");
    EXPECT_EQ(settings[0].controls[0].text, L"SerialNo:");
}

TEST(Templates, APlantedFaultIsFound) {
    struct Case { int id; const char* fault; } cases[] = {
        {IDD_PLANTED_ORDER, "tab order: ComboBox 903 is read before Edit 902 but comes after it\n"},
        {IDD_PLANTED_UNNAMED, "name: Edit 912 does not follow a label\n"},
        {IDD_PLANTED_HIDDEN_LABEL, "name: Edit 922 is shown but its label Static 921 is not\n"},
        {IDD_PLANTED_GOOD, ""},
    };
    for (const Case& c : cases) {
        std::vector<Version> t = TemplatesOf(c.id);
        ASSERT_EQ(t.size(), 1u) << c.id;
        EXPECT_EQ(Lines(taborder::Faults(t[0].controls, false)), c.fault) << c.id;
    }
}

namespace {

// The visible and enabled tab stops of `frame` in the order Tab visits them, from the
// first one on (the dialog manager's own walk through the frame and its shown page).
std::vector<int> TabWalk(HWND frame) {
    std::vector<int> ids;
    HWND first = ::GetNextDlgTabItem(frame, nullptr, FALSE);
    for (HWND h = first; h;) {
        ids.push_back(::GetDlgCtrlID(h));
        h = ::GetNextDlgTabItem(frame, h, FALSE);
        if (h == first || ids.size() > 20) break;
    }
    return ids;
}

// The pages write log lines as they are set up.
class ShownPages : public ::testing::Test {
protected:
    static void SetUpTestSuite() { uitest::StartTestLog("ui_template_tests.log"); }
    static void TearDownTestSuite() { uitest::StopTestLog(); }
};

}  // namespace

TEST_F(ShownPages, ReadInTabOrderWithEveryFieldNamedInBothLanguagesAndModes) {
    // The settings page interactive (every row offered), after a direct start (serial
    // number and print mode given), and in mode 2, where the language row takes the print
    // mode row's place; then the creation page of each.
    struct Case {
        const char* lang;
        RunMode mode;
        bool interactive;
        std::vector<int> settingsTabs, creationTabs;
    } cases[] = {
        {"ENGLISH", MODE_NORMAL, true,
         {IDC_SEL_SERIALNO, IDC_SEL_SCANNER, IDC_SEL_WIDTH, IDC_SEL_PRTMODE, IDC_SEL_LANG, IDC_SEL_NEXT, IDC_SEL_QUIT},
         {IDC_CRE_PRTMODE, IDC_CRE_FOLDER, IDC_CRE_BROWSE, IDC_CRE_CREATE, IDC_CRE_QUIT}},
        {"JAPANESE", MODE_NORMAL, false,
         {IDC_SEL_SCANNER, IDC_SEL_WIDTH, IDC_SEL_NEXT, IDC_SEL_QUIT},
         {IDC_CRE_PRTMODE, IDC_CRE_FOLDER, IDC_CRE_BROWSE, IDC_CRE_CREATE, IDC_CRE_QUIT}},
        {"JAPANESE", MODE_2, true,
         {IDC_SEL_SERIALNO, IDC_SEL_SCANNER, IDC_SEL_WIDTH, IDC_SEL_LANG, IDC_SEL_NEXT, IDC_SEL_QUIT},
         {IDC_CRE_FOLDER, IDC_CRE_BROWSE, IDC_CRE_CREATE, IDC_CRE_QUIT}},
        {"ENGLISH", MODE_2, false,
         {IDC_SEL_SCANNER, IDC_SEL_WIDTH, IDC_SEL_NEXT, IDC_SEL_QUIT},
         {IDC_CRE_FOLDER, IDC_CRE_BROWSE, IDC_CRE_CREATE, IDC_CRE_QUIT}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " mode " + std::to_string(c.mode) + (c.interactive ? " interactive" : ""));
        PageFakes fakes;
        AddSampleLists(fakes.config);
        fakes.values.m_nMode = c.mode;
        fakes.values.m_bInteractive = c.interactive ? TRUE : FALSE;
        fakes.values.m_nPrtKey = PRT_KEY_T1;
        if (!c.interactive) {
            fakes.values.m_nSerialNo = 12345678;
            SetRunLang(fakes.values, c.lang);
        }
        // The interactive start takes the language of the locale: the list decides.
        CVRNBaseDlg frame(nullptr, fakes.Frame(MakeProgramPage));
        ASSERT_TRUE(frame.Create(IDD_MAIN_FRAME, nullptr));
        frame.ShowWindow(SW_SHOW);
        frame.ChangeChildDlg(DLG_SETTINGS);
        if (c.interactive) {
            fw::ComboBox lang;
            lang.Attach(::GetDlgItem(frame.m_pSelectDlg->m_hWnd, IDC_SEL_LANG));
            lang.SetCurSel(std::string(c.lang) == "JAPANESE" ? 1 : 0);
            SetRunLang(fakes.values, c.lang);
        }
        uitest::Pump();
        EXPECT_EQ(Lines(taborder::Faults(taborder::ChildrenOf(frame.m_pSelectDlg->m_hWnd), true)), "");
        EXPECT_EQ(TabWalk(frame.m_hWnd), c.settingsTabs);

        frame.ChangeChildDlg(DLG_CREATION);
        uitest::Pump();
        EXPECT_EQ(Lines(taborder::Faults(taborder::ChildrenOf(frame.m_pCreatorDlg->m_hWnd), true)), "");
        EXPECT_EQ(TabWalk(frame.m_hWnd), c.creationTabs);
        frame.DestroyWindow();
        uitest::Pump();
    }
}
