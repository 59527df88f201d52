// Helpers of the log tests: a scratch folder, whole-file reads and writes, unique names.
#pragma once
#include "framework/Win.h"

#include <sddl.h>

#include <cstdio>
#include <map>
#include <string>

#include "support/Files.h"

namespace logtest {

// A fresh folder under the temporary folder, removed with everything in it at the end.
class ScratchDir {
public:
    ScratchDir() {
        static int counter = 0;
        char temp[MAX_PATH];
        ::GetTempPathA(MAX_PATH, temp);
        m_path = std::string(temp) + "vrnlog_" + std::to_string(::GetCurrentProcessId()) + "_" +
                 std::to_string(++counter);
        ::CreateDirectoryA(m_path.c_str(), nullptr);
    }
    ~ScratchDir() { testfiles::RemoveTree(m_path); }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "\\" + name; }

private:
    std::string m_path;
};

inline bool Exists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

using testfiles::ReadAll;
using testfiles::WriteAll;

// A name no other test (of this or another running test program) uses.
inline std::string UniqueName(const char* stem) {
    static int counter = 0;
    return std::string(stem) + "_" + std::to_string(::GetCurrentProcessId()) + "_" + std::to_string(++counter);
}

// The allow entries of an SDDL text's access list: SID text -> access mask; empty when the
// text does not convert (`converted` then false).
inline std::map<std::string, DWORD> AllowedAccess(const char* sddl, bool* converted = nullptr) {
    std::map<std::string, DWORD> out;
    PSECURITY_DESCRIPTOR sd = nullptr;
    bool ok = ::ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl, SDDL_REVISION_1, &sd, nullptr);
    if (converted) *converted = ok;
    if (!ok) return out;
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    if (::GetSecurityDescriptorDacl(sd, &present, &dacl, &defaulted) && present && dacl) {
        for (DWORD i = 0; i < dacl->AceCount; ++i) {
            ACCESS_ALLOWED_ACE* ace = nullptr;
            if (!::GetAce(dacl, i, reinterpret_cast<void**>(&ace))) continue;
            if (ace->Header.AceType != ACCESS_ALLOWED_ACE_TYPE) {
                out["<not an allow entry>"] = 0;
                continue;
            }
            char* sid = nullptr;
            if (::ConvertSidToStringSidA(&ace->SidStart, &sid)) {
                out[sid] |= ace->Mask;
                ::LocalFree(sid);
            }
        }
    } else {
        out["<null access list>"] = 0;
    }
    ::LocalFree(sd);
    return out;
}

}  // namespace logtest
