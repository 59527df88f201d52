// Start-up time to the settings page and peak memory of VRNCreator.exe, each beside the
// minimal dialog program and beside the platform floor program (the same dialog with the
// program's system libraries and COM), as ratios from one run. Reports; asserts nothing.
// A figure that could not be measured (a page never shown, a run that did not end with
// its box) is printed as "<figure> failed", and the exit code is 1.
//   startup_bench <staged program folder> <minimal_dialog.exe> <platform_floor.exe> [repetitions]
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/Timing.h"
#include "driver/UiDriver.h"
#include "support/Files.h"

namespace {

using bench::Median;
using bench::Now;

// A visible window of `pid` holding a visible "Next" button (id 1007): the settings page
// or the minimal program's page.
HWND PageShown(DWORD pid) {
    for (HWND top : ui::TopWindows(pid)) {
        HWND next = ui::FindDescendant(top, 1007);
        if (next && ui::Visible(next) && ui::Visible(::GetParent(next))) return top;
    }
    return nullptr;
}

const DWORD kSettleMs = 300;

struct Sample {
    double seconds = -1;
    SIZE_T peakBytes = 0;
    bool ranThrough = false;  // the full run ended with its table
};

SIZE_T Peak(DWORD pid) {
    HANDLE h = ::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
    if (!h) return 0;
    PROCESS_MEMORY_COUNTERS pmc = {};
    pmc.cb = sizeof pmc;
    SIZE_T peak = ::GetProcessMemoryInfo(h, &pmc, sizeof pmc) ? pmc.PeakWorkingSetSize : 0;
    ::CloseHandle(h);
    return peak;
}

// Starts a program, waits for its page, optionally runs a whole creation, then closes it.
Sample Measure(const std::wstring& exe, const std::wstring& args, const std::wstring& folder, bool fullRun) {
    Sample s;
    double t0 = Now();
    ui::Program p = ui::Program::Start(exe, args, folder);
    HWND top = nullptr;
    if (!ui::WaitUntil([&] { return (top = PageShown(p.Pid())) != nullptr; }, 30000)) return s;
    s.seconds = Now() - t0;
    if (fullRun) {
        // Next on the settings page, Create on the creation page, OK on the success box.
        ui::Click(ui::FindDescendant(top, 1007));
        HWND create = nullptr;
        ui::WaitUntil([&] {
            create = ui::FindDescendant(top, 1003);
            return create && ui::Visible(create) && ui::Visible(::GetParent(create));
        });
        ui::Click(create);
        ui::Box box = ui::WaitBox(p.Pid(), 120000);
        if (box.hwnd) {
            s.ranThrough = box.text == L"Correction values were created successfully.";
            s.peakBytes = Peak(p.Pid());
            for (const auto& b : box.buttons) box.Press(b);
        }
    }
    if (!s.peakBytes) s.peakBytes = Peak(p.Pid());
    ::PostMessageW(top, WM_CLOSE, 0, 0);
    p.WaitExit(nullptr, 30000);
    // Wine finishes a process's end after it has gone (the server, the desktop): let that
    // settle, so that no start pays for the end before it.
    ::Sleep(kSettleMs);
    return s;
}

struct Spread {
    double median, min, max;
};
Spread SpreadOf(const std::vector<double>& v) {
    if (v.empty()) return {0, 0, 0};
    return {Median(v), *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end())};
}

bool PrintStartup(const char* name, const std::vector<double>& v) {
    if (v.empty()) {
        std::printf("startup.%s failed\n", name);
        return false;
    }
    Spread s = SpreadOf(v);
    std::printf("startup.%s seconds=%.3f min=%.3f max=%.3f (median of %zu)\n", name, s.median, s.min, s.max, v.size());
    return true;
}

double Ratio(double a, double b) { return b > 0 ? a / b : 0.0; }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: startup_bench <program folder> <minimal_dialog.exe> <platform_floor.exe> [repetitions]\n");
        return 2;
    }
    std::wstring folder = testfiles::FromUnixPath(argv[1]);
    std::wstring minimal = testfiles::FromUnixPath(argv[2]);
    std::wstring floor = testfiles::FromUnixPath(argv[3]);
    int reps = argc > 4 ? std::max(1, atoi(argv[4])) : 25;
    const std::wstring program = folder + L"\\VRNCreator.exe";
    const std::wstring args = L"/SN=12345678 /LANG=ENGLISH /M=0 /LV=0 /TYPE=VRN-DEMO /PRT=0";

    // One warm-up of each, so all are measured with a warm file cache and server; a
    // single repetition (a check that the benchmark still measures) starts each once.
    if (reps > 1) {
        Measure(minimal, L"", L"", false);
        Measure(floor, L"", L"", false);
        Measure(program, args, folder, false);
    }

    // Alternating starts, so a slow phase of the machine hits all three alike; the order
    // turns each round, so that none always follows the same one (a start right after
    // another program's end pays for part of that end under Wine).
    std::vector<double> tMin, tFloor, tVrn;
    SIZE_T memMin = 0, memFloor = 0;
    for (int i = 0; i < reps; ++i) {
        Sample a, f, b;
        for (int k = 0; k < 3; ++k) {
            switch ((i + k) % 3) {
            case 0: a = Measure(minimal, L"", L"", false); break;
            case 1: f = Measure(floor, L"", L"", false); break;
            default: b = Measure(program, args, folder, false); break;
            }
        }
        if (a.seconds >= 0) tMin.push_back(a.seconds);
        if (f.seconds >= 0) tFloor.push_back(f.seconds);
        if (b.seconds >= 0) tVrn.push_back(b.seconds);
        memMin = std::max(memMin, a.peakBytes);
        memFloor = std::max(memFloor, f.peakBytes);
    }
    Sample run = Measure(program, args, folder, true);

    bool ok = PrintStartup("minimal_dialog", tMin);
    ok = PrintStartup("platform_floor", tFloor) && ok;
    ok = PrintStartup("settings_page", tVrn) && ok;
    if (ok) {
        const double mMin = Median(tMin), mFloor = Median(tFloor), mVrn = Median(tVrn);
        std::printf("startup.beside_minimal ratio=%.2f\n", Ratio(mVrn, mMin));
        std::printf("startup.beside_floor ratio=%.2f\n", Ratio(mVrn, mFloor));
    }
    if (!run.ranThrough || !run.peakBytes || !memMin || !memFloor) {
        std::printf("memory.beside_minimal failed\nmemory.beside_floor failed\n");
        return 1;
    }
    const double peak = static_cast<double>(run.peakBytes);
    std::printf("memory.beside_minimal peak_kib=%zu minimal_dialog_kib=%zu ratio=%.2f\n", static_cast<size_t>(run.peakBytes / 1024),
                static_cast<size_t>(memMin / 1024), Ratio(peak, static_cast<double>(memMin)));
    std::printf("memory.beside_floor peak_kib=%zu platform_floor_kib=%zu ratio=%.2f\n", static_cast<size_t>(run.peakBytes / 1024),
                static_cast<size_t>(memFloor / 1024), Ratio(peak, static_cast<double>(memFloor)));
    return ok ? 0 : 1;
}
