// Whether PVLX.dll runs in the program's own process or in a library host of its own
// (VRNHost64.exe, VRNHost32.exe beside the program), decided from the section
// [LIBRARY_HOST] of VRNCreator.ini and from the library's file alone: nothing is loaded or
// started here, so the installation check can ask the same questions.
#pragma once
#include <string>
#include <vector>

#include "creation/LibraryFile.h"
#include "creation/ScannerLib.h"

// Key MODE of [LIBRARY_HOST].
enum class HostMode {
    Auto,    // the host only for a library of the other bitness (also without the key)
    Always,  // every library in its host
    Never,   // never: a library of the other bitness cannot be used
};

extern const char kLibraryHostSection[];  // "LIBRARY_HOST"
extern const char kHostModeKey[];         // "MODE"
extern const char kHostTimeoutKey[];      // "TIMEOUT"

// Seconds one hosted call may take before the library counts as not answering.
const int kDefaultHostTimeout = 60;
const int kMinHostTimeout = 5;
const int kMaxHostTimeout = 600;

struct HostSettings {
    HostMode mode = HostMode::Auto;
    int timeoutSeconds = kDefaultHostTimeout;
    // A value that was not taken, in plain words for the log (the default is used instead).
    std::vector<std::string> refused;
};
// The settings from the values of MODE and TIMEOUT as the configuration file gives them
// (empty: the key is missing). MODE is AUTO, ALWAYS or NEVER in any case; TIMEOUT whole
// seconds kMinHostTimeout to kMaxHostTimeout.
HostSettings ReadHostSettings(const std::string& mode, const std::string& timeout);
const char* HostModeName(HostMode mode);

// File name of the host for libraries of `bits` (32 or 64): "VRNHost32.exe", "VRNHost64.exe";
// null for any other.
const char* HostProgramName(int bits);

// Where the library runs: in this process, or in the host of `hostBits`.
struct LibraryPlace {
    bool hosted = false;
    int hostBits = 0;
};
// The decision for a library whose file says `library`, in a program of `programBits`:
// NEVER keeps it in the process; ALWAYS hosts it (in the host of its own bitness, or of
// the program's when its file does not tell); AUTO hosts only a library of the other
// bitness.
LibraryPlace DecideLibraryPlace(HostMode mode, const PeImage& library, int programBits);

// The decision for the PVLX.dll in `folder`, from its file alone, and the host that would
// serve it there, for a program of `programBits` (this one's, unless the installation
// check judges a program of the other kind).
struct HostPlan {
    LibraryPlace place;
    PeImage library;          // what the library's header says
    DWORD fileError = 0;      // the system's error of reading it (library.kind Unread)
    std::string hostPath;     // the host's full path in `folder` (place.hosted)
    bool hostPresent = false; // that file exists
};
HostPlan PlanLibraryHost(const std::string& folder, HostMode mode, int programBits = ProgramBits());

// Why a host that the plan needs cannot be had because its file is missing, in plain
// words for the log line of the failed load.
std::string MissingHostText(const HostPlan& plan, HostMode mode);
// What the load of the PVLX.dll in `folder` gives when the host its plan needs is missing:
// a failed load with the host and MissingHostText.
ScannerLoad MissingHostLoad(const std::string& folder, const HostPlan& plan, HostMode mode);
