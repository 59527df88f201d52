// The application object: start-up and shutdown, the values of the run, and the
// operations every page reaches through GetVRNApp().
#pragma once
#include <string>
#include <vector>

#include "framework/App.h"
#include "framework/Raii.h"
#include "ui/TextId.h"

class CVRNBaseDlg;

// The log file of a start below the data root `root` (empty: not made) and today's log
// folder `folder` (empty: not made): its path, or, when there is none, the reason for the
// event log (no root, no folder, a junction or symbolic link on the way).
struct LogFileChoice {
    std::string path;
    std::string noFile;
};
LogFileChoice ChooseLogFile(char drive, const std::string& root, const std::string& folder);

// Styles of ShowMessage.
enum { MSG_STYLE_NOTICE = 0, MSG_STYLE_ERROR = 1 };

class CVRNCreatorApp : public fw::App {
public:
    CVRNCreatorApp();
    ~CVRNCreatorApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;

    // "T1", "T2" or "T3" for m_nPrtKey 0 to 2; any other index raises the invalid-argument exception.
    std::string GetPrtKeyName();

    // Configuration file "VRNCreator.ini" beside the program, read anew at every use.
    int GetIniPath(char* buffer, int size);
    int GetIniInt(const char* section, const char* key);
    std::string GetIniString(const char* section, const char* key);
    void WriteIniString(const char* section, const char* key, const char* value);
    BOOL FindSupportPrt(const char* name, int* mode, std::string* found);

    // Catalogue and fonts, in the language of m_szLang.
    std::wstring GetMessageText(TextId id, int errorCode);
    std::wstring GetDlgTitle(int dlgId);
    std::wstring GetFontFaceName();
    BYTE GetFontCharSet();
    void SetDlgFont(fw::Wnd* pWnd, fw::Font* pFont, int nHeight);
    void ResetDlgFont(fw::Wnd* pWnd, fw::Font* pFont, int nHeight);

    // The program's message box with one OK button.
    void ShowMessage(TextId kind, int style, int errorCode);

    // Copies at most 31 characters into m_szLang.
    void SetLang(const char* lang);

    // Creates and starts the log manager; 0 when none could be created.
    int StartLogging();

    // A window of start-up could not be made: logs `what` and gives FALSE (the program ends).
    BOOL FailStartWindow(const char* what);

    HANDLE m_hMutex = nullptr;
    CVRNBaseDlg* m_pMainDlg = nullptr;
    int m_nSerialNo = 0;
    char m_szLang[32] = {};
    char m_szMachineType[64] = {};
    int m_nMode = 0;
    int m_nLevel = 0;
    int m_nPrtKey = -1;
    BOOL m_bInteractive = FALSE;
    BOOL m_bCreated = FALSE;
    std::vector<std::string> m_arrPrtKeyName;
};

// The current application object.
CVRNCreatorApp* GetVRNApp();

// Name of the single-instance lock.
extern const char kInstanceMutexName[];
