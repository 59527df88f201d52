#include "app/FolderTrust.h"

#include <aclapi.h>
#include <sddl.h>
#include <shlwapi.h>

#include <vector>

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

// TrustedInstaller's service SID.
const char kTrustedInstaller[] = "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";

std::string SidText(PSID sid) {
    char* text = nullptr;
    if (!::ConvertSidToStringSidA(sid, &text)) return "?";
    std::string out = text;
    ::LocalFree(text);
    return out;
}

bool IsWellKnown(PSID sid, WELL_KNOWN_SID_TYPE type) { return ::IsWellKnownSid(sid, type) != FALSE; }

bool IsTrusted(PSID sid, PSID runningUser) {
    if (!sid || !::IsValidSid(sid)) return false;
    if (IsWellKnown(sid, WinBuiltinAdministratorsSid) || IsWellKnown(sid, WinLocalSystemSid)) return true;
    if (runningUser && ::EqualSid(sid, runningUser)) return true;
    return SidText(sid) == kTrustedInstaller;
}

}  // namespace

AccessFinding FindForeignAccess(PSECURITY_DESCRIPTOR sd, PSID runningUser) {
    PSID owner = nullptr;
    BOOL defaulted = FALSE;
    if (!::GetSecurityDescriptorOwner(sd, &owner, &defaulted) || !owner) return {"Owner=?"};
    if (!IsTrusted(owner, runningUser)) return {"Owner=" + SidText(owner)};

    BOOL present = FALSE;
    PACL dacl = nullptr;
    if (!::GetSecurityDescriptorDacl(sd, &present, &dacl, &defaulted)) return {"NoAccessList"};
    // No access list at all grants everything to everyone.
    if (!present || !dacl) return {"NoAccessList"};

    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        ACE_HEADER* header = nullptr;
        if (!::GetAce(dacl, i, reinterpret_cast<void**>(&header))) continue;
        // Deny rules only take rights away; a rule only for what is made inside does not
        // apply to the file or folder itself.
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE && header->AceType != ACCESS_ALLOWED_CALLBACK_ACE_TYPE)
            continue;
        if (header->AceFlags & INHERIT_ONLY_ACE) continue;
        // Both allow types share this layout: header, mask, SID.
        auto* ace = reinterpret_cast<ACCESS_ALLOWED_ACE*>(header);
        PSID sid = &ace->SidStart;
        if ((ace->Mask & kChangingRights) && !IsTrusted(sid, runningUser))
            return {fw::Format("Account=%s Rights=0x%08lX", SidText(sid).c_str(),
                               static_cast<unsigned long>(ace->Mask))};
    }
    return {};
}

std::vector<std::string> ProgramFolderTrustPaths(const std::string& folder) {
    std::vector<std::string> paths{folder};
    for (const char* name : {"del_debug2.bat", "PVLX.dll"}) {
        char path[MAX_PATH] = {};
        fw::CopyTruncated(path, sizeof path, folder.c_str());
        ::PathAppendA(path, name);
        paths.push_back(path);
    }
    return paths;
}

FolderFinding JudgeTrustPath(const std::string& path, bool isFile, PSID runningUser, const SecurityReader& read) {
    PSECURITY_DESCRIPTOR sd = nullptr;
    DWORD error = read(path, &sd);
    if (error != ERROR_SUCCESS) {
        if (isFile && (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)) return {};
        return {path, fw::Format("LastError=%lu", static_cast<unsigned long>(error))};
    }
    AccessFinding finding = FindForeignAccess(sd, runningUser);
    ::LocalFree(sd);
    if (finding.Open()) return {path, finding.rule};
    return {};
}

FolderFinding CheckProgramFolder(const std::string& folder, PSID runningUser, const SecurityReader& read) {
    std::vector<std::string> paths = ProgramFolderTrustPaths(folder);
    for (size_t i = 0; i < paths.size(); ++i) {
        FolderFinding finding = JudgeTrustPath(paths[i], i > 0, runningUser, read);
        if (finding.Open()) return finding;
    }
    return {};
}

std::string ProgramFolderOpenLine(const FolderFinding& open) {
    return TaggedLine("InitInstance", "@@@ ERROR : The program folder is open to other accounts ( Path=%s %s ) => end @@@",
                      open.path.c_str(), open.rule.c_str());
}

FolderFinding CheckProgramFolder(const std::string& folder) {
    std::vector<BYTE> user;
    HANDLE token = nullptr;
    if (::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) {
        fw::Handle owned(token);
        DWORD size = 0;
        ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        user.resize(size ? size : 1);
        if (!::GetTokenInformation(token, TokenUser, user.data(), size, &size)) user.clear();
    }
    PSID runningUser = user.empty() ? nullptr : reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
    return CheckProgramFolder(folder, runningUser, FileSecurityReader());
}

SecurityReader FileSecurityReader() {
    return [](const std::string& path, PSECURITY_DESCRIPTOR* sd) {
        // Without opening the file for writing: only its rules are read.
        return static_cast<DWORD>(::GetNamedSecurityInfoA(path.c_str(), SE_FILE_OBJECT,
                                                          OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                                          nullptr, nullptr, nullptr, nullptr, sd));
    };
}
