#include "creation/LibraryHost.h"

#include <cstdlib>

#include "creation/ScannerLib.h"
#include "framework/Text.h"
#include "ui/InputRules.h"

const char kLibraryHostSection[] = "LIBRARY_HOST";
const char kHostModeKey[] = "MODE";
const char kHostTimeoutKey[] = "TIMEOUT";

namespace {

bool SameWord(const std::string& a, const char* b) { return ::lstrcmpiA(a.c_str(), b) == 0; }

std::string Join(const std::string& folder, const char* name) {
    if (folder.empty() || folder.back() == '\\') return folder + name;
    return folder + "\\" + name;
}

}  // namespace

HostSettings ReadHostSettings(const std::string& mode, const std::string& timeout) {
    HostSettings settings;
    if (SameWord(mode, "ALWAYS"))
        settings.mode = HostMode::Always;
    else if (SameWord(mode, "NEVER"))
        settings.mode = HostMode::Never;
    else if (!mode.empty() && !SameWord(mode, "AUTO"))
        settings.refused.push_back(fw::Format("[%s] %s=%s is not AUTO, ALWAYS or NEVER, AUTO is used",
                                              kLibraryHostSection, kHostModeKey, LogSafeText(mode).c_str()));
    if (timeout.empty()) return settings;
    // Whole seconds of at most three digits: a sign, blanks, a fraction or a unit is refused.
    bool digits = timeout.size() <= 3;
    for (char c : timeout) digits = digits && c >= '0' && c <= '9';
    const long seconds = digits ? std::strtol(timeout.c_str(), nullptr, 10) : 0;
    if (digits && seconds >= kMinHostTimeout && seconds <= kMaxHostTimeout)
        settings.timeoutSeconds = static_cast<int>(seconds);
    else
        settings.refused.push_back(fw::Format("[%s] %s=%s is not %d to %d seconds, %d is used", kLibraryHostSection,
                                              kHostTimeoutKey, LogSafeText(timeout).c_str(), kMinHostTimeout,
                                              kMaxHostTimeout, kDefaultHostTimeout));
    return settings;
}

const char* HostModeName(HostMode mode) {
    switch (mode) {
    case HostMode::Auto: return "AUTO";
    case HostMode::Always: return "ALWAYS";
    case HostMode::Never: return "NEVER";
    }
    return "AUTO";
}

const char* HostProgramName(int bits) {
    if (bits == 64) return "VRNHost64.exe";
    if (bits == 32) return "VRNHost32.exe";
    return nullptr;
}

LibraryPlace DecideLibraryPlace(HostMode mode, const PeImage& library, int programBits) {
    const bool knownBits = library.kind == PeKind::Pe && (library.bits == 32 || library.bits == 64);
    switch (mode) {
    case HostMode::Never: return {};
    case HostMode::Always: return {true, knownBits ? library.bits : programBits};
    case HostMode::Auto:
        if (knownBits && library.bits != programBits) return {true, library.bits};
        return {};
    }
    return {};
}

HostPlan PlanLibraryHost(const std::string& folder, HostMode mode, int programBits) {
    HostPlan plan;
    plan.library = ReadPeImage(Join(folder, kScannerLibName), &plan.fileError);
    plan.place = DecideLibraryPlace(mode, plan.library, programBits);
    if (plan.place.hosted) {
        plan.hostPath = Join(folder, HostProgramName(plan.place.hostBits));
        const DWORD attributes = ::GetFileAttributesA(plan.hostPath.c_str());
        plan.hostPresent = attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    }
    return plan;
}

std::string MissingHostText(const HostPlan& plan, HostMode mode) {
    const char* host = HostProgramName(plan.place.hostBits);
    if (mode == HostMode::Always)
        return fw::Format("[%s] %s=ALWAYS runs %s in the library host %s, which is missing", kLibraryHostSection,
                          kHostModeKey, kScannerLibName, host);
    return fw::Format("%s is a %d-bit library ( Machine=%s ) and runs only in its own process, but the library host %s "
                      "is missing",
                      kScannerLibName, plan.library.bits, MachineName(plan.library.machine).c_str(), host);
}

ScannerLoad MissingHostLoad(const std::string& folder, const HostPlan& plan, HostMode mode) {
    ScannerLoad load;
    load.path = Join(folder, kScannerLibName);
    load.image = plan.library;
    load.fileError = plan.fileError;
    load.lastError = ERROR_FILE_NOT_FOUND;
    load.host = plan.hostPath;
    load.hostProblem = MissingHostText(plan, mode);
    return load;
}
