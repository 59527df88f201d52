/*
 * Turns the library's load result and its reported status into the texts of the status row.
 * BusyStatusText decides for both MakeStatusLine and StatusSaidBy which statuses are busy, so the
 * shown and the spoken line agree. The indicator's position lives in the caller's counter.
 */
#include "creation/StatusLine.h"

#include "framework/Text.h"

namespace {

// Longest status line the page keeps.
const size_t kMaxStatusLength = 255;

}  // namespace

TextId LibraryMark(const ScannerLoad& load) {
    if (!load.ok) return STS_NO_LIBRARY_MARK;
    if (!load.simulator.empty()) return STS_SIMULATOR_MARK;
    return NO_TEXT;
}

const char* StatusIndicator(int counter) {
    // Entries 4 and 5 repeat 2 and 1, so the wrap from 5 to 0 also moves the mark one place.
    static const char* const kMarks[6] = {"[I   ] ", "[ I  ] ", "[  I ] ", "[   I] ", "[  I ] ", "[ I  ] "};
    return counter >= 0 && counter < 6 ? kMarks[counter] : "";
}

TextId BusyStatusText(int status) {
    switch (status) {
    case PVLX_STS_SCANNING: return STS_SCANNING_PATTERN;
    case PVLX_STS_CREATING: return STS_CREATING_CORRECTION;
    case PVLX_STS_LINEARSCALE: return STS_CREATING_LINEARSCALE;
    case PVLX_STS_RECOGNIZING: return STS_RECOGNIZING_ID;
    default: return NO_TEXT;
    }
}

std::wstring MakeStatusLine(int status, int progress, int* counter, const std::function<std::wstring(TextId)>& text) {
    std::wstring line;
    const TextId busy = BusyStatusText(status);
    // Stepped before use: -1 shows entry 0 first, 0 shows entry 1.
    if (busy != NO_TEXT) {
        *counter = (*counter + 1) % 6;
        line = fw::Widen(StatusIndicator(*counter)) + text(busy) + fw::Widen(fw::Format("%d %%", progress));
    } else if (status == PVLX_STS_IDLE || status == PVLX_STS_DATA_READY || status == PVLX_STS_ERROR) {
        line = text(STS_STANDBY);
    }
    // Cuts from the end, so the percentage goes first.
    if (line.size() > kMaxStatusLength) line.resize(kMaxStatusLength);
    return line;
}

StatusSaid StatusSaidBy(int status, int progress) {
    const TextId busy = BusyStatusText(status);
    if (busy != NO_TEXT) return StatusSaid{busy, progress};
    // Progress is dropped here, so stand-by results compare equal whatever `progress` was.
    if (status == PVLX_STS_IDLE || status == PVLX_STS_DATA_READY || status == PVLX_STS_ERROR)
        return StatusSaid{STS_STANDBY, -1};
    return StatusSaid{};
}
