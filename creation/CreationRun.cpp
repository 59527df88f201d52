#include "creation/CreationRun.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "framework/Text.h"
#include "log/LogLine.h"
#include "ui/InputRules.h"

namespace {

const char kStartTag[] = "FunctionStart";
const char kEndTag[] = "FunctionEnd";
const char kTimerTag[] = "StatusObservationTimer";

// Offset of library codes in the messages and log lines.
const int kLibCodeBase = 10000;
// Offset of ErrKind in the messages of an error status.
const int kErrKindBase = 8000;
// Shown for an unreadable chart ID and for a table that was not allocated or not written.
const int kUnreadableIdCode = 9002;
const int kTableNotWrittenCode = 9003;
// Shown for the communication failures PVLX_ERR_COMMUNICATION and PVLX_ERR_COMMUNICATION_2.
const int kCommunicationCode21 = 9004;
const int kCommunicationCode104 = 9005;

}  // namespace

// Adds in long long so that the sum cannot overflow an int, then clamps it: code 5 with base 10000
// gives 10005, while INT_MAX with the same base stays INT_MAX instead of wrapping to a negative
// number.
int OffsetCode(int code, int base) {
    long long shown = static_cast<long long>(code) + base;
    if (shown > INT_MAX) return INT_MAX;
    if (shown < INT_MIN) return INT_MIN;
    return static_cast<int>(shown);
}

TextId PhaseMessageKind(FuncType funcType) {
    if (funcType == FUNC_SCAN_ID) return MSG_ID_FAILED;
    if (funcType == FUNC_SCAN_SCALE) return MSG_LINEARSCALE_FAILED;
    return MSG_CREATION_FAILED;
}

namespace {

// Codes with a message of their own, for the call that returns them; the log line still
// carries the code with its offset. Supporting another return code of the library is one
// row here (and its case in the test of this map).
struct CodeRow {
    LibCall call;
    // Both ends belong to the range; a row for a single code holds it twice.
    int first, last;
    TextId kind;
    MsgStyle style;
    int shown;
};
// A row applies to its own call only: PVLX_ERR_COMMUNICATION from a Start call is shown as 9004,
// but the same code from ScanSts finds no row here and is shown with 10000 added.
const CodeRow kOwnMessages[] = {
    {LibCall::Start, PVLX_ERR_COMMUNICATION, PVLX_ERR_COMMUNICATION, MSG_COMMUNICATION_ERROR, MSG_STYLE_ERROR,
     kCommunicationCode21},
    {LibCall::Start, PVLX_ERR_SETTINGS_FIRST, PVLX_ERR_SETTINGS_LAST, MSG_UNSUPPORTED_SETTINGS, MSG_STYLE_NOTICE, 0},
    {LibCall::Start, PVLX_ERR_COMMUNICATION_2, PVLX_ERR_COMMUNICATION_2, MSG_COMMUNICATION_ERROR, MSG_STYLE_ERROR,
     kCommunicationCode104},
};

// Every other code of a call: its message kind (NO_TEXT: the phase's) with the error style,
// showing the code with the call's offset, or the call's fixed code.
struct CallRow {
    LibCall call;
    TextId kind;
    int base;
    int fixedCode;  // shown in place of the code when not 0
};
const CallRow kCalls[] = {
    {LibCall::Load, NO_TEXT, 0, kLibraryUnusableCode},
    {LibCall::Start, NO_TEXT, kLibCodeBase, 0},
    {LibCall::ScanSts, NO_TEXT, kLibCodeBase, 0},
    {LibCall::ErrorStatus, NO_TEXT, kErrKindBase, 0},
    {LibCall::GetID, MSG_ID_FAILED, kLibCodeBase, 0},
    {LibCall::Get, MSG_CREATION_FAILED, kLibCodeBase, 0},
    // The library's host failed the call, whichever it was: its code is the log's as well.
    {LibCall::NoAnswer, NO_TEXT, 0, kNoAnswerCode},
    {LibCall::HostEnded, NO_TEXT, 0, kHostEndedCode},
};

}  // namespace

LibraryFailure LibraryFailureOf(LibCall call, FuncType funcType, int code) {
    const CallRow* row = &kCalls[0];
    for (const CallRow& r : kCalls)
        if (r.call == call) row = &r;
    const bool hostCall = call == LibCall::NoAnswer || call == LibCall::HostEnded;
    const int logged = hostCall ? row->fixedCode : OffsetCode(code, row->base);
    for (const CodeRow& c : kOwnMessages)
        if (c.call == call && code >= c.first && code <= c.last) return {{c.kind, c.style, c.shown}, logged};
    const TextId kind = row->kind != NO_TEXT ? row->kind : PhaseMessageKind(funcType);
    return {{kind, MSG_STYLE_ERROR, row->fixedCode ? row->fixedCode : logged}, logged};
}

LibCall HostFailureCall(const HostFailure& failure) {
    return failure.fault == HostFault::NoAnswer ? LibCall::NoAnswer : LibCall::HostEnded;
}

// Stops at the first zero or after kChartIdSize characters, so a buffer filled without a
// terminator still gives a bounded string. The buffer must hold kChartIdSize bytes unless a zero
// comes earlier.
std::string ChartIdText(const char* buffer) {
    size_t length = 0;
    while (length < static_cast<size_t>(kChartIdSize) && buffer[length]) ++length;
    return std::string(buffer, length);
}

// Characters 0 to 7 of the ID are the serial number, those from index 8 on the print mode, which
// counts from 1 where prtKey counts from 0: with prtKey 1 the chart must read 2. A question mark
// anywhere makes the ID unreadable, and both numbers then stay 0.
ChartIdCheck CheckChartId(const std::string& id, int serialNo, int prtKey) {
    ChartIdCheck check{IdCheck::Match, 0, 0};
    if (id.find('?') != std::string::npos) {
        check.result = IdCheck::Unreadable;
        return check;
    }
    // substr(8) would throw for an ID shorter than 8 characters and give an empty string for
    // exactly 8. Both cases count as print mode 0, which differs from prtKey + 1 for every prtKey
    // of 0 or more.
    check.printMode = id.size() < 9 ? 0 : ReadDecimal(id.substr(8));
    check.serialNo = ReadDecimal(id.substr(0, 8));
    // The print mode is compared first, so an ID wrong in both parts is reported as
    // WrongPrintMode.
    if (check.printMode != prtKey + 1)
        check.result = IdCheck::WrongPrintMode;
    else if (check.serialNo != serialNo)
        check.result = IdCheck::WrongSerialNo;
    return check;
}

namespace {

// What a call of phase `funcType` that returned `code` shows: the failure of its host when
// the host failed it (`host`), else the call's own.
LibraryFailure CallFailure(LibCall call, FuncType funcType, const HostFailure& host, int code) {
    return LibraryFailureOf(host.fault != HostFault::None ? HostFailureCall(host) : call, funcType, code);
}

}  // namespace

const char kCreatorSetupTag[] = "CVRNCreatorDlg::InitialDspSetup";
const char kCreateTag[] = "CVRNCreatorDlg::OnButton2";

MakeType EffectiveMakeType(int configValue) {
    return configValue == -1 ? MAKETYPE_FULL : static_cast<MakeType>(configValue);
}

std::string InvalidMakeTypeLine(MakeType makeType) {
    return TaggedLine(kCreateTag, "@@@ ERROR : Invaild maketype was specified ( MakeType=%d ) @@@", makeType);
}

FuncType FirstPhaseFor(MakeType makeType) {
    switch (makeType) {
    case MAKETYPE_FULL:
    case MAKETYPE_ID_ONLY: return FUNC_SCAN_ID;
    case MAKETYPE_FROM_SCALE:
    case MAKETYPE_SCALE_ONLY: return FUNC_SCAN_SCALE;
    case MAKETYPE_PATTERN_ONLY: return FUNC_SCAN_PATTERN;
    default: return FUNC_SCAN_NONE;
    }
}

std::string RunEndLine(const std::string& result) {
    return TaggedLine("", "///////////////  End  Correction Value Creation ( Result=%s ) ///////////////",
                      result.c_str());
}

std::string ScannerLoadedLine(const char* tag, const ScannerLoad& load) {
    std::string details = fw::Format("Path=%s FileVersion=%s Machine=%s Bits=%d", load.path.c_str(),
                                     load.version.empty() ? "none" : load.version.c_str(),
                                     MachineName(load.image.machine).c_str(), load.image.bits);
    if (!load.host.empty())
        details += fw::Format(" ) in its own process ( Host=%s Pid=%lu", load.host.c_str(),
                              static_cast<unsigned long>(load.hostPid));
    if (load.simulator.empty()) return TaggedLine(tag, "Loaded scanner library ( %s )", details.c_str());
    return TaggedLine(tag, "Loaded scanner library ( %s ) : SIMULATOR %s", details.c_str(), load.simulator.c_str());
}

// Looks for a reason in the file itself why the library did not load. An empty result means that
// the file shows none, and the caller then has only the LastError to report.
std::string LibraryFileProblem(const ScannerLoad& load) {
    switch (load.image.kind) {
    case PeKind::Unread:
        // Just these two errors show that the file is absent. Any other read failure, such as
        // denied access, gives no reason here.
        if (load.fileError == ERROR_FILE_NOT_FOUND || load.fileError == ERROR_PATH_NOT_FOUND)
            return fw::Format("%s is missing", kScannerLibName);
        return std::string();
    case PeKind::NotPe: return fw::Format("%s is not a Windows DLL", kScannerLibName);
    case PeKind::Pe: break;
    }
    // With bits 0 this sentence would speak of a 0-bit library, so that case is left to the
    // machine comparison below.
    if (load.image.bits != 0 && load.image.bits != ProgramBits())
        return fw::Format("%s is a %d-bit library ( Machine=%s ), VRNCreator is a %d-bit program and needs the %d-bit %s",
                          kScannerLibName, load.image.bits, MachineName(load.image.machine).c_str(), ProgramBits(),
                          ProgramBits(), kScannerLibName);
    // Catches what equal widths hide: x64 and ARM64 are both 64-bit, yet a process of one cannot
    // load a plain DLL of the other.
    if (load.image.machine != ProgramMachine())
        return fw::Format("%s is built for %s, VRNCreator for %s", kScannerLibName,
                          MachineName(load.image.machine).c_str(), MachineName(ProgramMachine()).c_str());
    return std::string();
}

std::string ScannerFailureLine(const char* tag, const ScannerLoad& load) {
    if (!load.missing.empty())
        return TaggedLine(tag, "@@@ ERROR : %s has no %s ( Path=%s ) @@@", kScannerLibName, load.missing.c_str(),
                          load.path.c_str());
    std::string problem = load.hostProblem.empty() ? LibraryFileProblem(load) : load.hostProblem;
    if (problem.empty())
        return TaggedLine(tag, "@@@ ERROR : Failed to load %s ( Path=%s LastError=%d ) @@@", kScannerLibName,
                          load.path.c_str(), static_cast<int>(load.lastError));
    return TaggedLine(tag, "@@@ ERROR : Failed to load %s ( Path=%s LastError=%d ) : %s @@@", kScannerLibName,
                      load.path.c_str(), static_cast<int>(load.lastError), problem.c_str());
}

std::string LibraryUnusableLine(const ScannerLoad& load) { return ScannerFailureLine(kStartTag, load); }

std::string RefusedSettingLine(const char* tag, const std::string& refused) {
    return TaggedLine(tag, "@@@ ERROR : %s @@@", refused.c_str());
}

std::string HostFailureLine(const char* tag, const HostFailure& failure) {
    const std::string call = failure.call == "Load" ? std::string("Loading ") + kScannerLibName : failure.call;
    const std::string host =
        fw::Format("Host=%s Pid=%lu", failure.host.c_str(), static_cast<unsigned long>(failure.hostPid));
    switch (failure.fault) {
    case HostFault::NoAnswer:
        return TaggedLine(tag, "@@@ ERROR : %s did not answer within %d s : its host was ended ( %s ) @@@", call.c_str(),
                          failure.seconds, host.c_str());
    case HostFault::HostEnded:
        return TaggedLine(tag, "@@@ ERROR : The library host ended during %s ( %s ExitCode=0x%08lX ) @@@", call.c_str(),
                          host.c_str(), static_cast<unsigned long>(failure.exitCode));
    case HostFault::BadAnswer:
        return TaggedLine(tag, "@@@ ERROR : The library host answered %s with what does not fit it : it was ended ( %s ) @@@",
                          call.c_str(), host.c_str());
    case HostFault::CutShort:
        return TaggedLine(tag, "@@@ ERROR : %s was cut short : its host was ended ( %s ) @@@", call.c_str(), host.c_str());
    case HostFault::None: break;
    }
    return std::string();
}

bool CCreationRun::CutShort(unsigned ends) {
    if (m_outsideEnds != ends) return true;
    if (m_lib.LastHostFailure().fault != HostFault::CutShort) return false;
    // Cut short by the program's end without a close of the page: the run ends here, once.
    EndFromOutside("NG [ Program ended during a library call ]");
    return true;
}

HostFailure CCreationRun::HostFailed(const char* tag) {
    HostFailure failure = m_lib.LastHostFailure();
    if (failure.fault != HostFault::None) Log(HostFailureLine(tag, failure));
    return failure;
}

bool CCreationRun::LoadForStart(FuncType funcType, unsigned ends) {
    ScannerLoad load = m_lib.Load();
    if (CutShort(ends)) return false;
    for (const std::string& refused : load.refused) Log(RefusedSettingLine(kStartTag, refused));
    if (load.ok) {
        if (load.fresh) Log(ScannerLoadedLine(kStartTag, load));
        return true;
    }
    HostFailure host = HostFailed(kStartTag);
    if (host.fault != HostFault::None) {
        Show(LibraryFailureOf(HostFailureCall(host), funcType, 0).shown);
        return false;
    }
    Log(LibraryUnusableLine(load));
    Show(LibraryFailureOf(LibCall::Load, funcType, 0).shown);
    return false;
}

int CCreationRun::FunctionStart(FuncType funcType) {
    // A run is on from here: a close that comes during a call of a library in its own
    // process ends it.
    struct Starting {
        bool& flag;
        explicit Starting(bool& f) : flag(f) { flag = true; }
        ~Starting() { flag = false; }
    } starting(m_bStarting);
    const unsigned ends = m_outsideEnds;
    if (!LoadForStart(funcType, ends)) return 0;

    PvlxOpenParam open = {1, 1};
    int code = m_lib.Open(&open);
    if (CutShort(ends)) return 0;
    // A library that did not open is not closed.
    if (code != 0) return FailStartCall(funcType, code, "@@@ ERROR : Failed to PVLX_Open ( ErorrCode=%d ) @@@", false);

    PvlxScanParam param;
    std::memset(&param, 0, sizeof param);
    param.nParam1 = 1;
    param.nParam2 = 1;
    code = m_lib.ParamSet(&param);
    if (CutShort(ends)) return 0;
    if (code != 0)
        return FailStartCall(funcType, code, "@@@ ERROR : Failed to PVLX_ParamSet ( ErrorCode=%d ) @@@", true);

    const char* startLine = nullptr;
    const char* failLine = nullptr;
    switch (funcType) {
    case FUNC_SCAN_ID: {
        PvlxScanIdParam id = {0, 0};
        code = m_lib.ScanID(&id);
        startLine = "   +++++ Recognizing ID Start +++++";
        failLine = "@@@ ERROR : Failed to PVLX_ScanID ( ErrorCode=%d ) @@@";
        break;
    }
    case FUNC_SCAN_SCALE:
        code = m_lib.ScanScale();
        startLine = "   +++++ Scaning Linear Scale Start +++++";
        failLine = "@@@ ERROR : Failed to PVLX_ScanScale ( ErrCode=%d ) @@@";
        break;
    case FUNC_SCAN_PATTERN:
        code = m_lib.Scan(0);
        startLine = "   +++++ Creating Correction Value Start +++++";
        failLine = "@@@ ERROR : Failed to PVLX_Scan ( ErrorCode=%d ) @@@";
        break;
    default:
        m_lib.Close();
        if (CutShort(ends)) return 0;
        Log(TaggedLine(kStartTag, "@@@ ERROR : Invalid maketype was specified ( FuncType=%d ) @@@", funcType));
        return 0;
    }
    if (CutShort(ends)) return 0;
    if (code != 0) return FailStartCall(funcType, code, failLine, true);

    Log(TaggedLine(kStartTag, "%s", startLine));
    DWORD lastError = 0;
    UINT timer = m_page.StartStatusTimer(&lastError);
    if (timer == 0) {
        Log(TaggedLine(kStartTag, "@@@ ERROR : Failed to SetTimer ( LastError=%d ) @@@", static_cast<int>(lastError)));
        m_lib.Close();
        if (CutShort(ends)) return 0;
        return FailStart(LibraryFailureOf(LibCall::Start, funcType, kTimerFailureCode));
    }
    m_state.m_nTimerID = timer;
    m_state.m_nFuncType = funcType;
    return 1;
}

int CCreationRun::FailStart(const LibraryFailure& failure) {
    Show(failure.shown);
    return 0;
}

int CCreationRun::FailStartCall(FuncType funcType, int code, const char* failLine, bool close) {
    // The host failed the call: its line says so, and there is no library left to close.
    HostFailure host = HostFailed(kStartTag);
    LibraryFailure failure = CallFailure(LibCall::Start, funcType, host, code);
    if (host.fault != HostFault::None) return FailStart(failure);
    Log(TaggedLine(kStartTag, failLine, failure.logged));
    if (close) m_lib.Close();
    return FailStart(failure);
}

void CCreationRun::FunctionEnd() {
    const unsigned ends = m_outsideEnds;
    m_lib.Close();
    // Ended from outside while the close waited: that end has ended the phase.
    if (m_outsideEnds != ends) return;
    HostFailed(kEndTag);
    m_page.StopStatusTimer(m_state.m_nTimerID);
    Log(TaggedLine(kEndTag, "   +++++ FuncType(%d) End +++++", m_state.m_nFuncType));
    m_state.m_nTimerID = 0;
}

bool CCreationRun::EndFromOutside(const std::string& result) {
    if (!Running()) return false;
    if (m_bPausing)
        m_bEnded = true;  // the phase before the pause has closed the library
    else
        FunctionEnd();
    ++m_outsideEnds;
    Log(RunEndLine(result));
    return true;
}

// Returns true only if the next phase may start: the page is still there and nobody ended the run
// meanwhile. On false the caller must simply return.
bool CCreationRun::PauseBetweenPhases() {
    m_bPausing = true;
    // Clears the mark that a run ended in an earlier pause may have left, which would otherwise
    // stop this one.
    m_bEnded = false;
    const bool pageStays = m_page.Pause(kPhasePauseMs);
    // A pause cut short (the page gone, the program ending) that nobody ended the run
    // for still ends it, once.
    if (!pageStays && !m_bEnded) EndFromOutside("NG [ Program ended during the pause ]");
    // Cleared only after the call above, since EndFromOutside reads it to avoid closing the
    // finished phase a second time.
    m_bPausing = false;
    return pageStays && !m_bEnded;
}

// Last step of a run that ends by itself. The library must already be closed and the timer
// stopped, because enabling the page lets the user operate it again.
void CCreationRun::EndRun(const std::string& result) {
    Log(RunEndLine(result));
    m_page.EnableOperation(TRUE);
}

void CCreationRun::StatusObservationTimer() {
    // A tick still queued after its phase ended belongs to no phase.
    if (m_state.m_nTimerID == 0) return;
    ScanStatus sts;
    std::memset(&sts, 0, sizeof sts);
    const unsigned ends = m_outsideEnds;
    int code = m_lib.ScanSts(&sts);
    if (CutShort(ends)) return;
    if (code != 0) {
        HostFailure host = HostFailed(kTimerTag);
        m_lib.Close();
        m_page.StopStatusTimer(m_state.m_nTimerID);
        m_state.m_nTimerID = 0;
        LibraryFailure failure = CallFailure(LibCall::ScanSts, m_state.m_nFuncType, host, code);
        Show(failure.shown);
        EndRun(fw::Format("NG [ PVLX_ScanSts Failed in Timer ( ErrorCode=%d ) ]", failure.logged));
        return;
    }

    if (sts.Status != m_state.m_nLastStatus) {
        Log(TaggedLine(kTimerTag, "     ----- Change Status ( %d -> %d ) [ Progress=%d ErrKind=%d ] -----",
                       m_state.m_nLastStatus, sts.Status, sts.Progress, sts.ErrKind));
        m_state.m_nLastStatus = sts.Status;
    }
    m_page.UpdateStatusDisplay(sts.Status, sts.Progress);

    switch (sts.Status) {
    case PVLX_STS_SCANNING:
    case PVLX_STS_CREATING:
    case PVLX_STS_LINEARSCALE:
    case PVLX_STS_RECOGNIZING:
        return;
    case PVLX_STS_IDLE:
        // The pattern scan ends only with its table (PVLX_STS_DATA_READY).
        if (m_state.m_nFuncType == FUNC_SCAN_ID)
            EndIdPhase();
        else if (m_state.m_nFuncType == FUNC_SCAN_SCALE)
            EndLinearScalePhase();
        return;
    case PVLX_STS_DATA_READY:
        RetrieveTable(sts.DataSize);
        return;
    case PVLX_STS_ERROR: {
        FunctionEnd();
        if (CutShort(ends)) return;
        LibraryFailure failure = LibraryFailureOf(LibCall::ErrorStatus, m_state.m_nFuncType, sts.ErrKind);
        Show(failure.shown);
        EndRun(fw::Format("NG [ Error Occurred ( ErrKind=%d ) ]", failure.logged));
        return;
    }
    default:
        // A status the library does not define: end the run visibly, never leave the page dead.
        FunctionEnd();
        if (CutShort(ends)) return;
        m_page.ShowMessage(MSG_UNEXPECTED_ERROR, MSG_STYLE_ERROR, 0);
        EndRun(fw::Format("NG [ Unknown Status ( Status=%d ) ]", sts.Status));
        return;
    }
}

void CCreationRun::EndIdPhase() {
    // Far larger than the ID: a library that writes more than its 24 characters must
    // not overrun the stack. Only the first kChartIdSize characters are used.
    char buffer[kChartIdBufferSize];
    std::memset(buffer, 0, sizeof buffer);
    const unsigned ends = m_outsideEnds;
    int code = m_lib.GetID(buffer);
    if (CutShort(ends)) return;
    HostFailure host = code != 0 ? HostFailed(kTimerTag) : HostFailure();
    FunctionEnd();
    if (CutShort(ends)) return;
    if (code != 0) {
        LibraryFailure failure = CallFailure(LibCall::GetID, m_state.m_nFuncType, host, code);
        Show(failure.shown);
        EndRun(fw::Format("NG [ PVLX_GetID Failed in ScanID ( ErrorCode=%d ) ]", failure.logged));
        return;
    }
    std::string id = ChartIdText(buffer);
    if (m_state.m_nMakeType == MAKETYPE_ID_ONLY) {
        m_page.ShowInfoBox(id, "Success to get ID");
        EndRun("OK : ScanID Only");
        return;
    }
    if (m_state.m_nMakeType != MAKETYPE_FULL) {
        m_page.ShowMessage(MSG_UNEXPECTED_ERROR, MSG_STYLE_ERROR, 0);
        EndRun("NG [ Invalid Maketype ]");
        return;
    }

    int serialNo = m_page.GetSerialNo();
    int prtKey = m_page.GetPrtKey();
    ChartIdCheck check = CheckChartId(id, serialNo, prtKey);
    // The ID comes from the chart: a line break in it must not make lines of its own.
    const std::string logId = LogSafeText(id);
    switch (check.result) {
    case IdCheck::Unreadable:
        m_page.ShowMessage(MSG_ID_FAILED, MSG_STYLE_ERROR, kUnreadableIdCode);
        EndRun(fw::Format("NG [ Incorrect ScanID : %s ]", logId.c_str()));
        return;
    case IdCheck::WrongPrintMode:
        m_page.ShowMessage(MSG_PRINT_MODE_MISMATCH, MSG_STYLE_NOTICE, 0);
        EndRun(fw::Format("NG [ Different PrintMode : Input PrintMode=%08d ScanPrintMode=%s Scanned PrintMode=%08d ]",
                          prtKey + 1, logId.c_str(), check.printMode));
        return;
    case IdCheck::WrongSerialNo:
        m_page.ShowMessage(MSG_SERIAL_NO_MISMATCH, MSG_STYLE_NOTICE, 0);
        EndRun(fw::Format("NG [ Different SerialNo : Input S/N=%08d ScanID=%s Scanned S/N=%08d ]", serialNo,
                          logId.c_str(), check.serialNo));
        return;
    case IdCheck::Match:
        break;
    }
    if (!PauseBetweenPhases()) return;
    if (!FunctionStart(FUNC_SCAN_SCALE) && m_outsideEnds == ends)
        EndRun("NG [ Failed to ScanID->LineaScale FunctionStart ]");
}

void CCreationRun::EndLinearScalePhase() {
    const unsigned ends = m_outsideEnds;
    FunctionEnd();
    if (CutShort(ends)) return;
    if (m_state.m_nMakeType == MAKETYPE_FULL || m_state.m_nMakeType == MAKETYPE_FROM_SCALE) {
        if (!PauseBetweenPhases()) return;
        if (!FunctionStart(FUNC_SCAN_PATTERN) && m_outsideEnds == ends)
            EndRun("NG [ Failed to LineaScale->CreateData FunctionStart ]");
        return;
    }
    if (m_state.m_nMakeType == MAKETYPE_SCALE_ONLY) {
        m_page.ShowInfoBox("Createing data complete.", "Success to create linear scall data");
        EndRun("OK : LinearScall Only");
        return;
    }
    m_page.ShowMessage(MSG_UNEXPECTED_ERROR, MSG_STYLE_ERROR, 0);
    EndRun("NG [ Invalid Maketype ]");
}

void CCreationRun::RetrieveTable(int32_t dataSize) {
    // An announced size of 0 or less is no table: it ends as a block that cannot be had.
    // Zeroed by calloc, and a size it cannot have gives no block rather than an exception.
    std::unique_ptr<void, void (*)(void*)> block(
        dataSize > 0 ? std::calloc(static_cast<size_t>(dataSize), 1) : nullptr, &std::free);
    int code = 0;
    int written = 0;
    HostFailure host;
    const unsigned ends = m_outsideEnds;
    if (block) {
        TableData data = {block.get(), dataSize};
        code = m_lib.Get(&data);
        if (CutShort(ends)) return;
        if (code != 0) host = HostFailed(kTimerTag);
        // The file gets the size that was allocated, whatever the library did to the record.
        const TableData allocated = {block.get(), dataSize};
        if (code == 0) written = m_page.WriteTableFile(allocated);
        block.reset();
    }
    FunctionEnd();
    if (CutShort(ends)) return;
    if (written) {
        // Recorded before the message: the program may end while the message is shown.
        m_page.WriteIniString("DATA_PATH", "PATH", m_state.m_szFilePath);
        m_page.SetCreated();
        m_page.ShowMessage(MSG_CREATE_SUCCESS, MSG_STYLE_NOTICE, 0);
        Log(RunEndLine("OK : Create Data"));
    } else if (code != 0) {
        LibraryFailure failure = CallFailure(LibCall::Get, m_state.m_nFuncType, host, code);
        Show(failure.shown);
        Log(RunEndLine(fw::Format("NG [ PVLX_Get Failed in CreateData ( ErrorCode=%d ) ]", failure.logged)));
    } else {
        m_page.ShowMessage(MSG_CREATION_FAILED, MSG_STYLE_ERROR, kTableNotWrittenCode);
        Log(RunEndLine("NG [ Failed to Write File ]"));
    }
    m_page.EnableOperation(TRUE);
}
