// What running PVLX.dll in a library host of its own costs, beside running it in the
// program's process. Reports; asserts nothing.
//   host_bench <staged program folder> [--smoke]
// 1. One status call's round trip: the simulator's PVLX_ScanSts through CHostedLibrary (the
//    host beside the program, two pipes, the call's own thread, the paint-only wait the
//    creation page waits in) beside the same call through CPvlxLibrary, in this one process.
//    Rounds of calls, the two taking turns in an order that turns each round; the figure is
//    the median round of each.
// 2. A whole simulated run of the real program with [LIBRARY_HOST] MODE=ALWAYS beside
//    MODE=NEVER, from the click on Next (the creation page's set-up loads the library and,
//    with ALWAYS, starts its host) to the success message; the two take turns (ABBA).
//    The simulator's speed and the pause between phases come from the environment
//    (PVLXSIM_TIMESCALE, VRN_PHASE_PAUSE_MS), as the program reads them.
// --smoke: a few calls and one run of each. A figure that could not be measured is printed
// as "<figure> failed", and the exit code is 1.
#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/SimulatedRun.h"
#include "bench/Timing.h"
#include "creation/HostedLibrary.h"
#include "creation/LibraryHost.h"
#include "creation/PhasePause.h"
#include "creation/ScannerLib.h"
#include "support/Files.h"

namespace {

using bench::Median;
using bench::Now;

struct Spread {
    double median = 0, min = 0, max = 0;
};

Spread SpreadOf(const std::vector<double>& v) {
    Spread s;
    if (v.empty()) return s;
    s.median = Median(v);
    s.min = *std::min_element(v.begin(), v.end());
    s.max = *std::max_element(v.begin(), v.end());
    return s;
}

// Microseconds per status call of `lib`, over `calls` calls; negative when one failed.
double StatusCallUs(IScannerLib& lib, int calls) {
    ScanStatus status = {};
    const double start = Now();
    for (int i = 0; i < calls; ++i)
        if (lib.ScanSts(&status) != 0) return -1;
    return (Now() - start) * 1e6 / calls;
}

// The library opened and its ID recognition started, as a run's first phase has it when
// the status polls begin.
bool StartIdPhase(IScannerLib& lib, const char* which) {
    ScannerLoad load = lib.Load();
    PvlxOpenParam open = {1, 1};
    PvlxScanIdParam id = {0, 0};
    if (load.ok && lib.Open(&open) == 0 && lib.ScanID(&id) == 0) return true;
    std::fprintf(stderr, "%s: %s\n", which, load.ok ? "the ID phase did not start" : load.hostProblem.c_str());
    return false;
}

bool StatusCalls(const std::string& folder, int rounds, int calls) {
    CPvlxLibrary inProcess(folder);
    CHostedLibrary hosted(folder + "\\" + HostProgramName(ProgramBits()), kDefaultHostTimeout,
                          [](const HANDLE* handles, DWORD count, DWORD ms) {
                              return PaintOnlyWait(ms, nullptr, handles, count);
                          });
    if (!StartIdPhase(inProcess, "in the process") || !StartIdPhase(hosted, "in its host")) {
        std::printf("host.call_beside_in_process failed\n");
        return false;
    }
    // One round of each first: the host's first answers and the caches are not measured.
    StatusCallUs(inProcess, calls);
    StatusCallUs(hosted, calls);
    std::vector<double> own, host;
    for (int round = 0; round < rounds; ++round) {
        const bool hostFirst = round % 2 == 1;
        const double a = StatusCallUs(hostFirst ? static_cast<IScannerLib&>(hosted) : inProcess, calls);
        const double b = StatusCallUs(hostFirst ? static_cast<IScannerLib&>(inProcess) : hosted, calls);
        own.push_back(hostFirst ? b : a);
        host.push_back(hostFirst ? a : b);
        if (own.back() < 0 || host.back() < 0) {
            std::printf("host.call_beside_in_process failed: a status call failed\n");
            return false;
        }
    }
    inProcess.Close();
    hosted.Close();
    const Spread o = SpreadOf(own), h = SpreadOf(host);
    std::printf("host.call_in_process us=%.3f min=%.3f max=%.3f (median of %d rounds of %d calls)\n", o.median, o.min,
                o.max, rounds, calls);
    std::printf("host.call_hosted us=%.1f min=%.1f max=%.1f (median of %d rounds of %d calls)\n", h.median, h.min, h.max,
                rounds, calls);
    std::printf("host.call_beside_in_process ratio=%.0f\n", o.median > 0 ? h.median / o.median : 0.0);
    return true;
}

// Whether a library host runs as a child of the process `pid`.
bool HostRunsBelow(DWORD pid) {
    const std::string host = HostProgramName(ProgramBits());
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    bool found = false;
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32First(snapshot, &entry); more && !found; more = ::Process32Next(snapshot, &entry))
        found = entry.th32ParentProcessID == pid && ::lstrcmpiA(entry.szExeFile, host.c_str()) == 0;
    ::CloseHandle(snapshot);
    return found;
}

bool WholeRuns(const std::string& folderA, const std::wstring& folder, int rounds) {
    const std::string ini = folderA + "\\VRNCreator.ini";
    const std::string kept = testfiles::ReadAll(ini);
    const std::string table = folderA + "\\VRN-DEMO_12345678.VRN";
    const std::string scenario = folderA + "\\host-scenario.ini";
    testfiles::WriteAll(scenario, bench::kOffTickPhases);
    const std::vector<std::wstring> env = {L"PVLXSIM_SCENARIO=" + folder + L"\\host-scenario.ini"};
    std::vector<double> never, always;
    bool ok = true;
    // NEVER, ALWAYS, ALWAYS, NEVER, ...: a drift of the machine falls on both alike.
    for (int i = 0; ok && i < 2 * rounds; ++i) {
        const bool hosted = (i % 4 == 1) || (i % 4 == 2);
        ::WritePrivateProfileStringA(kLibraryHostSection, kHostModeKey, hosted ? "ALWAYS" : "NEVER", ini.c_str());
        // A table left by the run before would bring up the overwrite question.
        ::DeleteFileA(table.c_str());
        ::DeleteFileA((table + ".bak").c_str());
        bool hostSeen = false;
        bench::SimulatedRun run = bench::RunOnce(folder, env, [&](DWORD pid) { hostSeen = HostRunsBelow(pid); });
        if (!run.ranThrough) {
            std::printf("host.run_beside_in_process failed: %s (MODE=%s)\n", run.failure.c_str(),
                        hosted ? "ALWAYS" : "NEVER");
            ok = false;
        } else if (hostSeen != hosted) {
            std::printf("host.run_beside_in_process failed: with MODE=%s %s\n", hosted ? "ALWAYS" : "NEVER",
                        hosted ? "no library host ran" : "a library host ran");
            ok = false;
        }
        (hosted ? always : never).push_back(run.seconds);
    }
    testfiles::WriteAll(ini, kept);
    ::DeleteFileA(scenario.c_str());
    if (!ok) return false;
    const Spread n = SpreadOf(never), a = SpreadOf(always);
    std::printf("host.run_never seconds=%.3f min=%.3f max=%.3f (median of %d)\n", n.median, n.min, n.max, rounds);
    std::printf("host.run_always seconds=%.3f min=%.3f max=%.3f (median of %d)\n", a.median, a.min, a.max, rounds);
    std::printf("host.run_beside_in_process ratio=%.3f\n", n.median > 0 ? a.median / n.median : 0.0);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: host_bench <program folder> [--smoke]\n");
        return 2;
    }
    const bool smoke = argc > 2 && std::strcmp(argv[2], "--smoke") == 0;
    const std::string folderA = testfiles::FromUnixPathA(argv[1]);
    const std::wstring folder = testfiles::FromUnixPath(argv[1]);
    bool ok = StatusCalls(folderA, smoke ? 3 : 41, smoke ? 20 : 500);
    ok = WholeRuns(folderA, folder, smoke ? 1 : 3) && ok;
    std::fflush(stdout);
    return ok ? 0 : 1;
}
