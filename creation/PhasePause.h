// The pause between two phases: how long it is (the standard, or the tester's
// VRN_PHASE_PAUSE_MS) and how the page waits it out with its windows painted.
#pragma once
#include <string>

#include "framework/Win.h"

// Longest pause between phases that VRN_PHASE_PAUSE_MS may set.
const DWORD kMaxPhasePauseMs = 60000;
// Pause between phases for a VRN_PHASE_PAUSE_MS value (null or empty: not set): whole
// milliseconds 0 to kMaxPhasePauseMs are honoured, anything else keeps `standard`. `note`
// is the log line when the value changes the pause or is refused, else empty.
struct PhasePause {
    DWORD ms;
    std::string note;
};
PhasePause DecidePhasePause(const char* value, DWORD standard);
// Length of the pause between phases: `standard`, or the milliseconds named by the
// environment variable VRN_PHASE_PAUSE_MS (for testers; never shown to users). Writes the
// decision's note to the log.
DWORD PhasePauseMs(DWORD standard);

// Blocks the calling thread for `ms` milliseconds while keeping its windows painted:
// only paint messages are handled (and messages other programs send, as any wait for
// messages does); input, timer ticks and posted commands stay queued until after it.
// WM_CLOSE and WM_ENDSESSION posted to `window`'s top-level window or a window in it are
// handled at once, as sent ones would be. Ends early, with false, when `window` (if
// given) is destroyed meanwhile (a close may destroy it) or when the program is to end
// (WM_QUIT, left for the loop).
bool PaintOnlyPause(DWORD ms, HWND window = nullptr);
