// The scanner and chart-analysis library "PVLX.dll": its records, its status values and
// the nine operations behind one small interface, so that the run can be driven by the
// real library or by an in-process fake.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "creation/LibraryFile.h"
#include "creation/PvlxRecords.h"
#include "framework/Raii.h"
#include "framework/Win.h"

// Return codes of the library that the program tells apart (0 is success; every other
// code is shown + 10000). What the engineer sees of each: LibraryFailureOf (CreationRun).
enum : int {
    PVLX_ERR_COMMUNICATION = 21,     // communication error, shown as 9004
    PVLX_ERR_SETTINGS_FIRST = 51,    // 51 to 54: no correction value for these settings
    PVLX_ERR_SETTINGS_LAST = 54,
    PVLX_ERR_COMMUNICATION_2 = 104,  // communication error, shown as 9005
};

// File name of the library, always loaded from the program's own folder.
extern const char kScannerLibName[];

// Outcome of making the library usable.
struct ScannerLoad {
    bool ok = false;
    bool fresh = false;      // loaded by this call (false: it was loaded before)
    std::string path;        // full path of the library file
    std::string simulator;   // the simulator's identity text (also once loaded); empty for any other library
    std::string missing;     // the first operation the library lacks
    std::vector<std::string> absent;  // every operation it lacks, in the order of the nine
    DWORD lastError = 0;     // system error of a failed load
    // What the file says about itself, read at a fresh load and at a failed one.
    std::string version;     // file version "a.b.c.d"; empty: the file has no version resource
    PeImage image;           // its PE header: machine and bitness, or why there is none
    DWORD fileError = 0;     // system error of reading the file (image.kind Unread)
    // A library that runs in a library host of its own (VRNHost64.exe, VRNHost32.exe):
    std::string host;         // the host's full path; empty for a library in this process
    DWORD hostPid = 0;        // the host's process id
    std::string hostProblem;  // why its host cannot be had, in plain words; empty when it can
    // Values of the configuration that were not taken (the default is used), for the log.
    std::vector<std::string> refused;
};

// Why a call that a library host served failed, whatever the library would have returned.
enum class HostFault {
    None,
    NoAnswer,   // no answer within the time limit: the host was ended
    HostEnded,  // the host ended during the call (the library crashed or ended it)
    BadAnswer,  // an answer that does not fit the call: the host was ended
    CutShort,   // a close or the program's end came first: the host was ended
};
struct HostFailure {
    HostFault fault = HostFault::None;
    std::string call;      // the operation's name ("PVLX_ScanSts"), "Load" for the loading
    int seconds = 0;       // the time limit (NoAnswer)
    DWORD exitCode = 0;    // the host's exit code (HostEnded)
    std::string host;      // the host's full path
    DWORD hostPid = 0;
};

// The nine operations, as the program calls them. Each returns the library's code, 0 = success.
class IScannerLib {
public:
    virtual ~IScannerLib() = default;
    // Makes the operations callable; cheap once it has succeeded.
    virtual ScannerLoad Load() = 0;

    virtual int Open(PvlxOpenParam* param) = 0;
    virtual int ParamSet(PvlxScanParam* param) = 0;
    virtual int ScanID(PvlxScanIdParam* param) = 0;
    virtual int ScanScale() = 0;
    virtual int Scan(int32_t param) = 0;
    virtual int ScanSts(ScanStatus* status) = 0;
    virtual int GetID(char* id) = 0;  // kChartIdBufferSize bytes
    virtual int Get(TableData* data) = 0;
    // Does nothing while the library is not loaded.
    virtual int Close() = 0;
    // Why the last call failed when a library host served it and the host, not the
    // library, is the reason; HostFault::None for a library in this process.
    virtual HostFailure LastHostFailure() const { return HostFailure(); }
};

// One of the nine operations: its name and the bytes of its arguments (the N of its
// decorated 32-bit name).
struct LibraryOperation {
    const char* name;
    int argBytes;
};
// The nine, in the order the program takes them from the library.
extern const LibraryOperation kLibraryOperations[9];
// The export only the scanner simulator has: it tells the program who it is.
extern const char kSimulatorExport[];

// Whether the library exports a function of this exact name.
typedef std::function<bool(const std::string& name)> ExportTest;
// The name under which the library exports `operation`: the plain name, else the decorated
// forms of the 32-bit WINAPI convention, "_name@N", then "name@N". Empty when none exists.
// The one rule of both the program's loader and the check of a library's file.
std::string ExportedNameOf(const LibraryOperation& operation, const ExportTest& exported);
// The operations the library exports under none of those names, in the order of the nine.
std::vector<std::string> AbsentOperations(const ExportTest& exported);

// Address of the export `name` of `module`, found by ExportedNameOf. Null when none exists.
FARPROC FindExport(HMODULE module, const char* name, int argBytes);

// What Load would report of the PVLX.dll in `folder`, judged from its file alone: nothing of
// it is loaded, mapped as an image or called. `ok` when the file is an image of the loading
// process's machine and bitness (this program's, or a library host's) with the nine
// operations; then `simulator` is "PVLXSim" when it has the simulator's export (the text the
// simulator itself gives starts so), and `fresh` is set, as a first load would be.
// Otherwise `lastError` is the load's error the file implies, `absent` and `missing` as Load
// gives them.
ScannerLoad JudgeLibraryFile(const std::string& folder, uint16_t machine = ProgramMachine(), int bits = ProgramBits());

// The real library, loaded at run time from an absolute path, never from the search path.
class CPvlxLibrary : public IScannerLib {
public:
    // `folder`: where PVLX.dll lies (the program's folder by default).
    explicit CPvlxLibrary(const std::string& folder = std::string());
    ~CPvlxLibrary() override;
    CPvlxLibrary(const CPvlxLibrary&) = delete;
    CPvlxLibrary& operator=(const CPvlxLibrary&) = delete;

    ScannerLoad Load() override;
    int Open(PvlxOpenParam* param) override;
    int ParamSet(PvlxScanParam* param) override;
    int ScanID(PvlxScanIdParam* param) override;
    int ScanScale() override;
    int Scan(int32_t param) override;
    int ScanSts(ScanStatus* status) override;
    int GetID(char* id) override;
    int Get(TableData* data) override;
    int Close() override;

    // Code of every operation called while the library is not usable.
    static constexpr int kNotLoaded = -1;

private:
    struct Procs;
    std::string m_folder;
    std::string m_simulator;  // identity of the loaded simulator, kept for every later Load
    fw::Module m_hModule;
    std::unique_ptr<Procs> m_procs;  // set once every operation was found; goes before the module
};
