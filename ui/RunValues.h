// The values of one run that the pages read and change, and the names of their numbers.
// The application object carries them as its own members (it derives from RunValues);
// each page gets a reference when it is made.
#pragma once
#include <string>
#include <vector>

#include "framework/Win.h"
#include "ui/TextId.h"

// Operating mode (m_nMode).
enum RunMode : int {
    MODE_NOT_SUPPORTED = -1,  // the machine type is not in the supported list; never survives start-up
    MODE_NORMAL = 0,
    // Mode 2: log and temporary folders on drive D:, the custom title bar over a caption
    // that cannot be moved or minimised, no print mode rows on the pages.
    MODE_2 = 2,
};

// Level from option LV (m_nLevel): any number; these are the ones that change something.
enum RunLevel : int {
    LEVEL_NORMAL = 0,           // no title mark; the engineer chooses the destination
    LEVEL_SP = 2,               // title mark "[SP]"
    LEVEL_SP_FIXED_FOLDER = 3,  // title mark "[SP]"; the creation page writes to the fixed temporary folder
    LEVEL_SP_MARKED = 4,        // title mark "[SP] ***"
};

// Page numbers of the main frame, as its log line names them (DlgId=). A third page is one more name here.
enum DlgId : int { DLG_SETTINGS = 0, DLG_CREATION = 1 };

// Print mode index (m_nPrtKey): an index into m_arrPrtKeyName, or none.
enum PrtKey : int { PRT_KEY_NONE = -1, PRT_KEY_T1 = 0, PRT_KEY_T2 = 1, PRT_KEY_T3 = 2, PRT_KEY_COUNT = 3 };

struct RunValues {
    int m_nSerialNo = 0;
    char m_szLang[32] = {};         // "ENGLISH" or "JAPANESE"
    char m_szMachineType[64] = {};  // at most 63 characters kept
    RunMode m_nMode = MODE_NORMAL;
    RunLevel m_nLevel = LEVEL_NORMAL;
    PrtKey m_nPrtKey = PRT_KEY_NONE;
    BOOL m_bInteractive = FALSE;  // start-up went through the machine type entry dialog
    BOOL m_bCreated = FALSE;      // a table was written: the exit code
    std::vector<std::string> m_arrPrtKeyName{"T1", "T2", "T3"};
};

// "T1", "T2" or "T3" for m_nPrtKey; any other index raises the invalid-argument exception.
std::string PrtKeyName(const RunValues& values);
// Copies at most 31 characters into m_szLang.
void SetRunLang(RunValues& values, const char* lang);

// Message kind that refuses a selection: MSG_UNSUPPORTED_SETTINGS in MODE_2 (no print mode
// there), else MSG_UNSUPPORTED_SETTINGS_PRT.
TextId SelectionKind(int mode);

// Drive of the data root (logs, temporary tables): D: in MODE_2, C: otherwise.
inline char DataDrive(int mode) { return mode == MODE_2 ? 'D' : 'C'; }
