#include "settings/SelectDlg.h"

#include <shlwapi.h>

#include <utility>
#include <vector>

#include "folders/ProgramFolder.h"
#include "framework/FileAttributes.h"
#include "framework/Raii.h"
#include "framework/SystemDll.h"
#include "framework/Text.h"
#include "log/LogLine.h"
#include "res/resource.h"
#include "settings/SelectRules.h"
#include "ui/InputRules.h"

namespace {

const char* const kTagSetup = kSelectSetupTag;
const char* const kTagOk = kSelectNextTag;
const char kTagEnd[] = "CVRNSelectDlg::OnButtonEnd";

// Items of the language list, in the order the template gives them.
const char* const kLangItems[] = {"ENGLISH", "JAPANESE"};

}  // namespace

CVRNSelectDlg::CVRNSelectDlg(fw::Wnd* pParent, const PageContext& context, SettingsTrust trust)
    : CPageDlg(IDD_SELECT_PAGE, pParent, context), m_trust(std::move(trust)) {}
CVRNSelectDlg::~CVRNSelectDlg() = default;

void CVRNSelectDlg::DoDataExchange(BOOL) {
    m_cmbPrtMode.Attach(GetDlgItem(IDC_SEL_PRTMODE));
    m_cmbLang.Attach(GetDlgItem(IDC_SEL_LANG));
    m_cmbWidth.Attach(GetDlgItem(IDC_SEL_WIDTH));
    m_cmbScanner.Attach(GetDlgItem(IDC_SEL_SCANNER));
}

BOOL CVRNSelectDlg::OnInitDialog() {
    // The base class goes first because the combo members must be attached to their controls
    // before the loop below appends to m_cmbLang.
    CPageDlg::OnInitDialog();
    // The language list's items belong to the template; windres cannot store combo
    // items, so they are put in here, before anything else reads the list.
    for (const char* item : kLangItems) m_cmbLang.AppendString(item);
    ::SendMessageW(GetDlgItem(IDC_SEL_SERIALNO), EM_LIMITTEXT, 8, 0);
    return TRUE;
}

bool CVRNSelectDlg::OnButtonClicked(UINT id) {
    switch (id) {
    case IDC_SEL_QUIT: OnButtonEnd(); return true;
    case IDC_SEL_NEXT: OnButtonOk(); return true;
    default: return CPageDlg::OnButtonClicked(id);
    }
}

void CVRNSelectDlg::SwapCtrlPos(int first, int second) {
    HWND a = GetDlgItem(first);
    HWND b = GetDlgItem(second);
    // Without both controls nothing is moved, so a pair is never left half swapped.
    if (!a || !b) return;
    // Both rectangles are read before the first move, since afterwards the first control's old
    // place would be lost. GetWindowRect gives screen coordinates while MoveWindow wants those of
    // the parent's client area, so each RECT is mapped as two points.
    RECT ra, rb;
    ::GetWindowRect(a, &ra);
    ::GetWindowRect(b, &rb);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&ra), 2);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rb), 2);
    ::MoveWindow(a, rb.left, rb.top, rb.right - rb.left, rb.bottom - rb.top, TRUE);
    ::MoveWindow(b, ra.left, ra.top, ra.right - ra.left, ra.bottom - ra.top, TRUE);
}

// The set-up must return straight after this call: the steps that follow would work with lists
// that were not filled.
void CVRNSelectDlg::AbortSetup() {
    Texts().ShowMessage(MSG_UNEXPECTED_ERROR, MSG_STYLE_ERROR, 0);
    Host().CloseProgram();
}

bool CVRNSelectDlg::FillList(fw::ComboBox& combo, const ListSection& list, bool skipSecond) {
    const char* section = list.section;
    // Only -1 is taken as a missing NUM; other values go on to the bounded read below.
    int num = Config().GetIniInt(section, "NUM");
    if (num == -1) {
        LogTagged(kTagSetup, "%s", list.numMissing);
        AbortSetup();
        return false;
    }
    // Too large a NUM is logged but does not end the set-up, because ReadListEntries limits the
    // count itself.
    if (num > kMaxListEntries) LogTagged(kTagSetup, kTooManyEntriesFormat, section, kMaxListEntries, num);
    ListEntries entries = ReadListEntries(
        num, skipSecond, [&](const std::string& key) { return Config().GetIniString(section, key.c_str()); });
    // Empty entries are logged and left out; the others keep the order of their keys.
    for (const std::string& key : entries.emptyKeys) LogTagged(kTagSetup, list.entryEmpty, key.c_str());
    for (const std::string& item : entries.items) {
        combo.AppendString(item);
        // The first text that gets in becomes the default. If "00" is empty and "01" is not, the
        // text of "01" is preselected.
        if (combo.GetCount() == 1) combo.SetCurSel(0);
    }
    // A list whose entries were all empty also counts as filled. It has no selection, which Next
    // refuses later.
    return true;
}

void CVRNSelectDlg::InitialDspSetup() {
    RunValues& values = Values();

    if (values.m_nSerialNo != 0) {
        // The number is shown as well as locked because Next parses the field in either case and
        // would refuse an empty one.
        SetItemTextA(IDC_SEL_SERIALNO, fw::Format("%d", values.m_nSerialNo));
        EnableItem(IDC_SEL_SERIALNO, false);
    }

    // On false the message has been shown and the closing requested, so leaving is all that
    // remains to be done.
    if (!FillList(m_cmbScanner, kScannerSection, false)) return;
    if (!FillList(m_cmbWidth, kWidthSection, false)) return;

    if (values.m_nMode == MODE_2) {
        // Mode 2 has no print mode: the language row takes its place.
        SwapCtrlPos(IDC_SEL_LBL_PRTMODE, IDC_SEL_LBL_LANG);
        SwapCtrlPos(IDC_SEL_PRTMODE, IDC_SEL_LANG);
        // Only the display changes here. The print mode list is still filled below, and Next goes
        // by whether the control is enabled, not by whether it is visible.
        ShowItem(IDC_SEL_LBL_PRTMODE, false);
        ShowItem(IDC_SEL_PRTMODE, false);
    }

    if (values.m_bInteractive) {
        // Leaving out "01" means that a position in the list no longer equals its key: with "00"
        // and "02" offered, position 1 is key "02". Next therefore derives the print mode from the
        // text and not from the position.
        if (!FillList(m_cmbPrtMode, kPrtModeSection, true)) return;
    } else {
        // The range is checked before the number is turned into a configuration key and later into
        // a folder name.
        if (values.m_nPrtKey < PRT_KEY_T1 || values.m_nPrtKey > PRT_KEY_T3) {
            LogTagged(kTagSetup, "@@@ ERROR : Arguments is invalid... ( nPrtKey=%d )", values.m_nPrtKey);
            AbortSetup();
            return;
        }
        // A direct start offers only the print mode of its command line.
        int index = m_cmbPrtMode.AppendString(Config().GetIniString("PRT_MODE", ListKey(values.m_nPrtKey).c_str()));
        m_cmbPrtMode.SetCurSel(index);
        // While the control is disabled, Next keeps m_nPrtKey as it came and does not derive it
        // from the text.
        EnableItem(IDC_SEL_PRTMODE, false);
    }

    // The decision needs the language given at the start, so it is made before SetRunLang replaces
    // m_szLang.
    LangChoice lang = DecideLang(values.m_szLang, values.m_bInteractive != FALSE, ::GetUserDefaultLCID());
    SetRunLang(values, lang.lang.c_str());
    if (lang.showRow) {
        ShowItem(IDC_SEL_LANG, true);
        ShowItem(IDC_SEL_LBL_LANG, true);
        std::vector<std::string> items;
        for (int i = 0; i < m_cmbLang.GetCount(); ++i) items.push_back(m_cmbLang.GetLBText(i));
        int found = FindLangItem(items, values.m_szLang);
        // Without a match the selection stays as it was; if there is none, Next stops at its
        // language check.
        if (found >= 0) m_cmbLang.SetCurSel(found);
    }

    const Label labels[] = {
        {IDC_SEL_LBL_SERIALNO, LBL_SERIAL_NUMBER}, {IDC_SEL_LBL_SCANNER, LBL_SCANNER},
        {IDC_SEL_LBL_WIDTH, LBL_CHART_WIDTH},      {IDC_SEL_LBL_LANG, LBL_LANGUAGE},
        {IDC_SEL_NEXT, LBL_NEXT},                  {IDC_SEL_QUIT, LBL_QUIT},
        {IDC_SEL_LBL_PRTMODE, LBL_PRINT_MODE},
    };
    SetLabels(labels);
}

void CVRNSelectDlg::ShowSelectionRefusal() {
    Texts().ShowMessage(SelectionKind(Values().m_nMode), MSG_STYLE_NOTICE, 0);
}

void CVRNSelectDlg::OnButtonOk() {
    RunValues& values = Values();
    LogTagged(kTagOk, "Push \"Next\" Button");

    int serialNo = ParseSerialNo(GetItemTextA(IDC_SEL_SERIALNO));
    if (serialNo == 0) {
        Texts().ShowMessage(MSG_INPUT_SERIAL_NO, MSG_STYLE_NOTICE, 0);
        FocusItem(IDC_SEL_SERIALNO);
        LogTagged(kTagOk, "SerialNo was not input => interupt display change");
        return;
    }
    if (IsItemEnabled(IDC_SEL_SERIALNO)) values.m_nSerialNo = serialNo;

    if (IsItemEnabled(IDC_SEL_PRTMODE)) {
        // Only T1..T3 have a settings folder: a text that does not end in 1, 2 or 3, or an
        // empty list, is refused like any other unusable selection.
        int sel = m_cmbPrtMode.GetCurSel();
        std::string text = sel >= 0 ? m_cmbPrtMode.GetLBText(sel) : std::string();
        PrtKey key = PrtKeyFromText(text);
        if (key == PRT_KEY_NONE) {
            ShowSelectionRefusal();
            LogTagged(kTagOk, kPrtModeNotChosenFormat, text.c_str());
            return;
        }
        values.m_nPrtKey = key;
    }

    int scannerSel = m_cmbScanner.GetCurSel();
    int widthSel = m_cmbWidth.GetCurSel();
    if (scannerSel < 0 || widthSel < 0) {
        ShowSelectionRefusal();
        LogTagged(kTagOk, "Scanner/Width were not selected ( Scanner=%d Width=%d ) => interupt display change",
                  scannerSel, widthSel);
        return;
    }
    std::string scanner = m_cmbScanner.GetLBText(scannerSel);
    std::string width = m_cmbWidth.GetLBText(widthSel);
    // Each names one folder below the print mode's: a path in the configuration is refused.
    if (!IsSettingsFolderName(scanner) || !IsSettingsFolderName(width)) {
        ShowSelectionRefusal();
        LogTagged(kTagOk, kNotFolderNameFormat, LogSafeText(scanner).c_str(), LogSafeText(width).c_str());
        return;
    }

    if (!CopySettingFiles(scanner, width)) return;

    if (IsItemVisible(IDC_SEL_LANG)) {
        int sel = m_cmbLang.GetCurSel();
        if (sel < 0) {
            LogTagged(kTagOk, "Language was not selected => interupt display change");
            return;
        }
        SetRunLang(values, m_cmbLang.GetLBText(sel).c_str());
    }

    LogTagged("Settings", "SerialNo=%08d Scanner=%s ChartWidth=%s Lang=%s", values.m_nSerialNo, scanner.c_str(),
              width.c_str(), LogSafeText(values.m_szLang).c_str());

    Host().ShowPage(DLG_CREATION);
}

void CVRNSelectDlg::OnButtonEnd() { QuitProgram(kTagEnd); }

bool CVRNSelectDlg::CopySettingFiles(const std::string& scanner, const std::string& width) {
    SettingsCopy copy =
        CopySettingsFor(GetModuleFolder(), PrtKeyName(Values()), scanner, width, SystemSettingsFiles(), m_trust);
    if (copy.ok) return true;
    // The line contains paths and is therefore passed as an argument, so that a percent sign in it
    // is not read as a format.
    LogTagged(kTagOk, "%s", copy.line.c_str());
    ShowSelectionRefusal();
    return false;
}
