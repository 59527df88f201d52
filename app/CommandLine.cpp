#include "app/CommandLine.h"

#include <cstring>

#include "framework/Text.h"
#include "ui/InputRules.h"

void CCommandLine::ParseParam(const char* param, BOOL bFlag, BOOL bLast) {
    fw::CommandLineInfo::ParseParam(param, bFlag, bLast);

    // A longer argument is cut to the working copy's 259 characters.
    char work[260];
    fw::CopyTruncated(work, sizeof work, param);
    if (bFlag != TRUE) return;

    char* eq = std::strchr(work, '=');
    if (!eq) return;
    *eq = '\0';
    char key[8];
    fw::CopyTruncated(key, sizeof key, work);  // the first 7 characters of the key
    const char* value = eq + 1;

    if (std::strcmp(key, "SN") == 0) {
        // A value outside 1..99999999 (negative, too long, overflowing) is no serial number.
        char sn[32];
        fw::CopyTruncated(sn, sizeof sn, value);
        m_nSerialNo = SerialNoFromOption(sn);
    } else if (std::strcmp(key, "LANG") == 0) {
        fw::CopyTruncated(m_szLang, sizeof m_szLang, value);
    } else if (std::strcmp(key, "M") == 0) {
        m_nMode = static_cast<RunMode>(ReadOptionNumber(value, 3));
    } else if (std::strcmp(key, "LV") == 0) {
        m_nLevel = static_cast<RunLevel>(ReadOptionNumber(value, 3));
    } else if (std::strcmp(key, "TYPE") == 0) {
        CopyTruncatedChars(m_szType, sizeof m_szType, value);
    } else if (std::strcmp(key, "PRT") == 0) {
        m_nPrtKey = static_cast<PrtKey>(ReadOptionNumber(value, 3));
    } else {
        m_bError = TRUE;
    }
}
