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

// How a paint-only wait ended.
enum class WaitEnd {
    TimeUp,      // the time has passed
    Signalled,   // one of the handles (its index in `index`)
    WindowGone,  // `window` was destroyed meanwhile
    Quit,        // the program is to end (WM_QUIT, left for the loop)
};
struct WaitResult {
    WaitEnd end;
    DWORD index;  // the signalled handle's index
};

// Blocks the calling thread for up to `ms` milliseconds, or until one of the `count`
// `handles` is signalled, while keeping its windows painted: only paint messages are
// handled (and messages other programs send, as any wait for messages does); input, timer
// ticks and posted commands stay queued until after it. WM_CLOSE and WM_ENDSESSION posted
// to `window`'s top-level window or a window in it (to any window of the thread when
// `window` is null) are handled at once, as sent ones would be. Ends early when `window`
// (if given) is destroyed meanwhile (a close may destroy it) or when the program is to end.
// The one wait of the page that serves no input: the pause between phases and the wait
// for a hosted library's answer.
WaitResult PaintOnlyWait(DWORD ms, HWND window, const HANDLE* handles = nullptr, DWORD count = 0);
// The pause between phases: PaintOnlyWait without handles; false when it ended early.
bool PaintOnlyPause(DWORD ms, HWND window = nullptr);
