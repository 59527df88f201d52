// The scanner simulator: the nine operations of PVLX.dll, behaving like a scanner whose
// work goes on after each start operation has returned. Nothing runs in the background:
// every PVLX_ScanSts computes the state from the time elapsed since the start.
// A scenario file in profile format scripts the codes, the status steps, the chart ID and
// the table; see docs/simulator.md.
#include <windows.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "creation/PvlxRecords.h"
#include "framework/Raii.h"
#include "simulator/SimFaults.h"

namespace {

const char kIdentity[] = "PVLXSim 1.0";

// Returned by a start, PVLX_GetID or PVLX_Get while the library is not open, and by
// PVLX_Get for a record without a buffer.
const int kNotOpenCode = 1;

// Operations with a scripted result.
enum Op { OP_OPEN, OP_PARAMSET, OP_SCANID, OP_SCANSCALE, OP_SCAN, OP_SCANSTS, OP_GETID, OP_GET, OP_CLOSE, OP_COUNT };
const char* const kOpKeys[OP_COUNT] = {"Open", "ParamSet", "ScanID", "ScanScale", "Scan",
                                       "ScanSts", "GetID", "Get", "Close"};

// One status step: held for `ms` (scaled); progress moves linearly from `from` to `to`.
struct Step {
    int status;
    int from;
    int to;
    double ms;
    int errKind;
};

// Result script of one operation: a code for every call, and codes for single calls.
struct Results {
    int code = 0;
    std::map<long, int> byCall;
    long calls = 0;
    int Next() {
        ++calls;
        auto it = byCall.find(calls);
        return it == byCall.end() ? code : it->second;
    }
};

// Phases of the start operations.
enum Phase { PHASE_NONE = -1, PHASE_ID = 0, PHASE_SCALE = 1, PHASE_SCAN = 2 };
const char* const kPhaseSections[3] = {"ScanID", "ScanScale", "Scan"};
const char* const kBuiltInSteps[3] = {
    "6:0-100:3000,0:100:0",                  // recognizing the ID, then done
    "4:0-100:3000,0:100:0",                  // creating linear-scale data, then done
    "1:0-100:3000,2:0-100:2000,3:100:0",     // scanning, creating, table ready
};

struct Simulator {
    CRITICAL_SECTION lock;
    HMODULE module = nullptr;
    bool loaded = false;
    std::string scenario;  // path, or empty for the built-in run
    std::string chartId = "123456781";
    bool wholeId = false;  // PVLX_GetID writes all of ChartID, however long
    int dataSize = 16384;
    std::string table;     // bytes of TableFile, when one is given
    bool haveTable = false;
    std::string trace;
    bool traceTimes = false;  // every trace line ends with the tick count " t=<ms>"
    double timeScale = 1.0;
    Results results[OP_COUNT];
    std::vector<Step> steps[3];
    std::vector<SimFault> faults;  // [Faults]

    bool open = false;
    int phase = PHASE_NONE;
    DWORD startTick = 0;
};

// NOLINTNEXTLINE(cert-err58-cpp): the DLL's state from load to unload; only the default chart ID's string may allocate, and it fits in the string itself.
Simulator g_sim;

struct Lock {
    Lock() { ::EnterCriticalSection(&g_sim.lock); }
    ~Lock() { ::LeaveCriticalSection(&g_sim.lock); }
};

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return std::string();
    size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t pos = s.find(sep, start);
        parts.push_back(Trim(s.substr(start, pos == std::string::npos ? std::string::npos : pos - start)));
        if (pos == std::string::npos) return parts;
        start = pos + 1;
    }
}

bool ParseInt(const std::string& s, long* value) {
    if (s.empty()) return false;
    char* end = nullptr;
    *value = std::strtol(s.c_str(), &end, 10);
    return end && *end == '\0';
}

bool ParseDouble(const std::string& s, double* value) {
    if (s.empty()) return false;
    char* end = nullptr;
    *value = std::strtod(s.c_str(), &end);
    return end && *end == '\0';
}

// "code" for every call, "code@N" for the N-th call only; items separated by commas.
void ParseResults(const std::string& text, Results* r) {
    for (const std::string& item : Split(text, ',')) {
        size_t at = item.find('@');
        long code = 0, n = 0;
        if (at == std::string::npos) {
            if (ParseInt(item, &code)) r->code = static_cast<int>(code);
        } else if (ParseInt(Trim(item.substr(0, at)), &code) && ParseInt(Trim(item.substr(at + 1)), &n) && n > 0) {
            r->byCall[n] = static_cast<int>(code);
        }
    }
}

// "Status:Progress:Milliseconds[:ErrKind]" separated by commas; Progress may be "a-b".
std::vector<Step> ParseSteps(const std::string& text) {
    std::vector<Step> steps;
    for (const std::string& item : Split(text, ',')) {
        std::vector<std::string> f = Split(item, ':');
        if (f.size() < 3 || f.size() > 4) continue;
        Step step{};
        long v = 0;
        if (!ParseInt(f[0], &v)) continue;
        step.status = static_cast<int>(v);
        size_t dash = f[1].find('-', 1);
        if (dash == std::string::npos) {
            if (!ParseInt(f[1], &v)) continue;
            step.from = step.to = static_cast<int>(v);
        } else {
            long a = 0, b = 0;
            if (!ParseInt(Trim(f[1].substr(0, dash)), &a) || !ParseInt(Trim(f[1].substr(dash + 1)), &b)) continue;
            step.from = static_cast<int>(a);
            step.to = static_cast<int>(b);
        }
        if (!ParseDouble(f[2], &step.ms) || step.ms < 0) continue;
        if (f.size() == 4) {
            if (!ParseInt(f[3], &v)) continue;
            step.errKind = static_cast<int>(v);
        }
        steps.push_back(step);
    }
    return steps;
}

std::string ModuleFolder() {
    char path[MAX_PATH] = {};
    DWORD n = ::GetModuleFileNameA(g_sim.module, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return ".";
    char* slash = std::strrchr(path, '\\');
    if (slash) *slash = '\0';
    return path;
}

// Relative paths of the scenario are taken from the scenario's own folder.
std::string Resolve(const std::string& path, const std::string& base) {
    if (path.empty()) return path;
    if (path[0] == '\\' || path[0] == '/' || (path.size() > 1 && path[1] == ':')) return path;
    return base + "\\" + path;
}

std::string Env(const char* name) {
    char value[MAX_PATH] = {};
    DWORD n = ::GetEnvironmentVariableA(name, value, sizeof value);
    return n > 0 && n < sizeof value ? std::string(value) : std::string();
}

std::string ReadFileBytes(const std::string& path, bool* ok) {
    *ok = false;
    const fw::Handle h(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!h) return std::string();
    std::string bytes;
    char buf[65536];
    DWORD got = 0;
    while (::ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) bytes.append(buf, got);
    *ok = true;
    return bytes;
}

void LoadScenario() {
    if (g_sim.loaded) return;
    g_sim.loaded = true;

    std::string path = Env("PVLXSIM_SCENARIO");
    if (path.empty()) {
        std::string beside = ModuleFolder() + "\\PVLXSim.ini";
        if (::GetFileAttributesA(beside.c_str()) != INVALID_FILE_ATTRIBUTES) path = beside;
    }
    for (int p = 0; p < 3; ++p) g_sim.steps[p] = ParseSteps(kBuiltInSteps[p]);

    if (!path.empty()) {
        char full[MAX_PATH] = {};
        if (::GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr)) path = full;
        g_sim.scenario = path;
        std::string base = path;
        size_t slash = base.find_last_of("\\/");
        base = slash == std::string::npos ? "." : base.substr(0, slash);

        const char* absent = "\x01";
        auto get = [&](const char* section, const char* key) {
            char value[4096] = {};
            ::GetPrivateProfileStringA(section, key, absent, value, sizeof value, path.c_str());
            return std::string(value);
        };
        std::string v = get("General", "ChartID");
        if (v != absent) g_sim.chartId = v;
        // An ID that a profile line cannot hold (a line break in it), from a file.
        v = get("General", "ChartIDFile");
        if (v != absent && !Trim(v).empty()) {
            bool ok = false;
            std::string bytes = ReadFileBytes(Resolve(Trim(v), base), &ok);
            if (ok) g_sim.chartId = bytes;
        }
        v = get("General", "WholeID");
        if (v != absent) g_sim.wholeId = Trim(v) == "1";
        v = get("General", "TableFile");
        if (v != absent && !Trim(v).empty()) {
            bool ok = false;
            g_sim.table = ReadFileBytes(Resolve(Trim(v), base), &ok);
            g_sim.haveTable = ok;
            if (ok) g_sim.dataSize = static_cast<int>(g_sim.table.size());
        }
        long n = 0;
        v = get("General", "DataSize");
        if (v != absent && ParseInt(Trim(v), &n)) g_sim.dataSize = static_cast<int>(n);
        v = get("General", "Trace");
        if (v != absent) g_sim.trace = Resolve(Trim(v), base);
        v = get("General", "TraceTimes");
        if (v != absent) g_sim.traceTimes = Trim(v) == "1";
        double d = 0;
        v = get("General", "TimeScale");
        if (v != absent && ParseDouble(Trim(v), &d) && d >= 0) g_sim.timeScale = d;
        for (int op = 0; op < OP_COUNT; ++op) {
            v = get("Results", kOpKeys[op]);
            if (v != absent) ParseResults(v, &g_sim.results[op]);
        }
        const struct {
            const char* key;
            FaultKind kind;
        } kFaultKeys[] = {{"Block", FaultKind::Block}, {"Crash", FaultKind::Crash}, {"Exit", FaultKind::Exit}};
        for (const auto& key : kFaultKeys) {
            v = get("Faults", key.key);
            if (v == absent) continue;
            std::vector<SimFault> more = ParseFaults(key.kind, v, kOpKeys, OP_COUNT);
            g_sim.faults.insert(g_sim.faults.end(), more.begin(), more.end());
        }
        for (int p = 0; p < 3; ++p) {
            v = get(kPhaseSections[p], "Steps");
            if (v == absent) continue;
            std::vector<Step> steps = ParseSteps(v);
            if (!steps.empty()) g_sim.steps[p] = steps;
        }
    }
    double d = 0;
    std::string scale = Env("PVLXSIM_TIMESCALE");
    if (!scale.empty() && ParseDouble(scale, &d) && d >= 0) g_sim.timeScale = d;
}

// NOLINTNEXTLINE(cert-dcl50-cpp): printf-style on purpose, its callers' formats checked by the format attribute.
__attribute__((format(printf, 1, 2))) void Trace(const char* format, ...) {
    if (g_sim.trace.empty()) return;
    char line[512];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(line, sizeof line - 2, format, args);
    va_end(args);
    if (n < 0) return;
    if (n > static_cast<int>(sizeof line) - 3) n = static_cast<int>(sizeof line) - 3;
    if (g_sim.traceTimes) {
        int m = std::snprintf(line + n, sizeof line - 2 - n, " t=%lu", static_cast<unsigned long>(::GetTickCount()));
        if (m > 0) n = n + m < static_cast<int>(sizeof line) - 3 ? n + m : static_cast<int>(sizeof line) - 3;
    }
    line[n++] = '\r';
    line[n++] = '\n';
    const fw::Handle h(::CreateFileA(g_sim.trace.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h) return;
    DWORD written = 0;
    ::WriteFile(h, line, static_cast<DWORD>(n), &written, nullptr);
}

// The scripted fault of this call of `op` (its number counted by its Results), traced first:
// a block, then the call goes on; a crash or an end of the process, which never returns.
void ApplyFault(Op op) {
    const SimFault* f = FaultFor(g_sim.faults, op, g_sim.results[op].calls);
    if (!f) return;
    const std::string name = std::string("PVLX_") + kOpKeys[op] + "()";
    switch (f->kind) {
    case FaultKind::Block:
        Trace("%s blocks for %lu ms", name.c_str(), f->value);
        ::Sleep(f->value);
        return;
    case FaultKind::Crash: {
        Trace("%s crashes ( access violation )", name.c_str());
        volatile int* volatile nowhere = nullptr;
        // The scripted crash: an access violation on purpose.
        // cppcheck-suppress nullPointer
        *nowhere = 0;  // NOLINT(clang-analyzer-core.NullDereference): the scripted crash, on purpose
        return;
    }
    case FaultKind::Exit:
        Trace("%s ends the process ( ExitCode=%lu )", name.c_str(), f->value);
        ::ExitProcess(static_cast<UINT>(f->value));
    }
}

// The state of the running phase at this moment.
ScanStatus CurrentStatus() {
    ScanStatus s{};
    if (!g_sim.open || g_sim.phase == PHASE_NONE) return s;
    const std::vector<Step>& steps = g_sim.steps[g_sim.phase];
    double t = static_cast<double>(::GetTickCount() - g_sim.startTick);
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        double length = step.ms * g_sim.timeScale;
        bool last = i + 1 == steps.size();
        if (t < length || last) {
            s.Status = step.status;
            double part = length > 0 && t < length ? t / length : 1.0;
            s.Progress = step.from + static_cast<int>((step.to - step.from) * part);
            s.ErrKind = step.errKind;
            if (s.Status == PVLX_STS_DATA_READY) s.DataSize = g_sim.dataSize;
            return s;
        }
        t -= length;
    }
    return s;
}

// The tick count at which the running phase's script reaches its last step (the status it
// then keeps): what a benchmark compares the program's status polls with.
unsigned long LastStepTick() {
    const std::vector<Step>& steps = g_sim.steps[g_sim.phase];
    double t = 0;
    for (size_t i = 0; i + 1 < steps.size(); ++i) t += steps[i].ms * g_sim.timeScale;
    return static_cast<unsigned long>(g_sim.startTick + static_cast<DWORD>(t));
}

// Table bytes: TableFile's, else a sequence generated from the size alone.
void FillTable(char* dest, int32_t size) {
    if (g_sim.haveTable) {
        size_t n = static_cast<size_t>(size) < g_sim.table.size() ? static_cast<size_t>(size) : g_sim.table.size();
        std::memcpy(dest, g_sim.table.data(), n);  // NOLINT(bugprone-not-null-terminated-result): table bytes, not a string
        return;
    }
    uint32_t x = static_cast<uint32_t>(g_sim.dataSize);
    int32_t n = size < g_sim.dataSize ? size : g_sim.dataSize;
    for (int32_t i = 0; i < n; ++i) {
        x = x * 1664525u + 1013904223u;
        dest[i] = static_cast<char>(x >> 24);
    }
}

int StartPhase(Op op, int phase) {
    int code = g_sim.results[op].Next();
    ApplyFault(op);
    if (code == 0 && !g_sim.open) code = kNotOpenCode;
    if (code == 0) {
        g_sim.phase = phase;
        g_sim.startTick = ::GetTickCount();
    }
    return code;
}

}  // namespace

extern "C" {

int WINAPI PVLX_Open(PvlxOpenParam* param) {
    Lock lock;
    LoadScenario();
    int code = g_sim.results[OP_OPEN].Next();
    ApplyFault(OP_OPEN);
    if (code == 0) {
        g_sim.open = true;
        g_sim.phase = PHASE_NONE;
    }
    Trace("PVLX_Open(%d,%d) = %d", param ? param->nParam1 : 0, param ? param->nParam2 : 0, code);
    return code;
}

int WINAPI PVLX_ParamSet(PvlxScanParam* param) {
    Lock lock;
    LoadScenario();
    int code = g_sim.results[OP_PARAMSET].Next();
    ApplyFault(OP_PARAMSET);
    if (code == 0 && !g_sim.open) code = kNotOpenCode;
    Trace("PVLX_ParamSet(%d,%d) = %d", param ? param->nParam1 : 0, param ? param->nParam2 : 0, code);
    return code;
}

int WINAPI PVLX_ScanID(PvlxScanIdParam* param) {
    Lock lock;
    LoadScenario();
    int code = StartPhase(OP_SCANID, PHASE_ID);
    Trace("PVLX_ScanID(%d,%d) = %d", param ? param->nParam1 : 0, param ? param->nParam2 : 0, code);
    return code;
}

int WINAPI PVLX_ScanScale() {
    Lock lock;
    LoadScenario();
    int code = StartPhase(OP_SCANSCALE, PHASE_SCALE);
    Trace("PVLX_ScanScale() = %d", code);
    return code;
}

int WINAPI PVLX_Scan(int32_t param) {
    Lock lock;
    LoadScenario();
    int code = StartPhase(OP_SCAN, PHASE_SCAN);
    Trace("PVLX_Scan(%d) = %d", param, code);
    return code;
}

int WINAPI PVLX_ScanSts(ScanStatus* status) {
    Lock lock;
    LoadScenario();
    int code = g_sim.results[OP_SCANSTS].Next();
    ApplyFault(OP_SCANSTS);
    ScanStatus s{};
    if (code == 0) {
        s = CurrentStatus();
        if (status) *status = s;
    }
    std::string lastStep;
    if (g_sim.traceTimes && g_sim.open && g_sim.phase != PHASE_NONE)
        lastStep = " end_t=" + std::to_string(LastStepTick());
    Trace("PVLX_ScanSts() = %d Status=%d Progress=%d DataSize=%d ErrKind=%d%s", code, s.Status, s.Progress, s.DataSize,
          s.ErrKind, lastStep.c_str());
    return code;
}

int WINAPI PVLX_GetID(char* id) {
    Lock lock;
    LoadScenario();
    int code = g_sim.results[OP_GETID].Next();
    ApplyFault(OP_GETID);
    if (code == 0 && (!g_sim.open || !id)) code = kNotOpenCode;
    if (code == 0) {
        // An ID of 24 characters or more fills the buffer without a terminating zero;
        // with WholeID the whole ID and its zero are written, past the 24 bytes.
        size_t n = g_sim.wholeId || g_sim.chartId.size() < static_cast<size_t>(kChartIdSize)
                       ? g_sim.chartId.size() + 1
                       : static_cast<size_t>(kChartIdSize);
        std::memcpy(id, g_sim.chartId.c_str(), n);
    }
    Trace("PVLX_GetID() = %d ID=%s", code, code == 0 ? g_sim.chartId.substr(0, kChartIdSize).c_str() : "");
    return code;
}

int WINAPI PVLX_Get(TableData* data) {
    Lock lock;
    LoadScenario();
    int code = g_sim.results[OP_GET].Next();
    ApplyFault(OP_GET);
    if (code == 0 && (!g_sim.open || !data || !data->DataPtr || data->DataSize <= 0)) code = kNotOpenCode;
    if (code == 0) FillTable(static_cast<char*>(data->DataPtr), data->DataSize);
    Trace("PVLX_Get(%d) = %d", data ? data->DataSize : 0, code);
    return code;
}

int WINAPI PVLX_Close() {
    Lock lock;
    LoadScenario();
    int code = g_sim.results[OP_CLOSE].Next();
    ApplyFault(OP_CLOSE);
    g_sim.open = false;
    g_sim.phase = PHASE_NONE;
    Trace("PVLX_Close() = %d", code);
    return code;
}

// Not part of PVLX.dll: tells the program (and its log) that the simulator stands in.
const char* WINAPI PVLXSim_Identify() {
    static char text[MAX_PATH + 64];
    Lock lock;
    LoadScenario();
    // A longer scenario path is cut: the text only names it.
    (void)std::snprintf(text, sizeof text, "%s ( Scenario=%s )", kIdentity,
                  g_sim.scenario.empty() ? "built-in" : g_sim.scenario.c_str());
    return text;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_sim.module = instance;
        ::InitializeCriticalSection(&g_sim.lock);
        ::DisableThreadLibraryCalls(instance);
    } else if (reason == DLL_PROCESS_DETACH) {
        ::DeleteCriticalSection(&g_sim.lock);
    }
    return TRUE;
}

}  // extern "C"
