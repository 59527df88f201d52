#include "creation/CreatorDlg.h"

#include <shlobj.h>
#include <shlwapi.h>

#include "creation/PhasePause.h"
#include "creation/StatusLine.h"
#include "creation/TableFile.h"
#include "folders/DataRoot.h"
#include "folders/FolderWalk.h"
#include "folders/ProgramFolder.h"
#include "framework/Text.h"
#include "log/LogLine.h"
#include "log/LogMgr.h"
#include "res/resource.h"
#include "ui/InputRules.h"
#include "ui/MessageBox.h"

namespace {

const char kTagQuit[] = "CVRNCreatorDlg::OnButton3";

// The questions: question icon, Yes and No with No preselected; Yes is the first button.
// Any other result (No, a box that could not be shown, a box ended by the program's end) is No.
const INT_PTR kAnswerYes = MSGBOX_RESULT_FIRST;

// Folder browser: file-system folders only, new dialog style.
const UINT kBrowseFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
static_assert(kBrowseFlags == 0x41, "folder browser flags");

// Selects the starting folder (the callback's data) once the browser is ready.
int CALLBACK BrowseCallbackProc(HWND hwnd, UINT uMsg, LPARAM /*lParam*/, LPARAM lpData) {
    if (uMsg == BFFM_INITIALIZED) ::SendMessageA(hwnd, BFFM_SETSELECTIONA, TRUE, lpData);
    return 0;
}

}  // namespace

CVRNCreatorDlg::CVRNCreatorDlg(fw::Wnd* pParent, const PageContext& context, std::unique_ptr<IScannerLib> scanner)
    : CPageDlg(IDD_CREATOR_PAGE, pParent, context), m_pScanner(std::move(scanner)), m_run(*m_pScanner, *this, *this) {}

CVRNCreatorDlg::~CVRNCreatorDlg() = default;

void CVRNCreatorDlg::DoDataExchange(BOOL bSaveAndValidate) {
    if (bSaveAndValidate) {
        m_strFolder = GetItemTextA(IDC_CRE_FOLDER);
        m_strStatus = GetItemText(IDC_CRE_STATUS);
    } else {
        SetItemTextA(IDC_CRE_FOLDER, m_strFolder);
        SetItemText(IDC_CRE_STATUS, m_strStatus);
    }
}

void CVRNCreatorDlg::InitialDspSetup() {
    const RunValues& values = Values();
    SetItemTextA(IDC_CRE_SERIALNO, fw::Format("%08d", values.m_nSerialNo));
    if (values.m_nMode == MODE_2) {
        ShowItem(IDC_CRE_LBL_PRTMODE, false);
        ShowItem(IDC_CRE_PRTMODE, false);
    }
    SetItemTextA(IDC_CRE_PRTMODE, PrtKeyName(values));

    std::string dataPath = Config().GetIniString("DATA_PATH", "PATH");
    m_strFolder = ChooseDestFolder(values.m_nLevel, values.m_nMode, dataPath, GetTempFolder, GetModuleFolder);
    if (IsFixedFolderLevel(values.m_nLevel)) {
        // The fixed folder is made by GetTempFolder; the engineer cannot change it. When
        // it cannot be made (its drive is missing) its name is shown all the same, and
        // Create says so (CheckFixedFolderThere).
        if (m_strFolder.empty()) m_strFolder = TempFolderPath(DataRootPath(DataDrive(values.m_nMode)));
        EnableItem(IDC_CRE_FOLDER, false);
        EnableItem(IDC_CRE_BROWSE, false);
    }
    // The first control of the page in reading order is the print mode's read-only field;
    // the engineer starts at the destination folder, or at Create when the folder is fixed.
    SetStartFocus(IsFixedFolderLevel(values.m_nLevel) ? IDC_CRE_CREATE : IDC_CRE_FOLDER);

    const Label labels[] = {
        {IDC_CRE_LBL_SERIALNO, LBL_SERIAL_NUMBER}, {IDC_CRE_LBL_FOLDER, LBL_DEST_FOLDER},
        {IDC_CRE_LBL_STATUS, LBL_STATUS},          {IDC_CRE_BROWSE, LBL_BROWSE},
        {IDC_CRE_CREATE, LBL_CREATE},              {IDC_CRE_QUIT, LBL_QUIT},
        {IDC_CRE_LBL_PRTMODE, LBL_PRINT_MODE},
    };
    SetLabels(labels);

    // Loaded now, so that the engineer sees before Create when the library is the
    // simulator or cannot be used; Create tries again and reports a failure itself.
    // A library in its own process is waited for with the window served: a close may come
    // meanwhile, and then there is no page left to mark.
    ScannerLoad load = m_pScanner->Load();
    if (!::IsWindow(m_hWnd)) return;
    for (const std::string& refused : load.refused) Log(RefusedSettingLine(kCreatorSetupTag, refused));
    HostFailure host = m_pScanner->LastHostFailure();
    if (load.ok && load.fresh) Log(ScannerLoadedLine(kCreatorSetupTag, load));
    if (!load.ok) Log(host.fault != HostFault::None ? HostFailureLine(kCreatorSetupTag, host)
                                                    : ScannerFailureLine(kCreatorSetupTag, load));
    const TextId mark = LibraryMark(load);
    if (mark != NO_TEXT)
        SetItemText(IDC_CRE_LBL_STATUS, Texts().GetMessageText(LBL_STATUS, 0) + L"  " + Texts().GetMessageText(mark, 0));

    UpdateStatusDisplay(PVLX_STS_IDLE, 0);
}

bool CVRNCreatorDlg::OnButtonClicked(UINT id) {
    switch (id) {
    case IDC_CRE_BROWSE: OnButton1(); return true;
    case IDC_CRE_CREATE: OnButton2(); return true;
    case IDC_CRE_QUIT: OnButton3(); return true;
    default: return CPageDlg::OnButtonClicked(id);
    }
}

void CVRNCreatorDlg::OnButton1() {
    UpdateData(TRUE);
    char start[256] = {};
    fw::CopyTruncated(start, sizeof start, m_strFolder.c_str());

    BROWSEINFOA bi = {};
    bi.hwndOwner = m_hWnd;
    bi.pidlRoot = nullptr;
    bi.pszDisplayName = nullptr;
    bi.lpszTitle = nullptr;
    bi.ulFlags = kBrowseFlags;
    bi.lpfn = BrowseCallbackProc;
    bi.lParam = reinterpret_cast<LPARAM>(start);
    if (LPITEMIDLIST chosen = ::SHBrowseForFolderA(&bi)) {
        char path[MAX_PATH] = {};
        // A choice without a file-system path keeps the folder that was there.
        if (::SHGetPathFromIDListA(chosen, path)) m_strFolder = path;
        IMalloc* malloc = nullptr;
        if (SUCCEEDED(::SHGetMalloc(&malloc)) && malloc) {
            malloc->Free(chosen);
            malloc->Release();
        }
    }
    UpdateData(FALSE);
}

bool CVRNCreatorDlg::AskYesNo(TextId text) {
    CDlgMsgBox box(Texts(), Texts().GetMessageText(text, 0), MSGBOX_ICON_QUESTION, MSGBOX_YES_NO_DEFAULT_NO,
                   kMsgBoxNoTimeout, nullptr);
    return box.DoModal() == kAnswerYes;
}

void CVRNCreatorDlg::RefuseDest(const DestinationRefusal& refusal) {
    ShowMessage(MSG_INPUT_DEST_FOLDER, MSG_STYLE_NOTICE, 0);
    if (refusal.focusFolder) FocusItem(IDC_CRE_FOLDER);
    Log(refusal.line);
}

void CVRNCreatorDlg::OnButton2() {
    Log(TaggedLine(kCreateTag, "Push \"Create\" Button"));
    if (!CheckFixedFolderThere()) return;
    UpdateData(TRUE);
    if (!CheckFolderGiven()) return;
    if (!CheckMachineTypeName()) return;
    if (!FormTablePath()) return;
    FuncType firstPhase = FUNC_SCAN_ID;
    if (OpenDestination() && AgreeToOverwrite() && ProveDestination() && ReadMakeType(&firstPhase)) {
        StartRun(firstPhase);
        return;
    }
    // Refused once the folder was held: let it go, so that it can be renamed or its
    // drive ejected until the next Create.
    m_destFolders.Close();
}

bool CVRNCreatorDlg::CheckFolderGiven() {
    if (!m_strFolder.empty()) return true;
    RefuseDest(NoFolderRefusal());
    return false;
}

bool CVRNCreatorDlg::CheckMachineTypeName() {
    const RunValues& values = Values();
    if (IsUsableMachineTypeName(values.m_szMachineType)) return true;
    // The name is the table file's first part: a path in it would put the table
    // elsewhere, a line break would forge log lines. Refused before anything is scanned.
    ShowMessage(MSG_INVALID_MACHINE_TYPE, MSG_STYLE_NOTICE, 0);
    Log(TaggedLine(kCreateTag,
                   "Machine type name can't be used for a file name ( MachineType=%s ) => interupt correction "
                   "value creation",
                   LogSafeText(values.m_szMachineType).c_str()));
    return false;
}

bool CVRNCreatorDlg::FormTablePath() {
    const RunValues& values = Values();
    TableName name = MakeTableFileName(values.m_szMachineType, values.m_nSerialNo, values.m_nPrtKey);
    if (name.kind == TableNameKind::NotPrintMode) return false;
    if (name.kind == TableNameKind::NoName) {
        // Without a name the table would be aimed at the folder itself: refuse it as an
        // unusable selection before anything is asked, made or scanned.
        ShowMessage(SelectionKind(values.m_nMode), MSG_STYLE_NOTICE, 0);
        Log(TaggedLine(kCreateTag,
                       "Print Mode has no table file name ( PrtKey=%d ) => interupt correction value creation",
                       values.m_nPrtKey));
        return false;
    }
    if (!JoinTablePath(m_strFolder, name.name, m_szFilePath)) {
        // Too long for a path: no file of that name can be made.
        RefuseDest(UnwritableRefusal(m_strFolder + "\\" + name.name, ERROR_FILENAME_EXCED_RANGE));
        return false;
    }
    return true;
}

bool CVRNCreatorDlg::AgreeToOverwrite() {
    if (!::PathFileExistsA(m_szFilePath)) return true;
    if (!AskYesNo(MSG_CONFIRM_OVERWRITE)) {
        Log(TaggedLine(kCreateTag,
                       "Selected file has already exist and Cancel overwrite( FilePath=%s ) => interupt "
                       "correction value creation",
                       m_szFilePath));
        return false;
    }
    if (!ClearTableMarks(m_place))
        Log(TaggedLine(kCreateTag, "@@@ ERROR : Failed to SetFileAttributes ( LastError=%d ) @@@",
                       static_cast<int>(::GetLastError())));
    return true;
}

bool CVRNCreatorDlg::ProveDestination() {
    // Proved now rather than found after all the phases: the folder must take the table,
    // and what the table replaces must be replaceable.
    std::string failed;
    DWORD error = ProbeTableIn(m_place, &failed);
    if (!error) return true;
    RefuseDest(UnwritableRefusal(failed, error));
    return false;
}

bool CVRNCreatorDlg::ReadMakeType(FuncType* firstPhase) {
    m_nMakeType = EffectiveMakeType(Config().GetIniInt("BANDCORRECT", "MAKETYPE"));
    *firstPhase = FirstPhaseFor(m_nMakeType);
    if (*firstPhase != FUNC_SCAN_NONE) return true;
    ShowMessage(MSG_UNEXPECTED_ERROR, MSG_STYLE_ERROR, 0);
    Log(InvalidMakeTypeLine(m_nMakeType));
    return false;
}

void CVRNCreatorDlg::StartRun(FuncType firstPhase) {
    EnableOperation(FALSE);
    Log(TaggedLine("", "/////////////// Start Correction Value Creation ( MakeType=%d FilePath=%s ) ///////////////",
                   m_nMakeType, m_szFilePath));
    const unsigned ends = m_run.EndsFromOutside();
    // Not when a close during a call of a library in its own process has ended the run.
    if (!FunctionStart(firstPhase) && m_run.EndsFromOutside() == ends) {
        Log(RunEndLine("NG [ Failed to First FunctionStart ]"));
        EnableOperation(TRUE);
    }
}

bool CVRNCreatorDlg::OpenDestination() {
    const fw::PathParts parts = fw::SplitPath(m_szFilePath);
    m_place.name = parts.name;
    m_destFolders.Close();
    WalkResult walk = OpenDestinationFolder(parts.folder, &m_destFolders, &m_bDestBelowRoot);
    if (walk.Ok()) {
        m_place.folder = m_destFolders.Last();
        m_place.SetFolderPath(m_bDestBelowRoot ? m_destFolders.Path() : parts.folder);
        return true;
    }
    RefuseDest(WalkRefusalOf(walk, m_szFilePath));
    return false;
}

bool CVRNCreatorDlg::CheckFixedFolderThere() {
    const RunValues& values = Values();
    if (!IsFixedFolderLevel(values.m_nLevel)) return true;
    // Made anew at each Create: a drive inserted since the page was shown is taken.
    const char drive = DataDrive(values.m_nMode);
    if (!GetTempFolder(drive).empty()) return true;
    const int error = static_cast<int>(::GetLastError());
    // The drive is there: what is wrong lies on the folder's way (a link, a folder of
    // another account), and Create's own check names it.
    const char top[] = {drive, ':', '\\', '\0'};
    if (::GetFileAttributesA(top) != INVALID_FILE_ATTRIBUTES) return true;
    ShowMessage(MSG_INPUT_DEST_FOLDER, MSG_STYLE_NOTICE, 0);
    // The folder field is disabled at this level.
    FocusItem(IDC_CRE_CREATE);
    const std::string text = MissingFixedFolderText(drive, TempFolderPath(DataRootPath(drive)), error);
    Log(TaggedLine(kCreateTag, "%s", text.c_str()));
    // In mode 2 the log lies on the same drive: the event log is then the only trace.
    CLogMgr* log = GetLogMgr();
    if (!log || !log->IsStarted()) ReportErrorEvent("%s", text.c_str());
    return false;
}

void CVRNCreatorDlg::OnButton3() {
    QuitProgram(kTagQuit, [this] { return AgreeToStopRun(); });
}

bool CVRNCreatorDlg::AgreeToStopRun() {
    if (m_nTimerID != 0) {
        // A phase runs: a scanner that never finishes must not trap the engineer, but a
        // run is stopped only on Yes.
        m_bAskingStop = true;
        bool stop = AskYesNo(MSG_CONFIRM_STOP_RUN);
        m_bAskingStop = false;
        // Closed from outside meanwhile: closing the page has ended the phase already.
        if (!::IsWindow(m_hWnd)) return false;
        if (!stop) {
            Log(TaggedLine(kTagQuit, "Stopping the run was cancelled => the run goes on"));
            return false;
        }
        FunctionEnd();
        Log(RunEndLine("NG [ Stopped by the engineer ( Quit ) ]"));
    }
    return true;
}

int CVRNCreatorDlg::FunctionStart(FuncType nFuncType) { return m_run.FunctionStart(nFuncType); }
void CVRNCreatorDlg::FunctionEnd() { m_run.FunctionEnd(); }
void CVRNCreatorDlg::StatusObservationTimer(UINT_PTR) { m_run.StatusObservationTimer(); }
void CVRNCreatorDlg::OnTimer(UINT_PTR nIDEvent) {
    // While the stop question is open the run is left as it is; the library keeps its
    // status for the first tick after a No.
    if (m_bAskingStop) return;
    StatusObservationTimer(nIDEvent);
}

int CVRNCreatorDlg::WriteTableFile(const TableData& data) {
    // Below the shared data root the table is made with a rule of its own: readable by
    // everyone, changed only by the administrators and the system.
    fw::SddlAttributes tableRule;
    PSECURITY_DESCRIPTOR security = nullptr;
    if (m_bDestBelowRoot && tableRule.Build(kDataFileSddl)) security = tableRule.Descriptor();
    return WriteTableFileIn(m_place, data, [this](const std::string& line) { Log(line); }, security);
}

void CVRNCreatorDlg::EnableOperation(BOOL enable) {
    // The run is over: its destination is no longer held once the page can be used again.
    if (enable) m_destFolders.Close();
    if (!IsFixedFolderLevel(Values().m_nLevel)) {
        EnableItem(IDC_CRE_FOLDER, enable != FALSE);
        EnableItem(IDC_CRE_BROWSE, enable != FALSE);
    }
    EnableItem(IDC_CRE_CREATE, enable != FALSE);
    // Quit stays usable during a run: it asks before stopping the phase.
    EnableItem(IDC_CRE_QUIT, true);
    if (enable) FocusItem(IDC_CRE_CREATE);
}

void CVRNCreatorDlg::UpdateStatusDisplay(int status, int progress) {
    ITexts& texts = Texts();
    m_strStatus = MakeStatusLine(status, progress, &m_statusCounter,
                                 [&texts](TextId id) { return texts.GetMessageText(id, 0); });
    UpdateData(FALSE);
    // A screen reader hears of the line when it says something new, not at every move of
    // the indicator: the value of the status field has changed.
    StatusSaid said = StatusSaidBy(status, progress);
    if (said != m_statusSaid) {
        m_statusSaid = said;
        ::NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, GetDlgItem(IDC_CRE_STATUS), OBJID_CLIENT, CHILDID_SELF);
    }
}

void CVRNCreatorDlg::OnClose() {
    // Closed from outside during a run (also in the pause between two phases): the run
    // ends as on Quit with Yes. Without a run the library is closed all the same, unless
    // the end of the session has just closed it.
    if (!m_run.EndFromOutside("NG [ Closed during the run ]") && !m_bEndedBySession) FunctionEnd();
    CPageDlg::OnClose();
}

void CVRNCreatorDlg::OnDestroy() {
    // However the window goes, no run outlives it.
    m_run.EndFromOutside("NG [ Page closed during the run ]");
    CPageDlg::OnDestroy();
}

bool CVRNCreatorDlg::EndSession(bool logoff) {
    // Only between two library calls: a table file being written is complete by now, as
    // the write serves no messages.
    m_bEndedBySession = m_run.EndFromOutside(logoff ? "NG [ The system ends the session ( Log-off ) ]"
                                                    : "NG [ The system ends the session ( Shutdown ) ]");
    return m_bEndedBySession;
}

void CVRNCreatorDlg::ShowMessage(TextId kind, MsgStyle style, int errorCode) {
    Texts().ShowMessage(kind, style, errorCode);
}

void CVRNCreatorDlg::ShowInfoBox(const std::string& text, const std::string& caption) {
    ::MessageBoxW(m_hWnd, fw::Widen(text).c_str(), fw::Widen(caption).c_str(), MB_ICONINFORMATION | MB_OK);
}

UINT CVRNCreatorDlg::StartStatusTimer(DWORD* lastError) {
    UINT_PTR id = ::SetTimer(m_hWnd, kStatusTimerId, kStatusTimerMs, nullptr);
    if (id == 0) *lastError = ::GetLastError();
    return static_cast<UINT>(id);
}

void CVRNCreatorDlg::StopStatusTimer(UINT id) { ::KillTimer(m_hWnd, id); }

bool CVRNCreatorDlg::Pause(DWORD ms) {
    HWND page = m_hWnd;
    return PaintOnlyPause(PhasePauseMs(ms), page) && ::IsWindow(page);
}

void CVRNCreatorDlg::WriteIniString(const char* section, const char* key, const char* value) {
    Config().WriteIniString(section, key, value);
}

void CVRNCreatorDlg::SetCreated() { Values().m_bCreated = TRUE; }
int CVRNCreatorDlg::GetSerialNo() { return Values().m_nSerialNo; }
int CVRNCreatorDlg::GetPrtKey() { return Values().m_nPrtKey; }

void CVRNCreatorDlg::Log(const std::string& line) { LogWhole(line); }
