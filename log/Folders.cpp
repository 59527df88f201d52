/*
 * Makes the data root, its dated log folder and its temporary folder, looks for reparse points on
 * paths below the root, and also supplies version texts and event-log reports. The path functions
 * only compose text, while MakeFolder does the disk work for all three folders. An empty string
 * stands for failure and passes from the root to the folders below it. An access rule that cannot
 * be set does not fail the folder; it is only recorded in the caller's notes, if given.
 */
#include "log/Folders.h"

#include <aclapi.h>
#include <sddl.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "framework/SystemDll.h"
#include "framework/TestHooks.h"
#include "framework/Text.h"

// OICI passes each entry on to the files and folders made inside.
const char kFolderAccessSddl[] = "D:(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1301bf;;;WD)";
const char kDataFileSddl[] = "D:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x1301bf;;;WD)";
const char kEventSourceName[] = "K519 EventLog";

std::string GetModuleFolder() {
    char path[MAX_PATH] = {};
    DWORD n = ::GetModuleFileNameA(nullptr, path, MAX_PATH - 1);
    if (n == 0) return std::string();
    std::string folder(path, n);
    size_t slash = folder.find_last_of("\\/");
    if (slash == std::string::npos) return std::string();
    // "C:\x.exe" keeps its backslash: "C:\".
    if (slash == 2 && folder[1] == ':') return folder.substr(0, 3);
    return folder.substr(0, slash);
}

BOOL SetEveryoneAccess(const char* folder) {
    // The tests stand in for a drive without access lists (FAT32, network) this way.
    if (!fw::TestHookValue(fw::TEST_HOOK_NO_ACCESS_RULES).empty()) {
        ::SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    // The rule is set only on a folder whose current access list can be read.
    DWORD needed = 0;
    ::GetFileSecurityA(folder, DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
    // The call above has no buffer and only yields the size. At least one byte is allocated so
    // that data() is a real pointer even when no size came back; the second call then decides.
    std::vector<BYTE> current(needed ? needed : 1);
    if (!::GetFileSecurityA(folder, DACL_SECURITY_INFORMATION, current.data(), needed, &needed)) return FALSE;

    PSECURITY_DESCRIPTOR sd = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorA(kFolderAccessSddl, SDDL_REVISION_1, &sd, nullptr))
        return FALSE;
    BOOL ok = ::SetFileSecurityA(folder, DACL_SECURITY_INFORMATION, sd);
    ::LocalFree(sd);
    return ok;
}

BOOL SetDataFileAccess(const char* path) {
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorA(kDataFileSddl, SDDL_REVISION_1, &sd, nullptr))
        return FALSE;
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    DWORD result = ERROR_INVALID_SECURITY_DESCR;
    // Only the bare list is handed over, so the "P" of the SDDL text must be repeated as the
    // PROTECTED flag; without it the folder's inheritable entries would be added to the file.
    if (::GetSecurityDescriptorDacl(sd, &present, &dacl, &defaulted) && present)
        result = ::SetNamedSecurityInfoA(const_cast<char*>(path), SE_FILE_OBJECT,
                                         DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                         nullptr, dacl, nullptr);
    ::LocalFree(sd);
    // SetNamedSecurityInfoA returns its error instead of setting the last error. It is stored
    // after LocalFree so that the cleanup cannot overwrite it.
    if (result != ERROR_SUCCESS) ::SetLastError(result);
    return result == ERROR_SUCCESS;
}

std::string MakeFolder(const std::string& path, FolderNotes* notes) {
    // Anything already at the path, even a file, is accepted as it is, and its access rule stays
    // untouched.
    if (::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) return path;
    // The folder maker takes text after the last backslash for a file name, so without this one
    // the last folder would not be made.
    std::string withSlash = path + "\\";
    if (!fw::MakeSureDirectoryPathExists(withSlash.c_str())) return std::string();
    // A drive without access lists still takes the folder: the rule is best effort.
    if (!SetEveryoneAccess(withSlash.c_str()) && notes) notes->push_back({path, ::GetLastError()});
    std::string out = withSlash;
    while (!out.empty() && out.back() == '\\') out.pop_back();
    return out;
}

std::string DataRootPath(char drive) {
    // Any letter other than D or d falls back to drive C.
    return fw::Format("%c:\\Velmarintek\\Printer\\IJCommon", drive == 'D' || drive == 'd' ? 'D' : 'C');
}

std::string LogFolderPath(const std::string& root, const SYSTEMTIME& day) {
    // 5 March 2024 gives "\Log\20240305" after the root; the zero padding makes names sort by
    // date.
    return root + fw::Format("\\Log\\%04d%02d%02d", day.wYear, day.wMonth, day.wDay);
}

std::string GetDataRoot(char drive, FolderNotes* notes) { return MakeFolder(DataRootPath(drive), notes); }

// Without a root, no folder is made at the top of the current drive.
std::string LogFolderUnder(const std::string& root, FolderNotes* notes) {
    if (root.empty()) return std::string();
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    return MakeFolder(LogFolderPath(root, now), notes);
}

namespace {

// `path` names something inside `root` (compared without regard to case).
bool LiesBelow(const std::string& root, const std::string& path) {
    // The length test must come first because it guards the index. The backslash test keeps whole
    // folder names apart: with root "C:\Data", the path "C:\Database\x" has a 'b' at index 7 and
    // is refused. The root itself does not count as below.
    return !root.empty() && path.size() > root.size() && path[root.size()] == '\\' &&
           ::CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, path.c_str(), static_cast<int>(root.size()),
                            root.c_str(), static_cast<int>(root.size())) == CSTR_EQUAL;
}

}  // namespace

// Has three outcomes: the path itself when it is not below the root, the first step that is a
// reparse point, or empty when none is found.
std::string FindRedirection(const std::string& root, const std::string& path) {
    if (!LiesBelow(root, path)) return path;
    size_t end = root.size();
    while (end < path.size()) {
        // Each round extends the step by one name: root "C:\R" and path "C:\R\a\b" give "C:\R\a",
        // then the full path.
        end = path.find('\\', end + 1);
        if (end == std::string::npos) end = path.size();
        std::string step = path.substr(0, end);
        DWORD attributes = ::GetFileAttributesA(step.c_str());
        // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing step
        // would pass for a reparse point.
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return step;
    }
    return std::string();
}

std::string TempFolderUnder(const std::string& root) {
    if (root.empty()) return std::string();
    return MakeFolder(root + "\\Temp");
}

bool IsBelowDataRoot(const std::string& path) {
    return LiesBelow(DataRootPath('C'), path) || LiesBelow(DataRootPath('D'), path);
}

std::string FindDataRootRedirection(const std::string& path) {
    for (char drive : {'C', 'D'}) {
        std::string root = DataRootPath(drive);
        // Checking here first means FindRedirection cannot give back the path merely for lying
        // elsewhere; a path outside both roots yields empty.
        if (LiesBelow(root, path)) return FindRedirection(root, path);
    }
    return std::string();
}

std::string GetLogFolder(char drive) { return LogFolderUnder(GetDataRoot(drive)); }

std::string GetTempFolder(char drive) { return TempFolderUnder(GetDataRoot(drive)); }

std::string FormatVersionText(DWORD ms, DWORD ls) {
    unsigned major = HIWORD(ms), minor = LOWORD(ms), letter = HIWORD(ls), build = LOWORD(ls);
    if (letter == 0) return fw::Format("%u.%03u.%02u", major, minor, build);
    return fw::Format("%u.%03u%c.%02u", major, minor, static_cast<char>(64 + letter), build);
}

std::string GetVersionText(const char* path) {
    char own[MAX_PATH] = {};
    if (!path) {
        ::GetModuleFileNameA(nullptr, own, MAX_PATH - 1);
        path = own;
    }
    DWORD handle = 0;
    DWORD size = fw::GetFileVersionInfoSizeA(path, &handle);
    if (size == 0) return std::string();
    std::vector<BYTE> info(size);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT len = 0;
    // The "\" query yields a pointer into info, so the values must be read before that buffer
    // goes.
    if (!fw::GetFileVersionInfoA(path, 0, size, info.data()) ||
        !fw::VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &len) || !fixed)
        return std::string();
    return FormatVersionText(fixed->dwFileVersionMS, fixed->dwFileVersionLS);
}

WORD EventCategoryFor(int categoryIndex) {
    if (categoryIndex < 0 || categoryIndex >= 4) return 0;
    // Shifted by one because 0 is taken as "no report": indexes 0 to 3 become categories 1 to 4.
    return static_cast<WORD>(categoryIndex + 1);
}

void FormatEventMessage(char (&buf)[1024], const char* format, va_list args) {
    std::memset(buf, 0, sizeof buf);
    int n = std::vsnprintf(buf, sizeof buf, format, args);
    if (n < 0) buf[0] = '\0';
}

void ReportEventLog(WORD type, int categoryIndex, const char* format, va_list args) {
    WORD category = EventCategoryFor(categoryIndex);
    if (category == 0) return;
    char message[1024];
    FormatEventMessage(message, format, args);
    HANDLE source = ::RegisterEventSourceA(nullptr, kEventSourceName);
    if (!source) return;
    // The finished message travels as the event's single insertion string.
    const char* strings[1] = {message};
    ::ReportEventA(source, type, category, kEventId, nullptr, 1, 0, strings, nullptr);
    ::DeregisterEventSource(source);
}
