#pragma once
#define IDD_MINIMAL 100
#define IDC_MINIMAL_NEXT 1007
