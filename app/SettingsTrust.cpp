/*
 * Builds the callable that judges a settings path as content and answers with the rule
 * JudgeTrustPath returns.
 */
#include "app/SettingsTrust.h"

#include <memory>
#include <vector>

#include "folders/FolderWalk.h"

SettingsTrust SettingsTrustOf(PSID runningUser, const SecurityReader& read) {
    TrustReader reader = FileTrustReader();
    // Only the security reading is replaced; the rest stays as FileTrustReader() made it.
    reader.security = read;
    return [runningUser, reader](const std::string& path, bool isFile) {
        return JudgeTrustPath({path, TrustRole::Content, !isFile}, runningUser, reader).rule;
    };
}

SettingsTrust ProgramSettingsTrust() {
    auto account = std::make_shared<std::vector<BYTE>>(CurrentAccountSid());
    // An empty SID goes in as null, since data() of an empty vector is no usable SID.
    SettingsTrust judge = SettingsTrustOf(account->empty() ? nullptr : account->data(), FileTrustReader().security);
    // The judge keeps the account's SID it points into.
    return [account, judge](const std::string& path, bool isFile) { return judge(path, isFile); };
}
