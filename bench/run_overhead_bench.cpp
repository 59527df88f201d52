// The time a creation run adds beyond the scanner: for each phase of a full simulated run,
// the delay from the moment the scanner reached the phase's end status to the status poll
// that saw it (at most one 500 ms tick by design), and the delay from the end of the pause
// between two phases to the next phase's open call. Everything is read from the simulator's
// own trace with its clock (TraceTimes=1). Reports; asserts nothing.
//   run_overhead_bench <staged program folder>
// The pause is VRN_PHASE_PAUSE_MS of the environment (the program reads the same); the
// simulator's PVLXSIM_TIMESCALE shortens the phases. A run that cannot be measured is
// printed as "run.overhead failed ..." and the exit code is 1.
#include <windows.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "bench/SimulatedRun.h"
#include "support/Files.h"

namespace {

// The number after " key=" in a trace line; -1 when the line has none.
long long Field(const std::string& line, const char* key) {
    std::string tag = std::string(" ") + key + "=";
    size_t at = line.find(tag);
    return at == std::string::npos ? -1 : std::atoll(line.c_str() + at + tag.size());
}

bool StartsWith(const std::string& line, const char* prefix) { return line.rfind(prefix, 0) == 0; }

// A delay not seen in the trace (a real one may be a millisecond below 0).
const long long kUnseen = LLONG_MIN;

struct Phase {
    const char* name;
    long long noticeMs = kUnseen;   // end status reached -> the poll that saw it
    long long restartMs = kUnseen;  // end of the pause -> the next phase's open call
};

// Walks the trace of one run: phases in the order their start calls appear.
std::vector<Phase> Analyse(const std::string& trace, long long pauseMs) {
    std::vector<Phase> phases;
    int endStatus = -1;
    long long closeT = -1;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) {
        long long t = Field(line, "t");
        if (StartsWith(line, "PVLX_Open(") && closeT >= 0 && !phases.empty() && phases.back().restartMs == kUnseen)
            phases.back().restartMs = t - closeT - pauseMs;
        if (StartsWith(line, "PVLX_ScanID(")) phases.push_back({"id"}), endStatus = 0;
        if (StartsWith(line, "PVLX_ScanScale(")) phases.push_back({"linear_scale"}), endStatus = 0;
        if (StartsWith(line, "PVLX_Scan(")) phases.push_back({"pattern"}), endStatus = 3;
        if (StartsWith(line, "PVLX_ScanSts(") && !phases.empty() && phases.back().noticeMs == kUnseen &&
            Field(line, "Status") == endStatus) {
            long long endT = Field(line, "end_t");
            if (endT >= 0) phases.back().noticeMs = t - endT;
        }
        if (StartsWith(line, "PVLX_Close(")) closeT = t;
    }
    return phases;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: run_overhead_bench <program folder>\n");
        return 2;
    }
    const std::string folderA = testfiles::FromUnixPathA(argv[1]);
    const std::wstring folder = testfiles::FromUnixPath(argv[1]);
    const char* pause = std::getenv("VRN_PHASE_PAUSE_MS");
    const long long pauseMs = pause ? std::atoll(pause) : 5000;
    const std::string trace = folderA + "\\run-trace.txt";
    const std::string scenario = folderA + "\\run-scenario.ini";
    ::DeleteFileA(trace.c_str());
    // A table left by an earlier run would bring up the overwrite question.
    ::DeleteFileA((folderA + "\\VRN-DEMO_12345678.VRN").c_str());
    testfiles::WriteAll(scenario, std::string("[General]\r\nTrace=run-trace.txt\r\nTraceTimes=1\r\n") +
                                      bench::kOffTickPhases);

    bench::SimulatedRun run =
        bench::RunOnce(folder, {L"PVLXSIM_SCENARIO=" + testfiles::FromUnixPath(argv[1]) + L"\\run-scenario.ini"});
    bool ok = run.ranThrough;
    if (!ok) std::printf("run.overhead failed: %s\n", run.failure.c_str());

    std::vector<Phase> phases = Analyse(testfiles::ReadAll(trace), pauseMs);
    if (phases.empty()) {
        std::printf("run.overhead failed: the trace holds no phase (TraceTimes not supported?)\n");
        ok = false;
    }
    auto print = [&ok](const char* phase, const char* what, long long ms) {
        if (ms == kUnseen) {
            std::printf("run.%s_%s failed: not in the trace\n", phase, what);
            ok = false;
        } else {
            std::printf("run.%s_%s ms=%lld\n", phase, what, ms);
        }
    };
    for (const Phase& ph : phases) {
        print(ph.name, "end_noticed", ph.noticeMs);
        if (&ph != &phases.back()) print(ph.name, "pause_to_next_start", ph.restartMs);
    }
    return ok ? 0 : 1;
}
