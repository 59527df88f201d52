// PVLX.dll in a process of its own: CHostedLibrary starts the library host (VRNHost64.exe
// or VRNHost32.exe) and forwards each of the nine operations to it over two anonymous
// pipes; CChosenLibrary is the library the creation page is given, which decides at each
// load, from [LIBRARY_HOST] of the configuration and the library's file, whether the
// library runs in this process (CPvlxLibrary, exactly as without a host) or in its host.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "creation/HostWire.h"
#include "creation/LibraryHost.h"
#include "creation/PhasePause.h"
#include "creation/ScannerLib.h"
#include "framework/Raii.h"

// How the caller's thread waits for a hosted call: for one of `count` handles, at most
// `ms` milliseconds (PaintOnlyWait on the program's window thread).
typedef std::function<WaitResult(const HANDLE* handles, DWORD count, DWORD ms)> HostWait;

// Exit codes the program gives a host it ends.
const UINT kHostEndedForTimeout = 0x5AFE0001;
const UINT kHostEndedCutShort = 0x5AFE0002;
const UINT kHostEndedForBadAnswer = 0x5AFE0003;

class CHostedLibrary : public IScannerLib {
public:
    // `hostPath`: the host program's full path (it loads the PVLX.dll of its own folder);
    // `timeoutSeconds`: how long one call may take.
    CHostedLibrary(std::string hostPath, int timeoutSeconds, HostWait wait);
    ~CHostedLibrary() override;
    CHostedLibrary(const CHostedLibrary&) = delete;
    CHostedLibrary& operator=(const CHostedLibrary&) = delete;

    // Starts the host when none runs and has it load the library; cheap once it has.
    ScannerLoad Load() override;
    int Open(PvlxOpenParam* param) override;
    int ParamSet(PvlxScanParam* param) override;
    int ScanID(PvlxScanIdParam* param) override;
    int ScanScale() override;
    int Scan(int32_t param) override;
    int ScanSts(ScanStatus* status) override;
    int GetID(char* id) override;
    int Get(TableData* data) override;
    int Close() override;
    HostFailure LastHostFailure() const override { return m_failure; }

    // A host runs that has loaded the library.
    bool Ready() const { return m_host && m_loaded; }
    const std::string& HostPath() const { return m_hostPath; }
    int TimeoutSeconds() const { return m_timeoutSeconds; }

private:
    struct Host;
    struct CallJob;
    static DWORD WINAPI RunCall(void* job);
    // Starts the host, suspended until it is in its job; false with the system's error.
    bool StartHost(DWORD* error);
    // Ends the host (and anything it started) at once with `exitCode`; its handles stay
    // until ForgetHost, since a call may still wait on them.
    void EndHost(UINT exitCode);
    void ForgetHost();
    // One exchange: false with m_failure set when the host failed the call.
    bool Call(HostOp op, const void* payload, uint32_t size, uint32_t tableBytes, HostAnswer* answer);
    void Fail(HostFault fault, HostOp op, DWORD exitCode = 0);
    // A call whose answer is the record it passed: the record is copied back.
    int RecordCall(HostOp op, void* record, uint32_t size);

    std::string m_hostPath;
    int m_timeoutSeconds;
    HostWait m_wait;
    std::unique_ptr<Host> m_host;
    bool m_loaded = false;
    ScannerLoad m_load;        // what the host's load said, for every later Load
    bool m_busy = false;       // a call waits for its answer
    bool m_cutShort = false;   // a call arriving meanwhile ended the host
    HostFailure m_failure;
};

// The library the creation page is given. `folder`: where PVLX.dll and the hosts lie (the
// program's folder by default); `settings` reads [LIBRARY_HOST] anew for each decision;
// `window` names the window whose posted closes a hosted call's wait takes at once.
class CChosenLibrary : public IScannerLib {
public:
    CChosenLibrary(std::function<HostSettings()> settings, std::function<HWND()> window,
                   const std::string& folder = std::string());
    ~CChosenLibrary() override;

    // In this process once loaded there, the decision is not made again; a hosted library
    // whose host has ended is decided anew.
    ScannerLoad Load() override;
    int Open(PvlxOpenParam* param) override;
    int ParamSet(PvlxScanParam* param) override;
    int ScanID(PvlxScanIdParam* param) override;
    int ScanScale() override;
    int Scan(int32_t param) override;
    int ScanSts(ScanStatus* status) override;
    int GetID(char* id) override;
    int Get(TableData* data) override;
    int Close() override;
    HostFailure LastHostFailure() const override;

private:
    std::string m_folder;
    std::function<HostSettings()> m_settings;
    std::function<HWND()> m_window;
    CPvlxLibrary m_inProcess;
    bool m_inProcessLoaded = false;
    std::unique_ptr<CHostedLibrary> m_hosted;
    IScannerLib* m_current = nullptr;  // the one the last load chose; null before
};
