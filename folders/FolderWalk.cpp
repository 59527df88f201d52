#include "folders/FolderWalk.h"

#include <aclapi.h>
#include <sddl.h>

#include "framework/FileByHandle.h"

// Everyone's rights on a folder (0x1200af) leave out DELETE and FILE_DELETE_CHILD; the creator
// owner's (0x1301bf) include DELETE, but as OICIIO reach only what is made inside. Adding either
// right to the third entry would let other accounts remove folders here.
const char kFolderAccessSddl[] =
    "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;CI;0x1200af;;;WD)(A;OIIO;0x1200a9;;;WD)(A;OICIIO;0x1301bf;;;CO)";

namespace {

// Enough to look at a folder and hold it; no delete sharing, so that it keeps its name.
const ACCESS_MASK kHeldAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | READ_CONTROL;

const char kTrustedInstallerSid[] = "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";

// A folder another program holds without sharing is often only being looked at (a
// viewer, a backup): it is tried once more after a short wait.
FolderFacts OpenHeldOnce(IFolderSystem& fs, const std::string& name) {
    FolderFacts facts = fs.OpenNext(name);
    if (facts.error != ERROR_SHARING_VIOLATION) return facts;
    fs.Pause(kHeldFolderRetryMs);
    return fs.OpenNext(name);
}

WalkResult Refused(WalkRefusal why, const std::string& path, DWORD error) {
    WalkResult r;
    r.refusal = why;
    r.path = path;
    r.error = error;
    return r;
}

}  // namespace

// `steps` is empty on failure, since the names are gathered in `found` and swapped in at the end.
// "C:\" alone gives true with no steps.
bool FolderSteps(const std::string& path, std::vector<std::string>* steps) {
    std::vector<std::string> found;
    steps->clear();
    if (path.size() < 3 || !isalpha(static_cast<unsigned char>(path[0])) || path[1] != ':' ||
        (path[2] != '\\' && path[2] != '/'))
        return false;
    std::string step;
    // Runs one position past the end so that the last name is closed too: in "C:\a\b" position 4
    // stores "a" and position 6, the size, stores "b".
    for (size_t i = 3; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '\\' || path[i] == '/') {
            // A trailing backslash ends the path; anything else empty is no folder name.
            if (step.empty() && i != path.size() && i + 1 != path.size()) return false;
            if (step == "." || step == "..") return false;
            if (!step.empty()) found.push_back(step);
            step.clear();
        } else {
            step += path[i];
        }
    }
    steps->swap(found);
    return true;
}

namespace {

// The folders `steps` below the held top folder `at`, one by one.
WalkResult WalkSteps(IFolderSystem& fs, const std::vector<std::string>& steps, std::string at, bool make,
                     bool judgeOwners) {
    for (const std::string& name : steps) {
        at += "\\" + name;
        FolderFacts facts = OpenHeldOnce(fs, name);
        if (!facts.link && fw::IsMissing(facts.error) && make) {
            DWORD error = fs.MakeNext(name);
            if (error && error != ERROR_ALREADY_EXISTS) return Refused(WalkRefusal::CannotMake, at, error);
            // Made now, or by someone else meanwhile: either way it is looked at as found.
            facts = OpenHeldOnce(fs, name);
        }
        if (facts.link) return Refused(WalkRefusal::Link, at, 0);
        if (facts.error == ERROR_SHARING_VIOLATION) return Refused(WalkRefusal::Held, at, facts.error);
        if (facts.error) return Refused(make ? WalkRefusal::CannotMake : WalkRefusal::CannotOpen, at, facts.error);
        if (!facts.folder) return Refused(WalkRefusal::NotAFolder, at, ERROR_DIRECTORY);
        if (judgeOwners && !facts.trustedOwner) return Refused(WalkRefusal::ForeignOwner, at, 0);
    }
    return WalkResult();
}

}  // namespace

WalkResult WalkFolderPath(IFolderSystem& fs, const std::string& path, bool make) {
    std::vector<std::string> steps;
    if (!FolderSteps(path, &steps)) return Refused(WalkRefusal::CannotOpen, path, ERROR_BAD_PATHNAME);
    std::string at = path.substr(0, 2);
    DWORD topError = fs.OpenTop(at + "\\");
    if (topError == ERROR_SHARING_VIOLATION) {
        fs.Pause(kHeldFolderRetryMs);
        topError = fs.OpenTop(at + "\\");
    }
    if (topError)
        return Refused(topError == ERROR_SHARING_VIOLATION ? WalkRefusal::Held : WalkRefusal::CannotOpen, at + "\\",
                       topError);
    // A FAT32 or exFAT drive (a USB stick, a second partition) has no owners to judge.
    const bool judgeOwners = fs.KeepsAccessRules();
    WalkResult result = WalkSteps(fs, steps, at, make, judgeOwners);
    result.noAccessRules = !judgeOwners;
    return result;
}

bool VolumeKeepsAccessRules(HANDLE h) {
    DWORD flags = 0;
    if (!::GetVolumeInformationByHandleW(h, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0)) return true;
    return (flags & FILE_PERSISTENT_ACLS) != 0;
}

// The first held handle speaks for the whole chain: a step to another volume would be a mount
// point, which the walk refuses as a link.
bool CHeldFolders::KeepsAccessRules() { return m_held.empty() || VolumeKeepsAccessRules(m_held.front().Get()); }

std::vector<BYTE> CurrentAccountSid() {
    std::vector<BYTE> sid;
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return sid;
    fw::Handle owned(token);
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> buffer(size ? size : 1);
    if (!::GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) return sid;
    // The SID lies inside `buffer`, so its bytes are copied out by length before the buffer goes.
    PSID user = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
    sid.assign(static_cast<BYTE*>(user), static_cast<BYTE*>(user) + ::GetLengthSid(user));
    return sid;
}

bool IsTrustedAccount(PSID sid, PSID runningUser) {
    if (!sid || !::IsValidSid(sid)) return false;
    if (::IsWellKnownSid(sid, WinBuiltinAdministratorsSid) || ::IsWellKnownSid(sid, WinLocalSystemSid)) return true;
    if (runningUser && ::EqualSid(sid, runningUser)) return true;
    PSID installer = nullptr;
    if (!::ConvertStringSidToSidA(kTrustedInstallerSid, &installer)) return false;
    const fw::LocalMemory<PSID> owned(installer);
    return ::EqualSid(sid, installer) != FALSE;
}

bool HasTrustedOwner(HANDLE h, const void* self) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (::GetSecurityInfo(h, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr, &sd) !=
        ERROR_SUCCESS)
        return false;
    const fw::LocalMemory<PSECURITY_DESCRIPTOR> owned(sd);
    return IsTrustedAccount(owner, const_cast<void*>(self));
}

bool IsLink(HANDLE h, const std::string& path) {
    FILE_ATTRIBUTE_TAG_INFO tag = {};
    if (::GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag) &&
        (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return true;
    DWORD attributes = ::GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

CHeldFolders::CHeldFolders() : m_self(CurrentAccountSid()) {}

CHeldFolders::~CHeldFolders() = default;

void CHeldFolders::Close() {
    m_held.clear();
    m_path.clear();
}

// Keeps "C:" as the path text for "C:\", so that OpenNext's added backslash gives "C:\a" and not a
// doubled one.
DWORD CHeldFolders::OpenTop(const std::string& top) { return HoldFirst(top, top.substr(0, 2)); }

DWORD CHeldFolders::OpenWhole(const std::string& path) { return HoldFirst(path, path); }

// The first folder of a chain, opened by its full path as the system finds it.
DWORD CHeldFolders::HoldFirst(const std::string& path, const std::string& shownAs) {
    Close();
    fw::OpenRequest r;
    r.name = path;
    r.access = kHeldAccess;
    r.disposition = fw::kOpen;
    r.kind = fw::kFolderOnly;
    r.openLink = false;
    fw::Handle h;
    if (DWORD error = fw::OpenByHandle(r, &h)) return error;
    m_held.push_back(std::move(h));
    m_path = shownAs;
    return 0;
}

FolderFacts CHeldFolders::OpenNext(const std::string& name) {
    FolderFacts facts;
    const std::string path = m_path + "\\" + name;
    fw::OpenRequest r;
    r.folder = Last();
    r.name = name;
    r.access = kHeldAccess;
    r.disposition = fw::kOpen;
    fw::Handle h;
    facts.error = fw::OpenByHandle(r, &h);
    if (facts.error) {
        // Even a failed open can be told as a link by its path; the folder and owner facts keep
        // their defaults, so callers must look at link and error first.
        DWORD attributes = ::GetFileAttributesA(path.c_str());
        facts.link = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
        return facts;
    }
    facts.link = IsLink(h, path);
    BY_HANDLE_FILE_INFORMATION info = {};
    facts.folder = ::GetFileInformationByHandle(h, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    facts.trustedOwner = HasTrustedOwner(h, m_self.empty() ? nullptr : m_self.data());
    // Held even when it turns out to be a link or a file: the walk stops there, and the handle
    // stays until Release or the next HoldFirst.
    m_held.push_back(std::move(h));
    m_path = path;
    return facts;
}

DWORD CHeldFolders::MakeNext(const std::string& name) {
    fw::SddlAttributes rule;
    if (!rule.Build(kFolderAccessSddl)) return ::GetLastError();
    fw::OpenRequest r;
    r.folder = Last();
    r.name = name;
    r.access = FILE_LIST_DIRECTORY;
    r.disposition = fw::kCreate;
    r.kind = fw::kFolderOnly;
    r.security = rule.Descriptor();
    fw::Handle made;
    return fw::OpenByHandle(r, &made);
}
