// The application object: start-up and shutdown, the values of the run, the
// configuration file and the texts. It makes the main frame and gives it the maker of the
// pages; each page gets what it needs (PageContext) when it is made, so nothing below
// app/ reaches the application object.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "app/InstanceLock.h"
#include "folders/FolderWalk.h"
#include "framework/App.h"
#include "framework/ComInit.h"
#include "framework/Raii.h"
#include "ui/MainFrame.h"
#include "ui/Page.h"
#include "ui/RunValues.h"
#include "ui/TextId.h"
#include "ui/Texts.h"

// The log file in today's log folder `folder`, after the walk down to it: its path, or,
// when there is none, the reason for the event log (no root, no folder, a junction or
// symbolic link or a folder of another account on the way, a path too long).
struct LogFileChoice {
    std::string path;
    std::string noFile;
};
LogFileChoice ChooseLogFile(char drive, const std::string& folder, const WalkResult& walk);

// Makes the program's page `dlgId` (one entry per page in kPageMakers), a child of `frame`
// with `context`; null for a number that has no page.
std::unique_ptr<CPageDlg> MakeProgramPage(DlgId dlgId, fw::Wnd* frame, const PageContext& context);

class CVRNCreatorApp : public fw::App, public RunValues, public IConfig {
public:
    CVRNCreatorApp();
    ~CVRNCreatorApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;

    // "T1", "T2" or "T3" for m_nPrtKey 0 to 2; any other index raises the invalid-argument exception.
    std::string GetPrtKeyName();

    // Configuration file "VRNCreator.ini" beside the program, read anew at every use.
    int GetIniPath(char* buffer, int size);
    int GetIniInt(const char* section, const char* key) override;
    std::string GetIniString(const char* section, const char* key) override;
    void WriteIniString(const char* section, const char* key, const char* value) override;
    BOOL FindSupportPrt(const char* name, RunMode* mode, std::string* found);

    // Catalogue and fonts, in the language of m_szLang (forwarded to m_texts).
    std::wstring GetMessageText(TextId id, int errorCode);
    std::wstring GetDlgTitle(DlgId dlgId);
    std::wstring GetFontFaceName();
    BYTE GetFontCharSet();
    void SetDlgFont(fw::Wnd* pWnd, fw::Font* pFont, int nHeight);
    void ResetDlgFont(fw::Wnd* pWnd, fw::Font* pFont, int nHeight);

    // The program's message box with one OK button.
    void ShowMessage(TextId kind, MsgStyle style, int errorCode);

    // Copies at most 31 characters into m_szLang.
    void SetLang(const char* lang);

    // Creates and starts the log manager; 0 when none could be created.
    int StartLogging();

    // A window of start-up could not be made: logs `what` and gives false (the program ends).
    bool FailStartWindow(const char* what);

    // What the main frame is given: the values, the texts and the maker of the pages.
    FrameContext MakeFrameContext();
    // What a page hosted by `host` is given.
    PageContext MakePageContext(IPageHost& host);
    // Makes page `dlgId` hosted by `host`, child of `frame` (MakeProgramPage).
    std::unique_ptr<CPageDlg> MakePage(DlgId dlgId, IPageHost& host, fw::Wnd* frame);

    CInstanceLock m_lock;  // the single-instance lock
    // Logged after the start banner: the data root lies on a drive without access rules.
    std::string m_driveNote;
    fw::ComInit m_com;     // COM of the user-interface thread, for the folder browser
    std::unique_ptr<CVRNBaseDlg> m_pMainDlg;
    // The catalogue in the language and level of this object's values.
    CLanguageTexts m_texts{*this};

private:
    // The steps of InitInstance, in their order. A step that returns false has shown its
    // message or written its log line, if any, and the program ends.

    // No DLL planted beside the program is loaded, and no system box asks for a disk.
    void HardenProcess();
    // The command line's values, and the machine type from it or from the entry dialog
    // (AskMachineType); kept in m_szMachineType, and whole in `machineType`.
    bool ChooseMachineType(std::string* machineType);
    bool AskMachineType(std::string* machineType);
    bool TakeInstanceLock();
    // The start banner, the start values and the notes of the lock and the data drive.
    void WriteStartLines(const std::string& machineType);
    // False when another account can change the program folder or what runs from it.
    bool TrustProgramFolder();
    bool StartCom();
    // The main frame with its pages and title bar, showing the settings page.
    bool ShowMainFrame();
};

// The current application object.
CVRNCreatorApp* GetVRNApp();

