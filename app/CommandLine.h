// The six KEY=VALUE options of the command line: SN, LANG, M, LV, TYPE, PRT.
#pragma once
#include "framework/App.h"
#include "ui/RunValues.h"

class CCommandLine : public fw::CommandLineInfo {
public:
    CCommandLine() = default;
    ~CCommandLine() override = default;
    void ParseParam(const char* param, BOOL bFlag, BOOL bLast) override;

    int m_nSerialNo = 0;
    char m_szLang[32] = {};
    RunMode m_nMode = MODE_NORMAL;
    RunLevel m_nLevel = LEVEL_NORMAL;
    char m_szType[20] = {};
    PrtKey m_nPrtKey = PRT_KEY_NONE;
    BOOL m_bError = FALSE;  // an option key was not recognised
};
