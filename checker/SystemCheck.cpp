// The program, its scanner library, its clean-up batch file, who may change its folder,
// and the data roots: each judged by the program's own code (app/, creation/, log/).
#include "checker/InstallCheck.h"

#include <cstring>

#include "app/CleanupBatch.h"
#include "app/Config.h"
#include "app/VRNCreatorApp.h"  // ChooseLogFile
#include "creation/CreationRun.h"
#include "creation/LibraryHost.h"
#include "creation/ScannerLib.h"
#include "folders/DataRoot.h"
#include "folders/FileVersion.h"
#include "folders/FolderWalk.h"
#include "framework/FileByHandle.h"  // IsMissing
#include "framework/Raii.h"
#include "framework/Text.h"
#include "log/LogFolder.h"
#include "ui/Catalogue.h"

namespace {

// Judges the program file, its scanner library, the clean-up batch, the access rules of the folder
// and the data roots, and writes the results into the caller's report. The checks are chains of
// early returns: a special case is reported and left first, so later branches rely on what earlier
// ones ruled out. Whether the checker is elevated decides if a refused access list or folder is a
// fault of the installation or only a limit of this account. The closing method runs the checks in
// order and hands the mode-2 names found in the configuration to the data root check.
const char kProgramName[] = "VRNCreator.exe";

#ifdef _WIN64
const WORD kOwnMachine = IMAGE_FILE_MACHINE_AMD64;
#else
const WORD kOwnMachine = IMAGE_FILE_MACHINE_I386;
#endif

std::string Bits(WORD machine) {
    if (machine == IMAGE_FILE_MACHINE_I386) return "32-bit (x86)";
    if (machine == IMAGE_FILE_MACHINE_AMD64) return "64-bit (x64)";
    return fw::Format("machine 0x%04X", machine);
}

std::string Join(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) out += (out.empty() ? "" : ", ") + item;
    return out;
}

// A file of a program folder that `open` names, as the program meets it; `more` goes
// before the log line.
std::string OpenToOthers(const FolderFinding& open, const std::string& what, const std::string& more) {
    return what + " (" + open.rule + "): the program refuses to start with " +
           MessageQuote(MSG_PROGRAM_FOLDER_OPEN) + ", and runs no del_debug2.bat." + more +
           LogQuote(ProgramFolderOpenLine(open));
}

// Recognises a refused read by the finding's rule text, which must match this format exactly:
// ERROR_ACCESS_DENIED is 5, so the text is "LastError=5". For an elevated checker the result is
// false, and the same finding is then reported as an error.
bool IsUnreadable(const FolderFinding& open, const Checker& who) {
    return !who.elevated && open.rule == fw::Format("LastError=%lu", static_cast<unsigned long>(ERROR_ACCESS_DENIED));
}

bool IsElevated() {
    HANDLE token = nullptr;
    if (::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) {
        // The wrapper owns the token from here, so it is closed on the early return as well as
        // when the query fails.
        fw::Handle owned(token);
        TOKEN_ELEVATION elevation = {};
        DWORD size = 0;
        if (::GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size))
            return elevation.TokenIsElevated != 0;
    }
    // Without the elevation query: a member of the administrators counts as one.
    BYTE sid[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof sid;
    BOOL member = FALSE;
    if (!::CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, sid, &size)) return false;
    // The null token means the calling thread's own. A group that is present but disabled, or
    // there for denying only, does not count as membership.
    return ::CheckTokenMembership(nullptr, sid, &member) && member;
}

}  // namespace

WORD PeMachine(const std::string& path) {
    DWORD error = 0;
    const PeImage image = ReadPeImage(path, &error);
    return image.kind == PeKind::Pe ? image.machine : 0;
}

Checker CurrentChecker(std::vector<BYTE>* sid) {
    Checker who;
    who.elevated = IsElevated();
    *sid = CurrentAccountSid();
    // Points into the caller's vector, not into a copy: the vector must outlive the Checker and
    // must not be changed while it is in use. An empty SID gives null, so no extra account is
    // trusted.
    who.runningUser = who.elevated && !sid->empty() ? sid->data() : nullptr;
    return who;
}

void CheckProgram(const std::string& folder, CheckReport& report) {
    const std::string path = folder + "\\" + kProgramName;
    if (::GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        report.Error(path, "missing: this folder holds no program.");
        return;
    }
    // Its version from the file's bytes: nothing of the folder is loaded, not even as data.
    DWORD error = 0;
    const DllFile program = ReadDllFile(path, &error);
    const std::string version =
        program.hasVersion ? FormatVersionText(program.versionMS, program.versionLS) : std::string();
    report.Ok(path, version.empty() ? std::string("present, without a version.") : "version " + version + ".");
}

namespace {

// The machine of the process that loads a library of `bits`: the program's own, or the
// library host of that kind (VRNHost32.exe is an x86 program, VRNHost64.exe an x64 one).
WORD LoaderMachine(int bits) {
    if (bits == ProgramBits()) return ProgramMachine();
    return bits == 32 ? IMAGE_FILE_MACHINE_I386 : IMAGE_FILE_MACHINE_AMD64;
}

// Where [LIBRARY_HOST] MODE runs the library of `plan`, in one sentence.
std::string HostedSentence(const HostPlan& plan, HostMode mode) {
    const std::string library = plan.library.kind == PeKind::Pe && plan.library.machine
                                    ? "this " + Bits(plan.library.machine) + " library"
                                    : std::string("the library");
    return fw::Format("[%s] %s=%s runs %s in its own process, in the library host %s", kLibraryHostSection,
                      kHostModeKey, HostModeName(mode), library.c_str(), HostProgramName(plan.place.hostBits));
}

// The "Loaded scanner library" line the creation page writes for `load`. A library in its
// own process: the line up to its host's process id, which only the run knows.
std::string LoadedQuote(const ScannerLoad& load) {
    std::string line = ScannerLoadedLine(kCreatorSetupTag, load);
    const size_t pid = load.host.empty() ? std::string::npos : line.find(" Pid=");
    if (pid != std::string::npos) line.resize(pid + 5);
    return LogQuote(line);
}

// What the load `load` of the library at `path` (`present` or not) gives the engineer;
// `where` is empty for a library in the program's process, else the sentence that says
// which host runs it.
void ReportJudgedLibrary(const std::string& path, const ScannerLoad& load, bool present, const std::string& unusable,
                         const std::string& where, CheckReport& report) {
    const std::string hosted = where.empty() ? std::string() : " " + where + ".";
    if (!load.ok) {
        const std::string line = LogQuote(LibraryUnusableLine(load));
        if (!load.absent.empty())
            report.Error(path, "lacks " + Join(load.absent) + ": " + unusable + hosted + line);
        else if (!present)
            report.Error(path, "missing: the scanner vendor's library belongs here; " + unusable + hosted + line);
        else
            report.Error(path, fw::Format("cannot be loaded (LastError=%lu): ", static_cast<unsigned long>(load.lastError)) +
                                   unusable + hosted + line);
        return;
    }
    const std::string loaded = LoadedQuote(load);
    if (!load.simulator.empty()) {
        const std::string mark = fw::Narrow(FormatCatalogueText(LBL_STATUS, false, 0) + L"  " +
                                            FormatCatalogueText(STS_SIMULATOR_MARK, false, 0));
        report.Error(path, "is the scanner simulator (" + load.simulator +
                               "), not the vendor's library: it makes up a correction table without reading a chart. "
                               "Never leave it on a service PC: put the scanner vendor's PVLX.dll in its place. The "
                               "creation page shows \"" +
                               mark + "\"." + hosted + loaded);
        return;
    }
    report.Ok(path, "loads with the nine operations; not the simulator." + hosted + loaded);
}

// A library that [LIBRARY_HOST] runs in its host: the host must be there, and the library is
// judged as that host's loader finds it (its machine and bitness, not the program's).
void CheckHostedLibrary(const std::string& folder, const std::string& path, const HostPlan& plan, HostMode mode,
                        bool present, const std::string& unusable, CheckReport& report) {
    const std::string where = HostedSentence(plan, mode);
    if (!plan.hostPresent) {
        report.Error(plan.hostPath, "missing: " + where + "; " + unusable +
                                        LogQuote(LibraryUnusableLine(MissingHostLoad(folder, plan, mode))));
        return;
    }
    const int bits = plan.place.hostBits;
    ScannerLoad load = JudgeLibraryFile(folder, LoaderMachine(bits), bits);
    load.host = plan.hostPath;
    ReportJudgedLibrary(path, load, present, unusable, where, report);
}

}  // namespace

void CheckScannerLibrary(const std::string& folder, IConfig& config, CheckReport& report) {
    const std::string path = folder + (folder.empty() || folder.back() != '\\' ? "\\" : "") + kScannerLibName;
    // The engineer meets an unusable library at the first phase of every Create.
    FuncType phase = FirstPhaseFor(EffectiveMakeType(config.GetIniInt("BANDCORRECT", "MAKETYPE")));
    if (phase == FUNC_SCAN_NONE) phase = FUNC_SCAN_ID;
    const std::string unusable =
        "every Create ends at once with " + MessageQuote(PhaseMessageKind(phase), kLibraryUnusableCode) + ".";

    const bool present = ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    const WORD machine = present ? PeMachine(path) : 0;
    DWORD error = 0;
    const PeImage program = ReadPeImage(folder + "\\" + kProgramName, &error);
    const WORD programMachine = program.kind == PeKind::Pe ? program.machine : 0;

    // Where the program will run it: decided by [LIBRARY_HOST] as the program reads it, for
    // the program's own kind (this check's when the program's file does not tell).
    const HostMode mode = ReadHostSettings(config.GetIniString(kLibraryHostSection, kHostModeKey), std::string()).mode;
    const int programBits = program.kind == PeKind::Pe && program.bits ? program.bits : ProgramBits();
    const HostPlan plan = PlanLibraryHost(folder, mode, programBits);
    if (plan.place.hosted) {
        CheckHostedLibrary(folder, path, plan, mode, present, unusable, report);
        return;
    }

    if (machine && programMachine && machine != programMachine) {
        // The program's load fails so: a library of the other architecture is no image for it,
        // and its log line says what the file is.
        ScannerLoad load;
        load.path = path;
        load.lastError = ERROR_BAD_EXE_FORMAT;
        load.image = plan.library;
        load.fileError = plan.fileError;
        report.Error(path, "a " + Bits(machine) + " library beside a " + Bits(programMachine) + " " + kProgramName +
                               ": the program cannot load it; " + unusable + LogQuote(LibraryUnusableLine(load)));
        return;
    }
    if (machine && machine != kOwnMachine) {
        report.Warning(path, "a " + Bits(machine) + " library, and this VRNCheck.exe is " + Bits(kOwnMachine) +
                                 ": run the VRNCheck.exe of the library's architecture to check its operations.");
        return;
    }

    // Judged from the file as the program's loader would find it: the nine operations by the
    // loader's own names, the simulator by its own export. Nothing of it is loaded or run
    // here, so a planted library's code never runs in the administrator's check.
    ReportJudgedLibrary(path, JudgeLibraryFile(folder), present, unusable, std::string(), report);
}

void CheckCleanupBatch(const std::string& folder, CheckReport& report) {
    const std::string path = CleanupBatchPath(folder);
    if (::GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        // Read straight after the failed call, before building the texts below can overwrite the
        // thread's last error.
        DWORD error = ::GetLastError();
        report.Warning(path, "missing: nothing runs at the program's exit, and every exit logs it." +
                                 LogQuote(CleanupBatchFailedLine(error, path)));
        return;
    }
    report.Ok(path, "present: started, hidden, at every exit.");
}

void CheckFolderTrust(const std::string& folder, const Checker& who, const TrustReader& read, CheckReport& report) {
    // Every path gets its own finding, so one open path does not hide the others.
    for (const TrustPath& item : ProgramFolderTrustPaths(folder, folder + "\\" + kProgramName, read)) {
        FolderFinding open = JudgeTrustPath(item, who.runningUser, read);
        if (!open.Open()) {
            const std::string may = "only the administrators, SYSTEM and the account running the program may ";
            report.Ok(item.path, item.role == TrustRole::Content  ? may + "change it."
                                 : item.role == TrustRole::Parent ? "no junction or symbolic link; " + may +
                                                                        "rename it or change its rules."
                                                                  : may + "change its rules or delete what it holds.");
        } else if (IsUnreadable(open, who)) {
            report.Warning(item.path, "this account may not read its access list: run VRNCheck.exe as an "
                                      "administrator to judge it.");
        } else {
            // The rule is looked at before the role: a junction is named as such even where the
            // item is a file or folder judged by its content.
            const char* what = open.rule == "ReparsePoint"             ? "is a junction or symbolic link"
                               : item.role == TrustRole::Content ? "other accounts may change it"
                                                                 : "other accounts may rename it or change its rules";
            report.Error(item.path, OpenToOthers(open, what, std::string()));
        }
    }
}

bool CheckOwnFolder(const std::string& own, const std::string& checked, const Checker& who,
                    const SecurityReader& read, CheckReport& report) {
    // Judged as the program judges its own folder: the folder, this program's own file, the
    // DLLs beside it and the folders above.
    TrustReader reader = FileTrustReader();
    // Only the access list reader is replaced by the caller's; the other parts of the reader keep
    // working on the real files.
    reader.security = read;
    char module[MAX_PATH] = {};
    const DWORD n = ::GetModuleFileNameA(nullptr, module, MAX_PATH);
    // A return value of MAX_PATH means that the name was cut off, and 0 means failure. In both
    // cases the fixed name is used instead.
    const char* base = n && n < MAX_PATH ? std::strrchr(module, '\\') : nullptr;
    const std::string program = own + "\\" + (base ? base + 1 : "VRNCheck.exe");
    const FolderFinding open = CheckProgramFolder(own, program, who.runningUser, reader);
    // Compares the spelling without regard to case, so "C:\VRN" equals "c:\vrn". The result
    // chooses the wording, and whether an unreadable access list is reported here or left to the
    // folder check.
    const bool same = ::lstrcmpiA(own.c_str(), checked.c_str()) == 0;
    if (!open.Open()) return true;
    if (IsUnreadable(open, who)) {
        // Not elevated, the check gives nobody else's code more rights than this account
        // has; the same folder's rule is judged with the rest.
        if (!same)
            report.Warning(open.path, "this account may not read the access list of VRNCheck.exe's folder: run "
                                      "VRNCheck.exe as an administrator to judge it.");
        return true;
    }
    const std::string stop = " VRNCheck.exe runs from this folder and checks nothing further";
    if (same)
        report.Error(open.path, OpenToOthers(open, "other accounts may change it", stop + "."));
    else
        report.Error(open.path, "other accounts may change it (" + open.rule + "):" + stop +
                                    ": run a VRNCheck.exe from a folder only the administrators may change.");
    return false;
}

void CheckDataRoot(char drive, IFolderSystem& fs, const Checker& who, const std::vector<std::string>& mode2Names,
                   CheckReport& report) {
    const std::string root = DataRootPath(drive);
    const bool mode2 = drive == DataDrive(MODE_2);
    const std::string users = mode2 ? " in mode 2" : "";
    WalkResult walk = WalkFolderPath(fs, root, false);
    if (walk.Ok() && walk.noAccessRules) {
        report.Ok(root, "present; no junction or symbolic link on its way. The drive keeps no access rules (FAT32, "
                        "exFAT), so no owner is judged there.");
        return;
    }
    if (walk.Ok()) {
        report.Ok(root, "present; no junction or symbolic link on its way, and no folder of another account.");
        return;
    }
    const bool noDrive = walk.refusal == WalkRefusal::CannotOpen && walk.path.size() <= 3;
    if (noDrive && mode2 && mode2Names.empty()) {
        report.Ok(root, fw::Format("no drive %c:, which only mode 2 uses; no machine type of the list runs in mode 2.",
                                   drive));
        return;
    }
    if (!noDrive && walk.refusal == WalkRefusal::CannotOpen && fw::IsMissing(walk.error)) {
        report.Ok(root, "missing (from " + walk.path + " down): the program makes it, with its access rule, at its first "
                                                      "start" + users + ".");
        return;
    }
    if (walk.refusal == WalkRefusal::CannotOpen && walk.error == ERROR_ACCESS_DENIED && !who.elevated) {
        report.Warning(walk.path, "this account may not open it: run VRNCheck.exe as an administrator to judge the "
                                  "data root.");
        return;
    }
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    LogFileChoice choice = ChooseLogFile(drive, LogFolderPath(root, now), walk);
    const std::string what = "the program runs without a log file" + users +
                             (mode2Names.empty() || !mode2 ? std::string() : " (" + Join(mode2Names) + ")") +
                             ", and at level 3 without its destination folder. Event log: " + choice.noFile;
    if (noDrive && mode2)
        report.Warning(root, fw::Format("no drive %c:: ", drive) + what);
    else
        report.Error(root, what);
}

void CheckInstallation(const std::string& folder, const Checker& who, CheckReport& report) {
    CheckProgram(folder, report);
    std::vector<std::string> mode2;
    // Must run before the data roots: it fills the list that decides whether a missing mode-2
    // drive matters. With an empty list that drive's absence is Ok, with one name in it a warning.
    CheckConfiguration(folder, who, report, &mode2);
    CIniFile config(folder);
    CheckScannerLibrary(folder, config, report);
    CheckCleanupBatch(folder, report);
    CheckFolderTrust(folder, who, FileTrustReader(), report);
    for (char drive : {DataDrive(MODE_NORMAL), DataDrive(MODE_2)}) {
        // Made anew for each drive, so whatever the walk of one drive keeps is released before the
        // next walk starts.
        CHeldFolders held;
        CheckDataRoot(drive, held, who, mode2, report);
    }
}
