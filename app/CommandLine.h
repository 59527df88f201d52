// The six KEY=VALUE options of the command line: SN, LANG, M, LV, TYPE, PRT.
#pragma once
#include "framework/App.h"

class CCommandLine : public fw::CommandLineInfo {
public:
    CCommandLine() = default;
    ~CCommandLine() override = default;
    void ParseParam(const char* param, BOOL bFlag, BOOL bLast) override;

    int m_nSerialNo = 0;
    char m_szLang[32] = {};
    int m_nMode = 0;
    int m_nLevel = 0;
    char m_szType[20] = {};
    int m_nPrtKey = -1;
    BOOL m_bError = FALSE;  // an option key was not recognised
};
