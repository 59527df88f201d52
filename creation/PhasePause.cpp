#include "creation/PhasePause.h"

#include <cstdlib>
#include <cstring>

#include "log/LogLine.h"
#include "ui/InputRules.h"
#include "ui/TestHooks.h"

namespace {

// Longest time the pause sleeps without looking for paint messages.
const DWORD kPaintCheckMs = 50;

// A close, an end of the session or a quit posted to `top` or a window in it (to any
// window of the thread when `top` is null; taskkill without /F, a script's close) is
// handled now, as if it had been sent: queued, it would reach the window only after the
// next phase had opened the library, or after a library call that does not answer. False
// for a quit, which is left for the message loop.
bool TakePostedClosing(HWND top) {
    static const UINT kClosing[] = {WM_CLOSE, WM_ENDSESSION, WM_QUIT};
    MSG msg;
    for (UINT m : kClosing) {
        for (int n = 0; n < 16 && ::PeekMessageW(&msg, top, m, m, PM_REMOVE); ++n) {
            if (msg.message == WM_QUIT) {
                ::PostQuitMessage(static_cast<int>(msg.wParam));
                return false;
            }
            ::DispatchMessageW(&msg);
            // Destroyed by the close: what is left in the queue is no longer its own.
            if (top && !::IsWindow(top)) return true;
        }
    }
    return true;
}

}  // namespace

PhasePause DecidePhasePause(const char* value, DWORD standard) {
    if (!value || !*value) return {standard, std::string()};
    const char* tag = "CVRNCreatorDlg::Pause";
    std::string shown = LogSafeText(value);
    // Whole milliseconds of at most six digits; a sign, blanks or anything else is refused.
    bool digits = std::strlen(value) <= 6;
    for (const char* c = value; digits && *c; ++c) digits = *c >= '0' && *c <= '9';
    unsigned long ms = digits ? std::strtoul(value, nullptr, 10) : 0;
    if (!digits || ms > kMaxPhasePauseMs)
        return {standard,
                TaggedLine(tag, "@@@ ERROR : %s=%s is not 0 to %lu ms, the pause stays %lu ms @@@",
                           TestHookName(TEST_HOOK_PHASE_PAUSE_MS), shown.c_str(),
                           static_cast<unsigned long>(kMaxPhasePauseMs), static_cast<unsigned long>(standard))};
    if (ms == standard) return {standard, std::string()};
    return {static_cast<DWORD>(ms),
            TaggedLine(tag, "Pause between phases is %lu ms ( %s=%s )", ms,
                       TestHookName(TEST_HOOK_PHASE_PAUSE_MS), shown.c_str())};
}

DWORD PhasePauseMs(DWORD standard) {
    std::string value = TestHookValue(TEST_HOOK_PHASE_PAUSE_MS);
    PhasePause pause = DecidePhasePause(value.c_str(), standard);
    if (!pause.note.empty()) LogWhole(pause.note);
    return pause.ms;
}

WaitResult PaintOnlyWait(DWORD ms, HWND window, const HANDLE* handles, DWORD count) {
    // Paint messages by their own filters: a filtered PeekMessage leaves every other
    // message queued and generates no timer message.
    static const UINT kPaintMessages[] = {WM_PAINT, WM_NCPAINT, WM_ERASEBKGND, WM_SYNCPAINT};
    const DWORD start = ::GetTickCount();
    for (;;) {
        MSG msg;
        for (UINT m : kPaintMessages) {
            // Bounded: a window that never validates itself must not keep the loop here.
            for (int n = 0; n < 16 && ::PeekMessageW(&msg, nullptr, m, m, PM_REMOVE); ++n) {
                // WM_QUIT passes every filter: it belongs to the message loop, and the
                // program is ending.
                if (msg.message == WM_QUIT) {
                    ::PostQuitMessage(static_cast<int>(msg.wParam));
                    return {WaitEnd::Quit, 0};
                }
                ::DispatchMessageW(&msg);
            }
        }
        if (!TakePostedClosing(window ? ::GetAncestor(window, GA_ROOT) : nullptr)) return {WaitEnd::Quit, 0};
        if (window && !::IsWindow(window)) return {WaitEnd::WindowGone, 0};
        DWORD elapsed = ::GetTickCount() - start;
        if (elapsed >= ms) return {WaitEnd::TimeUp, 0};
        DWORD wait = ms - elapsed < kPaintCheckMs ? ms - elapsed : kPaintCheckMs;
        DWORD woke = ::MsgWaitForMultipleObjects(count, handles, FALSE, wait, QS_PAINT | QS_SENDMESSAGE);
        if (woke < WAIT_OBJECT_0 + count) return {WaitEnd::Signalled, woke - WAIT_OBJECT_0};
    }
}

bool PaintOnlyPause(DWORD ms, HWND window) { return PaintOnlyWait(ms, window).end == WaitEnd::TimeUp; }
