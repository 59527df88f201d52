// The creation page: destination folder, Create, and the run's status line. The page
// carries the run's state and supplies the run's effects (messages, timer, pause, file,
// configuration, log); the run's decisions are in CCreationRun, and the page's own
// decisions that need no window are the plain functions below the class.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "creation/CreationRun.h"
#include "creation/TableFile.h"
#include "folders/FolderWalk.h"
#include "framework/Window.h"
#include "ui/Page.h"

class CVRNCreatorDlg : public CPageDlg, public CreationRunState, private ICreationPage {
public:
    CVRNCreatorDlg(fw::Wnd* pParent, const PageContext& context);
    ~CVRNCreatorDlg() override;

    // Prepares the page; the main frame calls it each time it shows the page.
    void InitialDspSetup() override;
    // The system ends the session: a run that is on ends as on Quit with Yes.
    bool EndSession(bool logoff) override;

    // Starts phase `nFuncType` (FUNC_SCAN_ID, FUNC_SCAN_SCALE, FUNC_SCAN_PATTERN); 1 when it runs.
    int FunctionStart(int nFuncType);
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
    BOOL OnCommand(UINT id, UINT code, HWND ctl) override;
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
    // Asks the question `text` (Yes and No, No preselected); true only for Yes.
    bool AskYesNo(TextId text);
    // Quit during a phase asks first; true when the program may close (no phase, or the
    // engineer agreed and the phase has ended).
    bool AgreeToStopRun();
    // Refuses Create for a destination: the folder message, and the log line `line`
    // (the reason and "=> interupt correction value creation"); with `focusFolder` the
    // cursor goes to the folder field.
    void RefuseDest(const std::string& line, bool focusFolder);
    // A destination that cannot take the table.
    void RefuseDestination(const std::string& path, DWORD error);
    // Opens and holds the folder of m_szFilePath for the run (below the data root every
    // folder on its way is checked: no link, no folder of another account); refuses Create
    // (message and log line) and returns false when it cannot be had.
    bool OpenDestination();
    // At the fixed-folder level: refuses Create (message, log line naming the folder and
    // the system's error, focus on Create) when the fixed folder cannot be had, its drive
    // being missing or not ready; true when refused.
    bool RefuseMissingFixedFolder();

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
};

// Longest pause between phases that VRN_PHASE_PAUSE_MS may set.
const DWORD kMaxPhasePauseMs = 60000;
// Pause between phases for a VRN_PHASE_PAUSE_MS value (null or empty: not set): whole
// milliseconds 0 to kMaxPhasePauseMs are honoured, anything else keeps `standard`. `note`
// is the log line when the value changes the pause or is refused, else empty.
struct PhasePause {
    DWORD ms;
    std::string note;
};
PhasePause DecidePhasePause(const char* value, DWORD standard);
// Length of the pause between phases: `standard`, or the milliseconds named by the
// environment variable VRN_PHASE_PAUSE_MS (for testers; never shown to users). Writes the
// decision's note to the log.
DWORD PhasePauseMs(DWORD standard);

// Blocks the calling thread for `ms` milliseconds while keeping its windows painted:
// only paint messages are handled (and messages other programs send, as any wait for
// messages does); input, timer ticks and posted commands stay queued until after it.
// Ends early, with false, when `window` (if given) is destroyed meanwhile (a message sent
// from outside may close it) or when the program is to end (WM_QUIT, left for the loop).
bool PaintOnlyPause(DWORD ms, HWND window = nullptr);

// ---------------------------------------------------------------------------------------
// Decisions of the page that need no window.

// The table file's name for a print mode index: "<type>_<serial 8 digits>.VRN" for 0,
// ".VR3" for 2 (at most 255 characters). Index 1 has no table file name; any other index
// is not a print mode at all.
enum class TableNameKind { Named, NoName, NotPrintMode };
struct TableName {
    TableNameKind kind;
    std::string name;
};
TableName MakeTableFileName(const char* machineType, int serialNo, int prtKey);

// The table file's full path: `folder` (at most 259 characters) with `name` appended by the
// system's path-append rule. False when the result does not fit in a path buffer.
bool JoinTablePath(const std::string& folder, const std::string& name, char (&path)[MAX_PATH]);

// Destination folder shown when the page is set up. Level 3 takes the fixed temporary
// folder (`tempFolder('D')` in mode 2, else 'C'); otherwise the folder of the last table
// written (`dataPath` without its last component); otherwise `moduleFolder()`.
bool IsFixedFolderLevel(int level);
std::string ChooseDestFolder(int level, int mode, const std::string& dataPath,
                             const std::function<std::string(char)>& tempFolder,
                             const std::function<std::string()>& moduleFolder);

// Mark after "Status" on the page for the library found when the page is set up:
// STS_NO_LIBRARY_MARK for one that cannot be used (missing, not loadable, an operation
// lacking), STS_SIMULATOR_MARK for the simulator, NO_TEXT (no mark) for any other.
TextId LibraryMark(const ScannerLoad& load);

// MakeType from the configuration's value: a missing key or file (-1) counts as 0.
int EffectiveMakeType(int configValue);
// Log line of a Create refused for a MakeType that names no run (FirstPhaseFor gives -1);
// the engineer sees MSG_UNEXPECTED_ERROR.
std::string InvalidMakeTypeLine(int makeType);

// Log tag of the page's set-up, which loads the library and logs it (ScannerLoadedLine).
extern const char kCreatorSetupTag[];

// The moving mark of the status line for a counter value 0 to 5: it goes to the right and
// back, and each ends with a blank.
const char* StatusIndicator(int counter);
// Catalogue text of a busy status (PVLX_STS_SCANNING, _CREATING, _LINEARSCALE, _RECOGNIZING),
// NO_TEXT for every other status.
TextId BusyStatusText(int status);
// The status line: for a busy status the counter moves on ((counter + 1) % 6) and the line
// is the indicator, the status text and "<progress> %"; PVLX_STS_IDLE, _DATA_READY and
// _ERROR show "Stand-by" and leave the counter; any other status gives an empty line. At
// most 255 characters.
std::wstring MakeStatusLine(int status, int progress, int* counter, const std::function<std::wstring(TextId)>& text);
