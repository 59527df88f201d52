// The creation page: destination folder, Create, and the run's status line. The page
// carries the run's state and supplies the run's effects (messages, timer, pause, file,
// configuration, log); the run's decisions are in CCreationRun, the destination's in
// Destination.h, the status row's in StatusLine.h, the pause's in PhasePause.h.
#pragma once
#include <memory>
#include <string>

#include "creation/CreationRun.h"
#include "creation/ScannerLib.h"
#include "creation/Destination.h"
#include "creation/StatusLine.h"
#include "creation/TableFile.h"
#include "folders/FolderWalk.h"
#include "framework/Window.h"
#include "ui/Page.h"

class CVRNCreatorDlg : public CPageDlg, public CreationRunState, private ICreationPage {
public:
    // `scanner`: the scanner library the page loads at set-up and runs with (the program's
    // maker gives the real PVLX.dll, a test a fake).
    CVRNCreatorDlg(fw::Wnd* pParent, const PageContext& context, std::unique_ptr<IScannerLib> scanner);
    ~CVRNCreatorDlg() override;

    // Prepares the page; the main frame calls it each time it shows the page.
    void InitialDspSetup() override;
    // The system ends the session: a run that is on ends as on Quit with Yes.
    bool EndSession(bool logoff) override;

    // Starts phase `nFuncType` (FUNC_SCAN_ID, FUNC_SCAN_SCALE, FUNC_SCAN_PATTERN); 1 when it runs.
    int FunctionStart(FuncType nFuncType);
    // Ends the running phase, if any; cannot fail.
    void FunctionEnd();
    // Handler of the status timer's ticks.
    void StatusObservationTimer(UINT_PTR nIDEvent);
    // Writes the table to m_szFilePath; 1 when every byte was written.
    int WriteTableFile(const TableData& data) override;

    // Enables (TRUE) or disables the page's controls; LEVEL_SP_FIXED_FOLDER keeps the folder fixed.
    void EnableOperation(BOOL enable) override;
    // Rebuilds the status line and puts the members into the controls.
    void UpdateStatusDisplay(int status, int progress) override;

    std::string m_strFolder;   // destination folder (control 1001)
    std::wstring m_strStatus;  // status line (control 1004)

protected:
    void DoDataExchange(BOOL bSaveAndValidate) override;
    bool OnButtonClicked(UINT id) override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnClose() override;
    void OnDestroy() override;

    // Browse: the shell's folder browser, opened on the current folder.
    void OnButton1();
    // Create: checks the destination and starts a run.
    void OnButton2();
    // Quit: closes the main frame; during a phase only after the engineer agreed to stop it.
    void OnButton3();

private:
    // The steps of Create, in their order. Each refuses Create itself (its message and log
    // line) and returns false, or returns true for the next step to go on.
    // At the fixed-folder level: the fixed folder can be had; refused (focus on Create, the
    // log line naming the folder and the system's error, also in the event log when the log
    // is not running) when its drive is missing or not ready.
    bool CheckFixedFolderThere();
    bool CheckFolderGiven();
    bool CheckMachineTypeName();
    bool FormTablePath();
    // Opens and holds the folder of m_szFilePath for the run (below the data root every
    // folder on its way is checked: no link, no folder of another account); refuses Create
    // (message and log line) and returns false when it cannot be had.
    bool OpenDestination();
    // An existing table is replaced only after Yes to the question (then its read-only
    // and hidden marks are cleared).
    bool AgreeToOverwrite();
    // The held folder can take the table, and what it replaces can be replaced (ProbeTableIn).
    bool ProveDestination();
    // MAKETYPE of the configuration names a run; `firstPhase` is its first phase.
    bool ReadMakeType(FuncType* firstPhase);
    // The last step: disables the page and starts the run's first phase.
    void StartRun(FuncType firstPhase);

    // Asks the question `text` (Yes and No, No preselected); true only for Yes.
    bool AskYesNo(TextId text);
    // Quit during a phase asks first; true when the program may close (no phase, or the
    // engineer agreed and the phase has ended).
    bool AgreeToStopRun();
    // Refuses Create for a destination: the folder message, the cursor, the log line.
    void RefuseDest(const DestinationRefusal& refusal);

    void ShowMessage(TextId kind, MsgStyle style, int errorCode) override;
    void ShowInfoBox(const std::string& text, const std::string& caption) override;
    UINT StartStatusTimer(DWORD* lastError) override;
    void StopStatusTimer(UINT id) override;
    bool Pause(DWORD ms) override;
    void WriteIniString(const char* section, const char* key, const char* value) override;
    void SetCreated() override;
    int GetSerialNo() override;
    int GetPrtKey() override;
    void Log(const std::string& line) override;

    std::unique_ptr<IScannerLib> m_pScanner;
    CCreationRun m_run;
    bool m_bAskingStop = false;  // the stop question is open: status ticks wait for its answer
    // The destination's folders, held from Create to the end of the run, and where in
    // them the table goes.
    CHeldFolders m_destFolders;
    TablePlace m_place{};
    bool m_bDestBelowRoot = false;
    bool m_bEndedBySession = false;  // the end of the session ended the run and closed the library
    int m_statusCounter = 0;  // position of the status line's moving indicator
    StatusSaid m_statusSaid;  // what the status line last told a screen reader
};
