// Who may change the settings tree, judged by the program folder's own rule: the settings
// page judges it before Next copies from it, and the installation check judges it as the
// program would.
#pragma once
#include "app/FolderTrust.h"
#include "settings/SelectRules.h"

// Judges with `read` for `runningUser` (null: no account besides the administrators, SYSTEM
// and TrustedInstaller); `runningUser` must outlive the judge.
SettingsTrust SettingsTrustOf(PSID runningUser, const SecurityReader& read);

// The file system's access lists, for the account running this process.
SettingsTrust ProgramSettingsTrust();
