/*
 * Makes and recognises the program's data folders on drives C and D, and opens the folder a table
 * is to go to. A requested folder is first brought to one plain drive spelling and compared with
 * both data roots. What lies at or below a root goes through WalkFolderPath under that spelling;
 * anything else is created and opened as it was named. The held folders belong to the caller,
 * while MakeFolder keeps its own only until it returns.
 */
#include "folders/DataRoot.h"

#include <vector>

#include "framework/FileByHandle.h"
#include "framework/Raii.h"
#include "framework/SystemDll.h"
#include "framework/Text.h"

const char kDataFileSddl[] = "D:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x1200a9;;;WD)";

std::string MakeFolder(const std::string& path) {
    std::string out = path;
    while (out.size() > 3 && out.back() == '\\') out.pop_back();
    CHeldFolders held;
    WalkResult walk = WalkFolderPath(held, out, true);
    if (walk.Ok()) return out;
    // A NotAFolder refusal also returns the path when the refused path is as long as the whole
    // one, so a non-empty result alone does not prove that a folder is there.
    if (walk.refusal == WalkRefusal::NotAFolder && walk.path.size() == out.size()) return out;
    // The caller may name the reason: a link or a folder of another account is no folder
    // this program may use.
    ::SetLastError(walk.error ? walk.error : ERROR_ACCESS_DENIED);
    return std::string();
}

std::string DataRootPath(char drive) {
    return fw::Format("%c:\\Velmarintek\\Printer\\IJCommon", drive == 'D' || drive == 'd' ? 'D' : 'C');
}

std::string TempFolderPath(const std::string& root) { return root + "\\Temp"; }

std::string GetDataRoot(char drive) { return MakeFolder(DataRootPath(drive)); }

std::string TempFolderUnder(const std::string& root) {
    // An empty root means GetDataRoot failed. Going on would ask for "\Temp", which names no data
    // root.
    if (root.empty()) return std::string();
    return MakeFolder(TempFolderPath(root));
}

std::string GetTempFolder(char drive) { return TempFolderUnder(GetDataRoot(drive)); }

bool LiesAtOrBelow(const std::string& root, const std::string& path) {
    if (root.empty() || path.size() < root.size()) return false;
    // The root must end at a separator: with root "C:\a", "C:\a\b" passes and "C:\ab" does not,
    // although its first four characters match.
    if (path.size() > root.size() && path[root.size()] != '\\') return false;
    return ::CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, path.c_str(), static_cast<int>(root.size()),
                            root.c_str(), static_cast<int>(root.size())) == CSTR_EQUAL;
}

namespace {

bool SameText(const std::string& a, const std::string& b) {
    return ::CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.c_str(), static_cast<int>(a.size()), b.c_str(),
                            static_cast<int>(b.size())) == CSTR_EQUAL;
}

std::vector<std::string> LocalComputerNames() {
    std::vector<std::string> names;
    for (COMPUTER_NAME_FORMAT format : {ComputerNameNetBIOS, ComputerNameDnsHostname, ComputerNameDnsFullyQualified}) {
        char name[256] = {};
        DWORD size = sizeof name;
        if (::GetComputerNameExA(format, name, &size) && name[0]) names.push_back(name);
    }
    return names;
}

bool BelowAnyDataRoot(const std::string& path) {
    return LiesAtOrBelow(DataRootPath('C'), path) || LiesAtOrBelow(DataRootPath('D'), path);
}

}  // namespace

std::string PlainDrivePath(const std::string& path, const std::vector<std::string>& localNames) {
    std::string p = path;
    for (char& c : p)
        if (c == '/') c = '\\';
    // The UNC prefix is tested first because the shorter "\\?\" matches it too.
    // "\\?\UNC\host\C$\x" becomes "\\host\C$\x" and goes on to the share rule below, while
    // "\\?\C:\x" becomes "C:\x" and is returned at the next test.
    if (p.compare(0, 8, "\\\\?\\UNC\\") == 0)
        p = "\\\\" + p.substr(8);
    else if (p.compare(0, 4, "\\\\?\\") == 0 || p.compare(0, 4, "\\\\.\\") == 0)
        p = p.substr(4);
    if (p.compare(0, 2, "\\\\") != 0) return p;
    // "\\host\X$\rest": an administrative share of this computer is its drive X:.
    size_t hostEnd = p.find('\\', 2);
    if (hostEnd == std::string::npos) return p;
    std::string host = p.substr(2, hostEnd - 2);
    bool local = SameText(host, "localhost") || host == "127.0.0.1" || host == "::1";
    for (const std::string& name : localNames) local = local || SameText(host, name);
    if (!local || p.size() < hostEnd + 3 || !isalpha(static_cast<unsigned char>(p[hostEnd + 1])) ||
        p[hostEnd + 2] != '$' || (p.size() > hostEnd + 3 && p[hostEnd + 3] != '\\'))
        return p;
    // "\\localhost\C$\x" gives "C:\x"; the bare share "\\localhost\C$" gives "C:\", so that the
    // result is not a drive-relative path.
    return std::string(1, p[hostEnd + 1]) + ":" + (p.size() > hostEnd + 3 ? p.substr(hostEnd + 3) : "\\");
}

// Returns the path as spelled below a data root, or an empty string when it lies elsewhere or
// cannot be resolved. The spelling is tried before any link is followed, so a path that already
// reads as below a root keeps its links for the walk to judge.
std::string DataRootSpelling(const std::string& path) {
    const std::vector<std::string> localNames = LocalComputerNames();
    std::string plain = PlainDrivePath(path, localNames);
    while (plain.size() > 3 && plain.back() == '\\') plain.pop_back();
    // The deepest part that exists is asked of the system; the rest is still to be made.
    std::string existing = plain, rest;
    // Moves missing components from the end of `existing` to the front of `rest`. If only
    // "C:\Velmarintek" exists, "C:\Velmarintek\Printer\IJCommon" splits into that and
    // "\Printer\IJCommon". A drive root keeps its backslash and ends the loop unprobed; a path
    // with no separator left to cut at gives up.
    while (!existing.empty() && ::GetFileAttributesA(existing.c_str()) == INVALID_FILE_ATTRIBUTES) {
        size_t slash = existing.find_last_of('\\');
        if (slash == std::string::npos || slash < 2) return std::string();
        rest = existing.substr(slash) + rest;
        existing.resize(slash == 2 ? 3 : slash);
        if (existing.size() == 3) break;
    }
    // Short names expanded, links left as they are: the walk finds the links.
    char longName[MAX_PATH] = {};
    DWORD n = ::GetLongPathNameA(existing.c_str(), longName, MAX_PATH);
    std::string spelled = (n > 0 && n < MAX_PATH) ? std::string(longName, n) : existing;
    spelled = PlainDrivePath(spelled, {});
    // `rest` begins with a backslash, so the one that ends a drive root such as "C:\" must go
    // before they are joined.
    if (!rest.empty() && !spelled.empty() && spelled.back() == '\\') spelled.pop_back();
    spelled += rest;
    if (BelowAnyDataRoot(spelled)) return spelled;
    // A link elsewhere that leads into the data root.
    fw::Handle h(::CreateFileA(existing.c_str(), FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    // When the existing part cannot be opened or has no final path, the folder counts as outside
    // the data roots.
    if (!h) return std::string();
    std::string final = fw::FinalPathOf(h);
    if (final.empty()) return std::string();
    final = PlainDrivePath(final, localNames);
    if (!rest.empty() && final.back() == '\\') final.pop_back();
    final += rest;
    return BelowAnyDataRoot(final) ? final : std::string();
}

WalkResult OpenDestinationFolder(const std::string& folder, CHeldFolders* held, bool* belowRoot) {
    std::string spelled = DataRootSpelling(folder);
    *belowRoot = !spelled.empty();
    // The walk gets the resolved spelling, not the caller's text, so a share name or an outside
    // link into the root meets the same checks as the plain path.
    if (*belowRoot) return WalkFolderPath(*held, spelled, true);
    // Elsewhere the engineer's folder is taken as named, links and all.
    WalkResult result;
    result.path = folder;
    // The added backslash makes the last component count as a folder to create; without it, it
    // would be taken for a file name and left out.
    if (!fw::MakeSureDirectoryPathExists((folder + "\\").c_str())) {
        result.refusal = WalkRefusal::CannotMake;
        result.error = ::GetLastError();
        return result;
    }
    if (DWORD error = held->OpenWhole(folder)) {
        result.refusal = WalkRefusal::CannotOpen;
        result.error = error;
    }
    return result;
}
