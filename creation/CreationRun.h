// One correction value creation run: the start and end of each scanner phase, the status
// ticks, the check of the chart's ID and the retrieval of the table. The decisions live
// here, free of windows; the creation page supplies the effects through ICreationPage.
#pragma once
#include <string>

#include "ui/InputRules.h"  // ReadDecimal: the chart ID's numbers
#include "creation/ScannerLib.h"
#include "framework/Text.h"
#include "ui/TextId.h"
#include "ui/Texts.h"

// Phases (FuncType); the log's lines show the number.
enum FuncType : int {
    FUNC_SCAN_NONE = -1,  // no phase: what FirstPhaseFor gives a MakeType that names no run
    FUNC_SCAN_ID = 0,
    FUNC_SCAN_SCALE = 1,
    FUNC_SCAN_PATTERN = 2,
};

// What Create runs (MakeType, the key "MAKETYPE" of section "BANDCORRECT").
enum MakeType : int {
    MAKETYPE_FULL = 0,          // ID recognition and check, linear scale, pattern scan and table
    MAKETYPE_FROM_SCALE = 1,    // linear scale, pattern scan and table
    MAKETYPE_SCALE_ONLY = 2,    // linear scale only
    MAKETYPE_ID_ONLY = 3,       // ID recognition only: the ID is shown
    MAKETYPE_PATTERN_ONLY = 4,  // pattern scan and table only
};

// Identifier and period of the status timer.
const UINT kStatusTimerId = 1;
const UINT kStatusTimerMs = 500;
// Pause between two phases: the scanner needs it before the next start.
const DWORD kPhasePauseMs = 5000;

// Code that a timer which cannot be started stands for (shown + 10000).
const int kTimerFailureCode = 9001;
// Error code shown when PVLX.dll cannot be loaded or lacks one of its operations (also when
// the library host it needs is missing).
const int kLibraryUnusableCode = 9006;
// Error codes of a library in its own process: a call that did not answer within
// [LIBRARY_HOST] TIMEOUT, and a host that ended during a call (or answered what does not fit).
const int kNoAnswerCode = 9007;
const int kHostEndedCode = 9008;

// The run's state; the creation page carries it as its own members.
struct CreationRunState {
    UINT m_nTimerID = 0;           // running status timer, 0 = none
    FuncType m_nFuncType = FUNC_SCAN_ID;  // phase last started; kept after its end
    char m_szFilePath[MAX_PATH] = {};  // table file of the run
    MakeType m_nMakeType = MAKETYPE_FULL;  // the run's MakeType (any number the configuration gives)
    int m_nLastStatus = 0;         // last status read; kept across phases and runs
};

// What the run needs of its page.
class ICreationPage {
public:
    virtual ~ICreationPage() = default;
    virtual void ShowMessage(TextId kind, MsgStyle style, int errorCode) = 0;
    // The system's information box, owned by the page; not translated.
    virtual void ShowInfoBox(const std::string& text, const std::string& caption) = 0;
    virtual void EnableOperation(BOOL enable) = 0;
    virtual void UpdateStatusDisplay(int status, int progress) = 0;
    // Starts the status timer; returns its identifier, or 0 with the system's error in `lastError`.
    virtual UINT StartStatusTimer(DWORD* lastError) = 0;
    virtual void StopStatusTimer(UINT id) = 0;
    // Blocks for the pause between phases; false when the page went away meanwhile
    // (messages sent by other threads or programs are served during the pause, and a
    // close posted to the page or its frame is taken as if it had been sent).
    virtual bool Pause(DWORD ms) = 0;
    // Writes the table to the run's file; 1 when every byte was written.
    virtual int WriteTableFile(const TableData& data) = 0;
    virtual void WriteIniString(const char* section, const char* key, const char* value) = 0;
    // Records that a table was written (the process's exit code).
    virtual void SetCreated() = 0;
    virtual int GetSerialNo() = 0;
    virtual int GetPrtKey() = 0;
    virtual void Log(const std::string& line) = 0;
};

struct MessageSpec {
    TextId kind;
    MsgStyle style;
    int errorCode;
};

// A library code or ErrKind with its offset for messages and log lines (+10000, +8000),
// held within the 32-bit range for any code.
int OffsetCode(int code, int base);

// Message kind of a phase's failure: MSG_ID_FAILED, MSG_LINEARSCALE_FAILED, MSG_CREATION_FAILED.
TextId PhaseMessageKind(FuncType funcType);

// The library call that failed: the loading of PVLX.dll, a phase's start (PVLX_Open,
// PVLX_ParamSet, the start operation, or its status timer with kTimerFailureCode), the
// status read, an error status (the code is its ErrKind), the ID read, the table read.
// NoAnswer and HostEnded: any call of a library in its own process that failed for its host
// (HostFailure), shown with the phase's kind.
enum class LibCall { Load, Start, ScanSts, ErrorStatus, GetID, Get, NoAnswer, HostEnded };
// The LibCall of a call that failed for its host.
LibCall HostFailureCall(const HostFailure& failure);
// What the engineer sees of a failed library call, and the number its log line carries
// (the code + 10000, an ErrKind + 8000, also where the message shows another code).
struct LibraryFailure {
    MessageSpec shown;
    int logged;
};
// The one map from a library's return code to what the engineer sees, for every call of
// phase `funcType` (the code is not looked at for LibCall::Load).
LibraryFailure LibraryFailureOf(LibCall call, FuncType funcType, int code);

// The chart ID as the library wrote it into its kChartIdSize-byte buffer; a library that
// writes no terminating zero yields all kChartIdSize characters and nothing beyond.
std::string ChartIdText(const char* buffer);

enum class IdCheck { Unreadable, WrongPrintMode, WrongSerialNo, Match };
struct ChartIdCheck {
    IdCheck result;
    int printMode;  // number read from the 9th character on (0 for shorter IDs)
    int serialNo;   // number read from the first eight characters
};
// The ID check, in its order: "?" anywhere, then the print mode number against
// prtKey + 1, then the serial number.
ChartIdCheck CheckChartId(const std::string& id, int serialNo, int prtKey);

// First phase of a run of `makeType` (MAKETYPE_FULL and MAKETYPE_ID_ONLY: ID;
// MAKETYPE_FROM_SCALE and MAKETYPE_SCALE_ONLY: linear scale; MAKETYPE_PATTERN_ONLY:
// pattern); FUNC_SCAN_NONE for any other value.
FuncType FirstPhaseFor(MakeType makeType);

// MakeType from the configuration's value: a missing key or file (-1) counts as 0.
MakeType EffectiveMakeType(int configValue);
// Log line of a Create refused for a MakeType that names no run (FirstPhaseFor gives -1);
// the engineer sees MSG_UNEXPECTED_ERROR.
std::string InvalidMakeTypeLine(MakeType makeType);

// Log tags of the page's set-up, which loads the library and logs it (ScannerLoadedLine),
// and of Create, whose refusals end with "=> interupt correction value creation".
extern const char kCreatorSetupTag[];
extern const char kCreateTag[];

// End line of a run with its result text (e.g. "OK : Create Data").
std::string RunEndLine(const std::string& result);

// Log line of a library just loaded: its path, file version, machine and bitness, and the
// simulator's identity when it is the simulator.
std::string ScannerLoadedLine(const char* tag, const ScannerLoad& load);
// What is wrong with the file of a library that could not be loaded, in plain words (the
// file is missing, is no Windows DLL, or is built for another machine or bitness than
// this program); empty when the file does not tell.
std::string LibraryFileProblem(const ScannerLoad& load);
// Error line of a library that cannot be used: not loaded, or lacking an operation.
std::string ScannerFailureLine(const char* tag, const ScannerLoad& load);
// That line as a phase start writes it (`load` not ok). The engineer sees
// PhaseMessageKind of the phase with kLibraryUnusableCode.
std::string LibraryUnusableLine(const ScannerLoad& load);
// Error line of a configuration value that was not taken (ScannerLoad::refused).
std::string RefusedSettingLine(const char* tag, const std::string& refused);
// Error line of a call that failed for the library's host: the call and the seconds it was
// given (no answer), or the host's exit code in hex (the host ended).
std::string HostFailureLine(const char* tag, const HostFailure& failure);

class CCreationRun {
public:
    CCreationRun(IScannerLib& lib, ICreationPage& page, CreationRunState& state)
        : m_lib(lib), m_page(page), m_state(state) {}

    // Opens the library and starts phase `funcType` with its status timer; 1 when it runs.
    int FunctionStart(FuncType funcType);
    // Closes the library and stops the timer; cannot fail.
    void FunctionEnd();
    // One tick of the status timer.
    void StatusObservationTimer();

    // A run is on: a phase runs or starts, or the pause between two phases.
    bool Running() const { return m_state.m_nTimerID != 0 || m_bStarting || (m_bPausing && !m_bEnded); }
    // Ends a run that is on from outside it (the page closes, the session ends): the
    // running phase ends (the library closed once; in the pause it is closed already), the
    // end line carries `result`, and no further phase starts. False, with nothing done,
    // when no run is on.
    bool EndFromOutside(const std::string& result);
    // How many runs were ended from outside so far: a library call of a library in its own
    // process waits for its answer with the window served, and a close served meanwhile
    // ends the run. A caller that sees this change over a call goes no further.
    unsigned EndsFromOutside() const { return m_outsideEnds; }

private:
    // The pause between two phases; true when the run goes on to the next phase.
    bool PauseBetweenPhases();
    // Shows the failure of a phase's start; returns 0 for FunctionStart.
    int FailStart(const LibraryFailure& failure);
    // A library call of a phase's start returned `code`: the log line `failLine` with the
    // code as logged, the library closed when `close`, then the message.
    int FailStartCall(FuncType funcType, int code, const char* failLine, bool close);
    void Show(const MessageSpec& m) { m_page.ShowMessage(m.kind, m.style, m.errorCode); }
    void EndIdPhase();
    void EndLinearScalePhase();
    void RetrieveTable(int32_t dataSize);
    void EndRun(const std::string& result);
    void Log(const std::string& line) { m_page.Log(line); }
    // After a library call begun when EndsFromOutside() was `ends`: true when the run was
    // ended from outside during it, or the call was cut short by the program's end (the
    // run is then ended, once), so that the caller goes no further.
    bool CutShort(unsigned ends);
    // A failed library call: its host's failure (logged with `tag`) if the host failed it.
    HostFailure HostFailed(const char* tag);
    // Loads the library for a phase's start; false when it failed (reported) or was cut short.
    bool LoadForStart(FuncType funcType, unsigned ends);

    IScannerLib& m_lib;
    ICreationPage& m_page;
    CreationRunState& m_state;
    bool m_bPausing = false;  // in the pause between two phases
    bool m_bEnded = false;    // ended from outside during the pause
    bool m_bStarting = false;  // in FunctionStart
    unsigned m_outsideEnds = 0;
};
