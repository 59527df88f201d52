#include "creation/CreatorDlg.h"

#include <dbghelp.h>
#include <shlwapi.h>

#include <cstdlib>

#include "app/VRNCreatorApp.h"
#include "creation/TableFile.h"
#include "framework/Text.h"
#include "log/LogMgr.h"
#include "res/resource.h"

DWORD PhasePauseMs(DWORD standard) {
    char value[32] = {};
    DWORD n = ::GetEnvironmentVariableA("VRN_PHASE_PAUSE_MS", value, sizeof value);
    if (n == 0 || n >= sizeof value) return standard;
    char* end = nullptr;
    unsigned long ms = std::strtoul(value, &end, 10);
    if (end == value || *end != '\0') return standard;
    return static_cast<DWORD>(ms);
}

CVRNCreatorDlg::CVRNCreatorDlg(fw::Wnd* pParent)
    : CFilteredDlg(IDD_CREATOR_PAGE, pParent),
      m_pScanner(new CPvlxLibrary()),
      m_run(*m_pScanner, *this, *this) {}

CVRNCreatorDlg::~CVRNCreatorDlg() = default;

void CVRNCreatorDlg::InitialDspSetup() {}

BOOL CVRNCreatorDlg::OnCommand(UINT id, UINT code, HWND ctl) {
    if (code == BN_CLICKED && id == IDC_CRE_CREATE) {
        OnButton2();
        return TRUE;
    }
    return CFilteredDlg::OnCommand(id, code, ctl);
}

void CVRNCreatorDlg::OnButton2() {
    static const char kTag[] = "CVRNCreatorDlg::OnButton2";
    CVRNCreatorApp* app = GetVRNApp();
    Log(fw::Format("[%-30s] Push \"Create\" Button", kTag));

    std::string folder = GetItemTextA(IDC_CRE_FOLDER);
    if (folder.empty()) {
        ShowMessage(MSG_INPUT_DEST_FOLDER, MSG_STYLE_NOTICE, 0);
        FocusItem(IDC_CRE_FOLDER);
        Log(fw::Format("[%-30s] Destination folder was not input => interupt correction value creation", kTag));
        return;
    }
    std::string name;
    if (app->m_nPrtKey == 0)
        name = fw::Format("%s_%08d.VRN", app->m_szMachineType, app->m_nSerialNo);
    else if (app->m_nPrtKey == 2)
        name = fw::Format("%s_%08d.VR3", app->m_szMachineType, app->m_nSerialNo);
    else if (app->m_nPrtKey != 1)
        return;
    fw::CopyTruncated(m_szFilePath, sizeof m_szFilePath, folder.c_str());
    ::PathAppendA(m_szFilePath, name.c_str());

    std::string parents(m_szFilePath);
    parents.erase(parents.find_last_of('\\') + 1);
    if (!parents.empty() && !::MakeSureDirectoryPathExists(parents.c_str())) {
        DWORD error = ::GetLastError();
        ShowMessage(MSG_INPUT_DEST_FOLDER, MSG_STYLE_NOTICE, 0);
        Log(fw::Format("[%-30s] Could not create destination file ( FilePath=%s LastError=%d ) => interupt correction "
                       "value creation",
                       kTag, m_szFilePath, static_cast<int>(error)));
        return;
    }

    m_nMakeType = app->GetIniInt("BANDCORRECT", "MAKETYPE");
    if (m_nMakeType == -1) m_nMakeType = 0;
    int first = FirstPhaseFor(m_nMakeType);
    if (first < 0) {
        ShowMessage(MSG_UNEXPECTED_ERROR, MSG_STYLE_ERROR, 0);
        Log(fw::Format("[%-30s] @@@ ERROR : Invaild maketype was specified ( MakeType=%d ) @@@", kTag, m_nMakeType));
        return;
    }

    EnableOperation(FALSE);
    Log(fw::Format("[%-30s] /////////////// Start Correction Value Creation ( MakeType=%d FilePath=%s ) "
                   "///////////////",
                   "", m_nMakeType, m_szFilePath));
    if (!FunctionStart(first)) {
        Log(RunEndLine("NG [ Failed to First FunctionStart ]"));
        EnableOperation(TRUE);
    }
}

int CVRNCreatorDlg::FunctionStart(int nFuncType) { return m_run.FunctionStart(nFuncType); }
void CVRNCreatorDlg::FunctionEnd() { m_run.FunctionEnd(); }
void CVRNCreatorDlg::StatusObservationTimer(UINT_PTR) { m_run.StatusObservationTimer(); }
void CVRNCreatorDlg::OnTimer(UINT_PTR nIDEvent) { StatusObservationTimer(nIDEvent); }

int CVRNCreatorDlg::WriteTableFile(const TableData& data) {
    return WriteTableFileAt(m_szFilePath, data, [this](const std::string& line) { Log(line); });
}

void CVRNCreatorDlg::EnableOperation(BOOL enable) {
    if (GetVRNApp()->m_nLevel != 3) {
        EnableItem(IDC_CRE_FOLDER, enable != FALSE);
        EnableItem(IDC_CRE_BROWSE, enable != FALSE);
    }
    EnableItem(IDC_CRE_CREATE, enable != FALSE);
    EnableItem(IDC_CRE_QUIT, enable != FALSE);
    if (enable) FocusItem(IDC_CRE_CREATE);
}

void CVRNCreatorDlg::UpdateStatusDisplay(int status, int progress) {
    std::wstring line;
    TextId text = 0;
    switch (status) {
    case PVLX_STS_SCANNING: text = STS_SCANNING_PATTERN; break;
    case PVLX_STS_CREATING: text = STS_CREATING_CORRECTION; break;
    case PVLX_STS_LINEARSCALE: text = STS_CREATING_LINEARSCALE; break;
    case PVLX_STS_RECOGNIZING: text = STS_RECOGNIZING_ID; break;
    default: break;
    }
    if (text)
        line = GetVRNApp()->GetMessageText(text, 0) + fw::Widen(fw::Format("%d %%", progress));
    else if (status == PVLX_STS_IDLE || status == PVLX_STS_DATA_READY || status == PVLX_STS_ERROR)
        line = GetVRNApp()->GetMessageText(STS_STANDBY, 0);
    SetItemText(IDC_CRE_STATUS, line);
}

void CVRNCreatorDlg::OnClose() {
    FunctionEnd();
    DestroyWindow();
    Default();
}

void CVRNCreatorDlg::ShowMessage(TextId kind, int style, int errorCode) {
    GetVRNApp()->ShowMessage(kind, style, errorCode);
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

void CVRNCreatorDlg::Pause(DWORD ms) { ::Sleep(PhasePauseMs(ms)); }

void CVRNCreatorDlg::WriteIniString(const char* section, const char* key, const char* value) {
    GetVRNApp()->WriteIniString(section, key, value);
}

void CVRNCreatorDlg::SetCreated() { GetVRNApp()->m_bCreated = TRUE; }
int CVRNCreatorDlg::GetSerialNo() { return GetVRNApp()->m_nSerialNo; }
int CVRNCreatorDlg::GetPrtKey() { return GetVRNApp()->m_nPrtKey; }

void CVRNCreatorDlg::Log(const std::string& line) {
    if (CLogMgr* log = GetLogMgr()) log->Print(1, "%s", line.c_str());
}
