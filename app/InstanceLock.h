// The single-instance lock. The program runs elevated; a lock under a plain name could be
// made first by any account, which would keep the program from starting. So the lock's
// mutex lives in a private namespace bound to the Administrators group, which only a
// process of an administrator can make or open. Beside it the program makes the mutex of
// the plain name as well, only for other programs (a site's script, the maker's tools)
// that look for a running VRNCreator by that name: it decides nothing. Where the system
// lacks private namespaces the plain name is the lock, and the lock says so (Note()).
#pragma once
#include <string>

#include "framework/Raii.h"
#include "framework/Win.h"

// Name of the lock's mutex (inside the namespace, or alone where there is none).
extern const char kInstanceMutexName[];
// Alias of the private namespace.
extern const wchar_t kInstanceNamespace[];

// The system calls the lock makes; each sets the thread's last error as the system does.
class IInstanceLockCalls {
public:
    virtual ~IInstanceLockCalls() = default;
    // A boundary descriptor named `name` holding the Administrators group's SID; null when
    // the system has no boundary descriptors.
    virtual HANDLE CreateAdminBoundary(const wchar_t* name) = 0;
    virtual void DeleteBoundary(HANDLE boundary) = 0;
    // Private namespace `alias` within `boundary`, open to Administrators and SYSTEM only.
    virtual HANDLE CreateNamespace(HANDLE boundary, const wchar_t* alias) = 0;
    virtual HANDLE OpenNamespace(HANDLE boundary, const wchar_t* alias) = 0;
    virtual void CloseNamespace(HANDLE ns) = 0;
    // A mutex, not owned, with default security.
    virtual HANDLE CreateMutexNamed(const std::string& name) = 0;
};

// The system's calls, looked up at run time (absent on older systems and under Wine 8).
IInstanceLockCalls& SystemInstanceLockCalls();

class CInstanceLock {
public:
    enum Result { LOCK_TAKEN, LOCK_ALREADY_RUNNING, LOCK_FAILED };

    explicit CInstanceLock(IInstanceLockCalls& calls = SystemInstanceLockCalls());
    ~CInstanceLock();
    CInstanceLock(const CInstanceLock&) = delete;
    CInstanceLock& operator=(const CInstanceLock&) = delete;

    // Makes the lock's mutex. LOCK_ALREADY_RUNNING: another instance holds it.
    // LOCK_FAILED: no mutex (Error() tells why; Step() names the call that failed).
    // A lock taken in the namespace also makes the plain-named mutex for other programs;
    // that one existing already changes nothing, and failing to make it is only noted.
    Result Take();
    // The log line's text when the plain name had to be used or the plain-named mutex
    // for other programs could not be made; empty otherwise.
    const std::string& Note() const { return m_note; }
    DWORD Error() const { return m_error; }
    const char* Step() const { return m_step; }
    // Name of the mutex made or tried.
    const std::string& MutexName() const { return m_name; }
    // Closes the mutexes, then the namespace and the boundary.
    void Close();
    bool Held() const { return static_cast<bool>(m_mutex); }

private:
    // Makes the plain-named mutex beside the namespace's lock.
    void ShowToOtherPrograms();

    IInstanceLockCalls& m_calls;
    HANDLE m_boundary = nullptr;
    HANDLE m_namespace = nullptr;
    fw::Handle m_mutex;
    fw::Handle m_shown;  // the plain-named mutex that only shows other programs we run
    std::string m_note;
    std::string m_name;
    DWORD m_error = 0;
    const char* m_step = "";
};
