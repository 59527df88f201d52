// Ids of the framework tests' dialog template.
#pragma once
#define IDD_FW_PLAIN 500
#define IDC_FW_ACT 501
#define IDC_FW_EDIT 502
// No template of this number exists.
#define IDD_FW_MISSING 599
