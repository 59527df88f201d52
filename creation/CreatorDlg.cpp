#include "creation/CreatorDlg.h"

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
