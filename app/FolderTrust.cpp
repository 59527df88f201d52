#include "app/FolderTrust.h"

#include <aclapi.h>
#include <sddl.h>
#include <shlwapi.h>

#include <algorithm>
#include <vector>

#include "creation/LibraryHost.h"
#include "folders/FolderWalk.h"  // CurrentAccountSid, IsTrustedAccount
#include "folders/ProgramFolder.h"
#include "framework/FileByHandle.h"  // IsMissing
#include "framework/Raii.h"
#include "framework/Text.h"
#include "log/LogLine.h"

namespace {

// Rights that let an account change what the program runs or loads: write or append
// (in a folder: add a file or a subfolder), extended attributes, delete a child, the
// file's attributes, delete it, change its rules or its owner, and the generic forms.
const ACCESS_MASK kChangingRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_DELETE_CHILD |
                                    FILE_WRITE_ATTRIBUTES | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE |
                                    GENERIC_ALL | MAXIMUM_ALLOWED;
// Rights on a folder above the program folder that let an account put another folder in
// the program folder's place: rename or delete the folder itself, delete (so rename) what
// it holds, change its rules or owner (and so give itself the rest). Adding a folder of
// one's own beside the program's changes nothing the program runs.
const ACCESS_MASK kRenamingRights = FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_ALL | MAXIMUM_ALLOWED;

ACCESS_MASK RightsOf(TrustRole role) {
    switch (role) {
        case TrustRole::Content: return kChangingRights;
        case TrustRole::Parent: return kRenamingRights;
        case TrustRole::Root: return kRenamingRights & ~DELETE;
    }
    return kChangingRights;
}

std::string SidText(PSID sid) {
    char* text = nullptr;
    if (!::ConvertSidToStringSidA(sid, &text)) return "?";
    const fw::LocalMemory<char*> owned(text);
    return text;
}

std::string ErrorRule(DWORD error) { return fw::Format("LastError=%lu", static_cast<unsigned long>(error)); }

std::string Join(const std::string& folder, const std::string& name) {
    return folder + (!folder.empty() && folder.back() == '\\' ? "" : "\\") + name;
}

bool SameName(const std::string& a, const std::string& b) { return ::lstrcmpiA(a.c_str(), b.c_str()) == 0; }

// The folders above `folder`, the nearest first and the drive's root ("C:\", "\\server\share\")
// last; none when `folder` is a root or has none.
std::vector<std::string> FoldersAbove(std::string folder) {
    const char* rest = ::PathSkipRootA(folder.c_str());
    if (!rest || rest == folder.c_str()) return {};
    const size_t rootLength = static_cast<size_t>(rest - folder.c_str());
    while (folder.size() > rootLength && folder.back() == '\\') folder.pop_back();
    if (folder.size() <= rootLength) return {};
    std::string root = folder.substr(0, rootLength);
    if (root.back() != '\\') root += '\\';
    std::vector<std::string> above;
    for (size_t slash = folder.rfind('\\'); slash != std::string::npos && slash >= rootLength;
         slash = folder.rfind('\\', slash - 1))
        above.push_back(folder.substr(0, slash));
    above.push_back(root);
    return above;
}

}  // namespace

AccessFinding FindForeignAccess(PSECURITY_DESCRIPTOR sd, PSID runningUser, TrustRole role) {
    PSID owner = nullptr;
    BOOL defaulted = FALSE;
    if (!::GetSecurityDescriptorOwner(sd, &owner, &defaulted) || !owner) return {"Owner=?"};
    if (!IsTrustedAccount(owner, runningUser)) return {"Owner=" + SidText(owner)};

    BOOL present = FALSE;
    PACL dacl = nullptr;
    if (!::GetSecurityDescriptorDacl(sd, &present, &dacl, &defaulted)) return {"NoAccessList"};
    // No access list at all grants everything to everyone.
    if (!present || !dacl) return {"NoAccessList"};

    const ACCESS_MASK rights = RightsOf(role);
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        ACE_HEADER* header = nullptr;
        if (!::GetAce(dacl, i, reinterpret_cast<void**>(&header))) continue;
        // Deny rules only take rights away; a rule only for what is made inside does not
        // apply to the file or folder itself. An inherited rule applies as its own does.
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE && header->AceType != ACCESS_ALLOWED_CALLBACK_ACE_TYPE)
            continue;
        if (header->AceFlags & INHERIT_ONLY_ACE) continue;
        // Both allow types share this layout: header, mask, SID.
        auto* ace = reinterpret_cast<ACCESS_ALLOWED_ACE*>(header);
        PSID sid = &ace->SidStart;
        if ((ace->Mask & rights) && !IsTrustedAccount(sid, runningUser))
            return {fw::Format("Account=%s Rights=0x%08lX", SidText(sid).c_str(),
                               static_cast<unsigned long>(ace->Mask))};
    }
    return {};
}

std::vector<TrustPath> ProgramFolderTrustPaths(const std::string& folder, const std::string& program,
                                               const TrustReader& read) {
    std::vector<TrustPath> paths{{folder, TrustRole::Content, true}};
    auto addFile = [&](const std::string& path) {
        DWORD attributes = 0;
        if (!fw::IsMissing(read.attributes(path, &attributes))) paths.push_back({path, TrustRole::Content, false});
    };
    addFile(program);
    addFile(Join(folder, "del_debug2.bat"));
    addFile(Join(folder, "PVLX.dll"));
    // The library hosts run the library in a process of their own, as administrator too.
    for (int bits : {64, 32}) addFile(Join(folder, HostProgramName(bits)));
    // The vendor library's own DLLs lie beside it, and a DLL there may be loaded by name.
    std::vector<std::string> libraries = read.libraries(folder);
    std::sort(libraries.begin(), libraries.end(),
              [](const std::string& a, const std::string& b) { return ::lstrcmpiA(a.c_str(), b.c_str()) < 0; });
    for (const std::string& name : libraries)
        if (!SameName(name, "PVLX.dll")) paths.push_back({Join(folder, name), TrustRole::Content, false});
    std::vector<std::string> above = FoldersAbove(folder);
    for (size_t i = 0; i < above.size(); ++i)
        paths.push_back({above[i], i + 1 == above.size() ? TrustRole::Root : TrustRole::Parent, true});
    return paths;
}

FolderFinding JudgeTrustPath(const TrustPath& item, PSID runningUser, const TrustReader& read) {
    // A junction or symbolic link puts someone's folder in this one's place, whatever the
    // rules of the link itself say. A drive's root is what the system's drive letter names,
    // which only administrators can change: it is not judged as a link.
    if (item.folder && item.role != TrustRole::Root) {
        DWORD attributes = 0;
        DWORD error = read.attributes(item.path, &attributes);
        if (error != ERROR_SUCCESS) return {item.path, ErrorRule(error)};
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return {item.path, "ReparsePoint"};
    }
    PSECURITY_DESCRIPTOR sd = nullptr;
    DWORD error = read.security(item.path, &sd);
    if (error != ERROR_SUCCESS) {
        if (!item.folder && fw::IsMissing(error)) return {};
        return {item.path, ErrorRule(error)};
    }
    const fw::LocalMemory<PSECURITY_DESCRIPTOR> owned(sd);
    AccessFinding finding = FindForeignAccess(sd, runningUser, item.role);
    if (finding.Open()) return {item.path, finding.rule};
    return {};
}

FolderFinding CheckProgramFolder(const std::string& folder, const std::string& program, PSID runningUser,
                                 const TrustReader& read) {
    for (const TrustPath& item : ProgramFolderTrustPaths(folder, program, read)) {
        FolderFinding finding = JudgeTrustPath(item, runningUser, read);
        if (finding.Open()) return finding;
    }
    return {};
}

std::string ProgramFolderOpenLine(const FolderFinding& open) {
    return TaggedLine("InitInstance", "@@@ ERROR : The program folder is open to other accounts ( Path=%s %s ) => end @@@",
                      open.path.c_str(), open.rule.c_str());
}

FolderFinding CheckProgramFolder() {
    char program[MAX_PATH] = {};
    DWORD n = ::GetModuleFileNameA(nullptr, program, MAX_PATH);
    // A cut path names another file: judged as unreadable.
    if (n == 0 || n >= MAX_PATH) return {"VRNCreator.exe", ErrorRule(n ? ERROR_INSUFFICIENT_BUFFER : ::GetLastError())};
    std::vector<BYTE> user = CurrentAccountSid();
    return CheckProgramFolder(GetModuleFolder(), program, user.empty() ? nullptr : user.data(), FileTrustReader());
}

TrustReader FileTrustReader() {
    TrustReader read;
    read.security = [](const std::string& path, PSECURITY_DESCRIPTOR* sd) {
        // Without opening the file for writing: only its rules are read.
        return static_cast<DWORD>(::GetNamedSecurityInfoA(path.c_str(), SE_FILE_OBJECT,
                                                          OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                                          nullptr, nullptr, nullptr, nullptr, sd));
    };
    read.attributes = [](const std::string& path, DWORD* attributes) {
        *attributes = ::GetFileAttributesA(path.c_str());
        return *attributes == INVALID_FILE_ATTRIBUTES ? ::GetLastError() : static_cast<DWORD>(ERROR_SUCCESS);
    };
    read.libraries = [](const std::string& folder) {
        std::vector<std::string> names;
        WIN32_FIND_DATAA found;
        fw::FindHandle search(::FindFirstFileA(Join(folder, "*.dll").c_str(), &found));
        if (!search) return names;
        do {
            // The pattern also matches by short name: keep the names that really end so.
            const std::string name = found.cFileName;
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name.size() > 4 &&
                SameName(name.substr(name.size() - 4), ".dll"))
                names.push_back(name);
        } while (::FindNextFileA(search, &found));
        return names;
    };
    return read;
}
