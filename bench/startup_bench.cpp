// Start-up time to the settings page and peak memory of VRNCreator.exe, each beside the
// minimal dialog program, as ratios from one run. Reports; asserts nothing.
//   startup_bench <staged program folder> <minimal_dialog.exe> [repetitions]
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

struct Sample {
    double seconds = -1;
    SIZE_T peakBytes = 0;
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
            s.peakBytes = Peak(p.Pid());
            for (const auto& b : box.buttons) box.Press(b);
        }
    }
    if (!s.peakBytes) s.peakBytes = Peak(p.Pid());
    ::PostMessageW(top, WM_CLOSE, 0, 0);
    p.WaitExit(nullptr, 30000);
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: startup_bench <program folder> <minimal_dialog.exe> [repetitions]\n");
        return 2;
    }
    std::wstring folder = testfiles::FromUnixPath(argv[1]);
    std::wstring minimal = testfiles::FromUnixPath(argv[2]);
    int reps = argc > 3 ? std::max(1, atoi(argv[3])) : 7;
    const std::wstring args = L"/SN=12345678 /LANG=ENGLISH /M=0 /LV=0 /TYPE=VRN-DEMO /PRT=0";

    // One warm-up of each, so both are measured with a warm file cache and server.
    Measure(minimal, L"", L"", false);
    Measure(folder + L"\\VRNCreator.exe", args, folder, false);

    std::vector<double> tMin, tVrn;
    SIZE_T memMin = 0;
    for (int i = 0; i < reps; ++i) {
        Sample a = Measure(minimal, L"", L"", false);
        Sample b = Measure(folder + L"\\VRNCreator.exe", args, folder, false);
        if (a.seconds >= 0) tMin.push_back(a.seconds);
        if (b.seconds >= 0) tVrn.push_back(b.seconds);
        memMin = std::max(memMin, a.peakBytes);
    }
    Sample run = Measure(folder + L"\\VRNCreator.exe", args, folder, true);

    double mMin = Median(tMin), mVrn = Median(tVrn);
    std::printf("startup.settings_page seconds=%.3f minimal_dialog=%.3f ratio=%.2f (median of %d)\n", mVrn, mMin,
                mMin > 0 ? mVrn / mMin : 0.0, reps);
    std::printf("memory.full_run peak_kib=%zu minimal_dialog_kib=%zu ratio=%.2f\n", run.peakBytes / 1024,
                memMin / 1024, memMin ? static_cast<double>(run.peakBytes) / static_cast<double>(memMin) : 0.0);
    return 0;
}
