// The creation page: destination folder, Create, and the run's status line. The page
// carries the run's state and supplies the run's effects (messages, timer, pause, file,
// configuration, log); the run's decisions are in CCreationRun.
#pragma once
#include <memory>
#include <string>

#include "creation/CreationRun.h"
#include "framework/Window.h"
#include "ui/BaseDlg.h"

class CVRNCreatorDlg : public CFilteredDlg, public CreationRunState, private ICreationPage {
public:
    explicit CVRNCreatorDlg(fw::Wnd* pParent);
    ~CVRNCreatorDlg() override;

    // Prepares the page; the main frame calls it each time it shows the page.
    void InitialDspSetup();

    // Starts phase `nFuncType` (0 ID, 1 linear scale, 2 pattern); 1 when it runs.
    int FunctionStart(int nFuncType);
    // Ends the running phase, if any; cannot fail.
    void FunctionEnd();
    // Handler of the status timer's ticks.
    void StatusObservationTimer(UINT_PTR nIDEvent);
    // Writes the table to m_szFilePath; 1 when every byte was written.
    int WriteTableFile(const TableData& data) override;

    // Enables (TRUE) or disables the page's controls.
    void EnableOperation(BOOL enable) override;
    // Rebuilds and shows the status line.
    void UpdateStatusDisplay(int status, int progress) override;

protected:
    BOOL OnCommand(UINT id, UINT code, HWND ctl) override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnClose() override;

    // Create: starts a run into the typed folder.
    void OnButton2();

private:
    void ShowMessage(TextId kind, int style, int errorCode) override;
    void ShowInfoBox(const std::string& text, const std::string& caption) override;
    UINT StartStatusTimer(DWORD* lastError) override;
    void StopStatusTimer(UINT id) override;
    void Pause(DWORD ms) override;
    void WriteIniString(const char* section, const char* key, const char* value) override;
    void SetCreated() override;
    int GetSerialNo() override;
    int GetPrtKey() override;
    void Log(const std::string& line) override;

    std::unique_ptr<IScannerLib> m_pScanner;
    CCreationRun m_run;
};

// Length of the pause between phases: kPhasePauseMs, or the milliseconds named by the
// environment variable VRN_PHASE_PAUSE_MS (for testers; never shown to users).
DWORD PhasePauseMs(DWORD standard);
