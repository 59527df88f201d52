// One whole simulated run of the real program, as the benchmarks drive it: started with the
// settings page's values on its command line, Next, Create, the success message answered,
// the frame closed.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "bench/Timing.h"
#include "driver/UiDriver.h"

namespace bench {

// The three phases of a full run for the simulator's scenario, each ending a quarter tick
// off the program's 500 ms polls, as a real scanner's would fall anywhere between two polls
// (whole seconds would line up with them, and a few milliseconds more could then move a
// phase's end to the next poll).
inline const char kOffTickPhases[] =
    "[ScanID]\r\nSteps=6:0-100:3125,0:100:0\r\n"
    "[ScanScale]\r\nSteps=4:0-100:3125,0:100:0\r\n"
    "[Scan]\r\nSteps=1:0-100:3000,2:0-100:2125,3:100:0\r\n";

struct SimulatedRun {
    bool ranThrough = false;  // the run ended with its table
    double seconds = -1;      // from the click on Next to the end message seen
    std::string failure;      // what went wrong, when it did
};

// Runs VRNCreator.exe of `folder` once with `env` added to its environment. `atEnd` is
// called with the program's process id while its end message is shown.
inline SimulatedRun RunOnce(const std::wstring& folder, const std::vector<std::wstring>& env,
                            const std::function<void(DWORD pid)>& atEnd = {}) {
    SimulatedRun run;
    ui::Program p = ui::Program::Start(folder + L"\\VRNCreator.exe",
                                       L"/SN=12345678 /LANG=ENGLISH /M=0 /LV=0 /TYPE=VRN-DEMO /PRT=0", folder, env);
    HWND frame = nullptr, next = nullptr, create = nullptr;
    ui::WaitUntil([&] {
        for (HWND top : ui::TopWindows(p.Pid()))
            if ((next = ui::FindDescendant(top, 1007)) && ui::Visible(next)) frame = top;
        return frame != nullptr;
    }, 30000);
    if (!frame) {
        run.failure = "no settings page";
        return run;
    }
    // The creation page's set-up loads the library (and starts its host, if it has one):
    // that belongs to the run.
    const double start = Now();
    ui::Click(next);
    ui::WaitUntil([&] {
        create = ui::FindDescendant(frame, 1003);
        return create && ui::Visible(create) && ui::Visible(::GetParent(create)) && ui::Enabled(create);
    });
    ui::Click(create);
    ui::Box box = ui::WaitBox(p.Pid(), 180000);
    run.seconds = Now() - start;
    run.ranThrough = box.text == L"Correction values were created successfully.";
    if (!run.ranThrough) run.failure = "the run did not end with its table";
    if (box.hwnd && atEnd) atEnd(p.Pid());
    for (const auto& b : box.buttons) box.Press(b);
    ::PostMessageW(frame, WM_CLOSE, 0, 0);
    p.WaitExit(nullptr, 30000);
    return run;
}

}  // namespace bench
