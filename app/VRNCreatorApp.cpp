#include "app/VRNCreatorApp.h"

#include <cstring>

#include "app/CleanupBatch.h"
#include "app/CommandLine.h"
#include "app/FolderTrust.h"
#include "app/InputDlg.h"
#include "app/SettingsTrust.h"
#include "creation/CreatorDlg.h"
#include "creation/HostedLibrary.h"
#include "creation/LibraryHost.h"
#include "creation/ScannerLib.h"
#include "folders/DataRoot.h"
#include "folders/FileVersion.h"
#include "folders/FolderWalk.h"
#include "folders/ProgramFolder.h"
#include "framework/Exceptions.h"
#include "framework/Raii.h"
#include "framework/SystemDll.h"
#include "framework/Text.h"
#include "log/LogFolder.h"
#include "log/LogLine.h"
#include "log/LogMgr.h"
#include "res/resource.h"
#include "settings/SelectDlg.h"
#include "ui/Catalogue.h"
#include "ui/InputRules.h"
#include "ui/MainFrame.h"
#include "ui/TitleBar.h"

CVRNCreatorApp* GetVRNApp() { return static_cast<CVRNCreatorApp*>(fw::GetApp()); }

// The product's name is the caption of the framework's error box.
CVRNCreatorApp::CVRNCreatorApp() : fw::App(L"VRNCreator") {}

CVRNCreatorApp::~CVRNCreatorApp() = default;

std::string CVRNCreatorApp::GetPrtKeyName() { return PrtKeyName(*this); }

void CVRNCreatorApp::SetLang(const char* lang) { SetRunLang(*this, lang); }

std::wstring CVRNCreatorApp::GetMessageText(TextId id, int errorCode) { return m_texts.GetMessageText(id, errorCode); }
std::wstring CVRNCreatorApp::GetDlgTitle(DlgId dlgId) { return m_texts.GetDlgTitle(dlgId); }
std::wstring CVRNCreatorApp::GetFontFaceName() { return m_texts.GetFontFaceName(); }
BYTE CVRNCreatorApp::GetFontCharSet() { return m_texts.GetFontCharSet(); }
void CVRNCreatorApp::SetDlgFont(fw::Wnd* pWnd, fw::Font* pFont, int nHeight) {
    m_texts.SetDlgFont(pWnd, pFont, nHeight);
}
void CVRNCreatorApp::ResetDlgFont(fw::Wnd* pWnd, fw::Font* pFont, int nHeight) {
    m_texts.ResetDlgFont(pWnd, pFont, nHeight);
}
void CVRNCreatorApp::ShowMessage(TextId kind, MsgStyle style, int errorCode) { m_texts.ShowMessage(kind, style, errorCode); }

FrameContext CVRNCreatorApp::MakeFrameContext() {
    return FrameContext{*this, m_texts, [this](DlgId dlgId, IPageHost& host, fw::Wnd* frame) {
                            return MakePage(dlgId, host, frame);
                        }};
}

PageContext CVRNCreatorApp::MakePageContext(IPageHost& host) { return PageContext{host, *this, *this, m_texts}; }

namespace {

// The program's pages by number, each made as a child of `f` with the context `c`.
using PagePtr = std::unique_ptr<CPageDlg>;
struct PageMaker {
    DlgId id;
    PagePtr (*make)(fw::Wnd* f, const PageContext& c);
};
PagePtr MakeSettingsPage(fw::Wnd* f, const PageContext& c) {
    return std::make_unique<CVRNSelectDlg>(f, c, ProgramSettingsTrust());
}
PagePtr MakeCreationPage(fw::Wnd* f, const PageContext& c) {
    // [LIBRARY_HOST] is read anew at each decision, as the program reads its configuration.
    IConfig* config = &c.config;
    auto settings = [config] {
        return ReadHostSettings(config->GetIniString(kLibraryHostSection, kHostModeKey),
                                config->GetIniString(kLibraryHostSection, kHostTimeoutKey));
    };
    // A hosted call's wait takes the closes posted to the main frame or its pages at once.
    auto window = []() -> HWND {
        fw::App* app = fw::GetApp();
        return app && app->m_pMainWnd ? app->m_pMainWnd->m_hWnd : nullptr;
    };
    return std::make_unique<CVRNCreatorDlg>(f, c, std::make_unique<CChosenLibrary>(settings, window));
}
const PageMaker kPageMakers[] = {
    {DLG_SETTINGS, MakeSettingsPage},
    {DLG_CREATION, MakeCreationPage},
};

}  // namespace

std::unique_ptr<CPageDlg> MakeProgramPage(DlgId dlgId, fw::Wnd* frame, const PageContext& context) {
    for (const PageMaker& maker : kPageMakers)
        if (maker.id == dlgId) return maker.make(frame, context);
    return nullptr;
}

std::unique_ptr<CPageDlg> CVRNCreatorApp::MakePage(DlgId dlgId, IPageHost& host, fw::Wnd* frame) {
    return MakeProgramPage(dlgId, frame, MakePageContext(host));
}

LogFileChoice ChooseLogFile(char drive, const std::string& folder, const WalkResult& walk) {
    LogFileChoice choice;
    const std::string root = DataRootPath(drive);
    std::string path = folder + "\\VRNCreator.txt";
    if (path.size() >= MAX_PATH) {
        choice.noFile = fw::Format("VRNCreator runs without a log file : the path is too long ( LogFolder=%s )",
                                   folder.c_str());
        return choice;
    }
    switch (walk.refusal) {
    case WalkRefusal::None:
        choice.path = path;
        break;
    case WalkRefusal::Link:
        choice.noFile = fw::Format(
            "VRNCreator runs without a log file : a junction or symbolic link is on its path ( Path=%s )",
            walk.path.c_str());
        break;
    // Each names the folder and what the administrator can do about it: the folder itself
    // is there and could be made, so "cannot be made" would send them the wrong way.
    case WalkRefusal::ForeignOwner:
        choice.noFile = fw::Format(
            "VRNCreator runs without a log file : a folder on its path belongs to another account ( Path=%s ) : an "
            "administrator removes the folder, which the program then makes anew, or makes the Administrators its owner",
            walk.path.c_str());
        break;
    case WalkRefusal::Held:
        choice.noFile = fw::Format(
            "VRNCreator runs without a log file : a folder on its path is held by another program ( Path=%s "
            "LastError=%d ) : close the program that holds it, or sign out the user who runs it, and start VRNCreator "
            "again",
            walk.path.c_str(), static_cast<int>(walk.error));
        break;
    default:
        // Stopped at or above the root: the root itself could not be had.
        choice.noFile = walk.path.size() <= root.size()
                            ? fw::Format("VRNCreator runs without a log file : the data root cannot be made ( DataRoot=%s )",
                                         root.c_str())
                            : fw::Format("VRNCreator runs without a log file : the log folder cannot be made ( DataRoot=%s )",
                                         root.c_str());
        break;
    }
    return choice;
}

int CVRNCreatorApp::StartLogging() {
    const char drive = DataDrive(m_nMode);
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    const std::string folder = LogFolderPath(DataRootPath(drive), now);
    CLogMgr* mgr = CreateLogMgr();
    if (!mgr) return 0;
    // Every folder from the drive's top down is checked and held while the file is opened
    // inside the last one; the day folder then stays held, and each line is written to that
    // same file inside it, so no later line follows a new name.
    CHeldFolders held;
    WalkResult walk = WalkFolderPath(held, folder, true);
    LogFileChoice choice = ChooseLogFile(drive, folder, walk);
    m_driveNote.clear();
    if (walk.noAccessRules)
        m_driveNote = fw::Format("Drive %c: keeps no access rules ( Path=%s ) : folder owners are not judged, links "
                                 "are still refused",
                                 drive, folder.c_str());
    HANDLE file = INVALID_HANDLE_VALUE;
    if (!choice.path.empty()) {
        if (DWORD error = OpenLogFileIn(held.Last(), folder, "VRNCreator.txt", &file)) {
            choice.noFile = fw::Format("VRNCreator runs without a log file : the log file cannot be opened ( Path=%s "
                                       "LastError=%d )",
                                       choice.path.c_str(), static_cast<int>(error));
            choice.path.clear();
        }
    }
    if (choice.path.empty()) {
        // The manager starts without a file; the service desk finds this trace instead.
        ReportErrorEvent("%s", choice.noFile.c_str());
        return 1;
    }
    fw::Handle logFile(file);
    LogConfig config;
    std::memset(&config, 0, sizeof config);
    fw::CopyTruncated(config.szPath, sizeof config.szPath, choice.path.c_str());
    HANDLE dayFolder = nullptr;
    if (!::DuplicateHandle(::GetCurrentProcess(), held.Last(), ::GetCurrentProcess(), &dayFolder, 0, FALSE,
                           DUPLICATE_SAME_ACCESS))
        dayFolder = INVALID_HANDLE_VALUE;
    if (dayFolder == INVALID_HANDLE_VALUE) {
        logFile.Reset();
        ReportErrorEvent("VRNCreator runs without a log file : the log folder cannot be held ( Path=%s LastError=%d )",
                         folder.c_str(), static_cast<int>(::GetLastError()));
        return 1;
    }
    mgr->Start(config, dayFolder, logFile.Release());
    return 1;
}

BOOL CVRNCreatorApp::InitInstance() {
    HardenProcess();
    std::string machineType;
    if (!ChooseMachineType(&machineType)) return FALSE;
    if (!TakeInstanceLock()) return FALSE;
    if (!StartLogging()) return FALSE;
    WriteStartLines(machineType);
    if (!TrustProgramFolder()) return FALSE;
    if (!StartCom()) return FALSE;
    return ShowMainFrame() ? TRUE : FALSE;
}

void CVRNCreatorApp::HardenProcess() {
    // Before anything loads a DLL: the program runs elevated, and a DLL planted in the
    // current folder or on PATH must never be loaded.
    fw::RestrictDllSearch();
    // A drive that is missing or empty (mode 2's D:, a removable one) is reported by the
    // program's own messages: the system's "No disk" box must never come up.
    ::SetErrorMode(::GetErrorMode() | SEM_FAILCRITICALERRORS);
}

bool CVRNCreatorApp::ChooseMachineType(std::string* machineType) {
    CCommandLine cmd;
    ParseCommandLine(cmd);

    m_nSerialNo = cmd.m_nSerialNo;
    fw::CopyTruncated(m_szLang, sizeof m_szLang, cmd.m_szLang);
    m_nMode = cmd.m_nMode;
    m_nLevel = cmd.m_nLevel;
    m_nPrtKey = cmd.m_nPrtKey;
    *machineType = cmd.m_szType;

    const bool argsPresent = ArgCount() != 1;
    bool entryDialog = false;
    if (machineType->empty()) {
        if (argsPresent && !cmd.m_bError) return false;
        entryDialog = true;
    } else if (cmd.m_bError) {
        entryDialog = true;
    }
    if (entryDialog && !AskMachineType(machineType)) return false;

    if (machineType->empty() || m_nMode == MODE_NOT_SUPPORTED) {
        if (!argsPresent || cmd.m_bError) ShowMessage(MSG_UNSUPPORTED_MACHINE, MSG_STYLE_NOTICE, 0);
        return false;
    }

    CopyTruncatedChars(m_szMachineType, sizeof m_szMachineType, machineType->c_str());
    return true;
}

bool CVRNCreatorApp::AskMachineType(std::string* machineType) {
    m_bInteractive = TRUE;
    SetLang(LangOfLocale(::GetUserDefaultLCID()));
    CVRNInputDlg dlg(nullptr);
    INT_PTR answer = dlg.DoModal();
    if (answer == -1) return FailStartWindow("Create Input Dialog");
    if (answer != IDOK) return false;
    // A listed name that could not name a file is refused like an unlisted one.
    if (dlg.GetMode() == MODE_NOT_SUPPORTED || !IsUsableMachineTypeName(dlg.GetMachineType())) {
        ShowMessage(MSG_UNSUPPORTED_MACHINE, MSG_STYLE_NOTICE, 0);
        return false;
    }
    m_nMode = dlg.GetMode();
    *machineType = dlg.GetMachineType();
    return true;
}

bool CVRNCreatorApp::TakeInstanceLock() {
    CInstanceLock::Result lock = m_lock.Take();
    if (lock == CInstanceLock::LOCK_FAILED) {
        ::SetLastError(m_lock.Error());
        return FailStartWindow(fw::Format("%s %s", m_lock.Step(), m_lock.MutexName().c_str()).c_str());
    }
    if (lock == CInstanceLock::LOCK_ALREADY_RUNNING) {
        ShowMessage(MSG_ALREADY_RUNNING, MSG_STYLE_NOTICE, 0);
        return false;
    }
    return true;
}

void CVRNCreatorApp::WriteStartLines(const std::string& machineType) {
    LogTagged("InitInstance", "********** Start VRN Creator [Version : %s] **********", GetVersionText().c_str());
    LogTagged("Initial Values", "SerialNo=%08d Lang=%s Mode=%d Level=%d Target=%s", m_nSerialNo,
              LogSafeText(m_szLang).c_str(), m_nMode, m_nLevel, LogSafeText(machineType).c_str());
    if (!m_lock.Note().empty()) LogTagged("InitInstance", "%s", m_lock.Note().c_str());
    if (!m_driveNote.empty()) LogTagged("InitInstance", "%s", m_driveNote.c_str());
}

bool CVRNCreatorApp::TrustProgramFolder() {
    // Nothing of a folder that another account can change is run or loaded: the program
    // ends before a page could load the scanner library, and shutdown skips the batch file.
    FolderFinding open = CheckProgramFolder();
    if (open.Open()) {
        LogWhole(ProgramFolderOpenLine(open));
        ShowMessage(MSG_PROGRAM_FOLDER_OPEN, MSG_STYLE_ERROR, 0);
        return false;
    }
    return true;
}

bool CVRNCreatorApp::StartCom() {
    HRESULT hr = m_com.Init();
    if (hr != S_OK) {
        LogTagged("InitInstance", "COM Initailize Error : Result=%d LastError=%d", static_cast<int>(hr),
                  static_cast<int>(::GetLastError()));
        return false;
    }
    return true;
}

bool CVRNCreatorApp::ShowMainFrame() {
    try {
        m_pMainDlg.reset(new CVRNBaseDlg(nullptr, MakeFrameContext()));
        // A frame without a window, its pages or its title bar would leave a process
        // that nobody sees, holding the instance lock: end instead.
        if (!m_pMainDlg->Create(IDD_MAIN_FRAME, nullptr)) return FailStartWindow("Create Main Dialog");
        if (!m_pMainDlg->HasPages()) return FailStartWindow("Create Child Dialogs");
        m_pMainDlg->CenterWindow();
        m_pMainWnd = m_pMainDlg.get();
        if (!m_pMainDlg->SetupTitleBar()) return FailStartWindow("Create Title Bar");
        m_pMainDlg->ChangeChildDlg(DLG_SETTINGS);
        m_pMainDlg->ShowWindow(SW_SHOW);
        return true;
    } catch (...) {
        LogTagged("InitInstance", "FAILED : Create Main Dialog Throw Error : LastError=%d",
                  static_cast<int>(::GetLastError()));
        return false;
    }
}

bool CVRNCreatorApp::FailStartWindow(const char* what) {
    DWORD error = ::GetLastError();
    // The entry dialog comes before the log; its failure starts the log for this line.
    if (!GetLogMgr()) StartLogging();
    LogTagged("InitInstance", "FAILED : %s : LastError=%d => end", what, static_cast<int>(error));
    return false;
}

int CVRNCreatorApp::ExitInstance() {
    const std::string folder = GetModuleFolder();
    std::string batch = CleanupBatchPath(folder);
    DWORD error = 0;
    FolderFinding open = CheckProgramFolder();
    if (open.Open()) {
        LogTagged("ExitInstance",
                  "\"del_debug2.bat\" is not started : the program folder is open to other accounts ( Path=%s %s )",
                  open.path.c_str(), open.rule.c_str());
    } else if (!StartCleanupBatch(batch, folder, &error)) {
        LogWhole(CleanupBatchFailedLine(error, batch));
    }

    m_com.Uninit();

    if (m_pMainDlg) {
        m_pMainDlg.reset();
        m_pMainWnd = nullptr;
    }
    m_lock.Close();

    int result = m_bCreated ? 1 : 0;
    if (CLogMgr* log = GetLogMgr()) {
        LogTagged("ExitInstance", "**********  End  VRN Creator : Ret=%d **********", result);
        log->Stop();
        DestroyLogMgr();
    }
    fw::App::ExitInstance();
    return result;
}
