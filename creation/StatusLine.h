// What the page's status row shows: the mark after the "Status" label for the library
// found at set-up, and the status line with its moving indicator during a run.
#pragma once
#include <functional>
#include <string>

#include "creation/ScannerLib.h"
#include "ui/TextId.h"

// Mark after "Status" on the page for the library found when the page is set up:
// STS_NO_LIBRARY_MARK for one that cannot be used (missing, not loadable, an operation
// lacking), STS_SIMULATOR_MARK for the simulator, NO_TEXT (no mark) for any other.
TextId LibraryMark(const ScannerLoad& load);

// The moving mark of the status line for a counter value 0 to 5: it goes to the right and
// back, and each ends with a blank.
const char* StatusIndicator(int counter);
// Catalogue text of a busy status (PVLX_STS_SCANNING, _CREATING, _LINEARSCALE, _RECOGNIZING),
// NO_TEXT for every other status.
TextId BusyStatusText(int status);
// The status line: for a busy status the counter moves on ((counter + 1) % 6) and the line
// is the indicator, the status text and "<progress> %"; PVLX_STS_IDLE, _DATA_READY and
// _ERROR show "Stand-by" and leave the counter; any other status gives an empty line. At
// most 255 characters.
std::wstring MakeStatusLine(int status, int progress, int* counter, const std::function<std::wstring(TextId)>& text);

// What the status line says to a screen reader: its text and, for a busy status, the
// progress; the moving indicator, new at every tick, is left out.
struct StatusSaid {
    TextId text = NO_TEXT;
    int progress = -1;  // -1: the line shows none
    bool operator==(const StatusSaid& o) const { return text == o.text && progress == o.progress; }
    bool operator!=(const StatusSaid& o) const { return !(*this == o); }
};
// What the line of MakeStatusLine for `status` and `progress` says: a busy status its text
// and progress, PVLX_STS_IDLE, _DATA_READY and _ERROR "Stand-by", any other nothing.
StatusSaid StatusSaidBy(int status, int progress);
