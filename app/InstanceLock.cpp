#include "app/InstanceLock.h"

#include "framework/Text.h"

const char kInstanceMutexName[] = "TW482_VRNCREATOR_MTX";
const wchar_t kInstanceNamespace[] = L"VRNCreator";

namespace {

typedef HANDLE(WINAPI* CreateBoundaryFn)(LPCWSTR, ULONG);
typedef BOOL(WINAPI* AddSidFn)(HANDLE*, PSID);
typedef VOID(WINAPI* DeleteBoundaryFn)(HANDLE);
typedef HANDLE(WINAPI* CreateNamespaceFn)(LPSECURITY_ATTRIBUTES, LPVOID, LPCWSTR);
typedef HANDLE(WINAPI* OpenNamespaceFn)(LPVOID, LPCWSTR);
typedef BOOLEAN(WINAPI* CloseNamespaceFn)(HANDLE, ULONG);

template <typename Fn>
Fn Kernel32(const char* name) {
    HMODULE kernel = ::GetModuleHandleA("kernel32.dll");
    return kernel ? reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(kernel, name))) : nullptr;
}

class SystemCalls : public IInstanceLockCalls {
public:
    HANDLE CreateAdminBoundary(const wchar_t* name) override {
        auto create = Kernel32<CreateBoundaryFn>("CreateBoundaryDescriptorW");
        auto add = Kernel32<AddSidFn>("AddSIDToBoundaryDescriptor");
        if (!create || !add) {
            ::SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
            return nullptr;
        }
        HANDLE boundary = create(name, 0);
        if (!boundary) return nullptr;
        BYTE sid[SECURITY_MAX_SID_SIZE];
        DWORD size = sizeof sid;
        if (!::CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, sid, &size) || !add(&boundary, sid)) {
            DWORD error = ::GetLastError();
            DeleteBoundary(boundary);
            ::SetLastError(error);
            return nullptr;
        }
        return boundary;
    }
    void DeleteBoundary(HANDLE boundary) override {
        if (auto del = Kernel32<DeleteBoundaryFn>("DeleteBoundaryDescriptor")) del(boundary);
    }
    HANDLE CreateNamespace(HANDLE boundary, const wchar_t* alias) override {
        auto create = Kernel32<CreateNamespaceFn>("CreatePrivateNamespaceW");
        if (!create) {
            ::SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
            return nullptr;
        }
        HANDLE ns = nullptr;
        DWORD error = 0;
        {
            // Administrators and SYSTEM only.
            fw::SddlAttributes rule;
            if (!rule.Build("D:P(A;;GA;;;BA)(A;;GA;;;SY)")) return nullptr;
            ns = create(rule.Get(), boundary, alias);
            error = ::GetLastError();
        }
        // The caller reads the creation's error: freeing the rule must not change it.
        ::SetLastError(error);
        return ns;
    }
    HANDLE OpenNamespace(HANDLE boundary, const wchar_t* alias) override {
        auto open = Kernel32<OpenNamespaceFn>("OpenPrivateNamespaceW");
        if (!open) {
            ::SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
            return nullptr;
        }
        return open(boundary, alias);
    }
    void CloseNamespace(HANDLE ns) override {
        if (auto close = Kernel32<CloseNamespaceFn>("ClosePrivateNamespace")) close(ns, 0);
    }
    HANDLE CreateMutexNamed(const std::string& name) override { return ::CreateMutexA(nullptr, FALSE, name.c_str()); }
};

}  // namespace

IInstanceLockCalls& SystemInstanceLockCalls() {
    static SystemCalls calls;
    return calls;
}

CInstanceLock::CInstanceLock(IInstanceLockCalls& calls) : m_calls(calls) {}

CInstanceLock::~CInstanceLock() { Close(); }

// Expects an object that holds nothing, since m_boundary is overwritten without being closed.
// Whatever the result, handles obtained so far stay open until Release or the destructor.
CInstanceLock::Result CInstanceLock::Take() {
    m_name = kInstanceMutexName;
    m_boundary = m_calls.CreateAdminBoundary(kInstanceNamespace);
    if (!m_boundary) {
        // No private namespaces here: the plain name, as any account could make it.
        m_note = fw::Format("Instance lock without a private namespace ( LastError=%lu ) : the plain name %s is used",
                            static_cast<unsigned long>(::GetLastError()), kInstanceMutexName);
    } else {
        m_namespace = m_calls.CreateNamespace(m_boundary, kInstanceNamespace);
        if (!m_namespace) {
            DWORD error = ::GetLastError();
            // Another instance made it: open it to find its lock.
            if (error == ERROR_ALREADY_EXISTS) m_namespace = m_calls.OpenNamespace(m_boundary, kInstanceNamespace);
            if (!m_namespace) {
                // Reports the call that really failed: if creating gives ERROR_ALREADY_EXISTS and
                // opening then gives 5, the error is 5 from OpenPrivateNamespace; if creating
                // itself gives 5, it is 5 from CreatePrivateNamespace. Neither case falls back to
                // the plain name.
                m_error = error == ERROR_ALREADY_EXISTS ? ::GetLastError() : error;
                m_step = error == ERROR_ALREADY_EXISTS ? "OpenPrivateNamespace" : "CreatePrivateNamespace";
                return LOCK_FAILED;
            }
        }
        // The namespace's alias serves as prefix, giving "VRNCreator\TW482_VRNCREATOR_MTX".
        m_name = fw::Narrow(kInstanceNamespace) + "\\" + kInstanceMutexName;
    }
    m_mutex.Reset(m_calls.CreateMutexNamed(m_name));
    // Needed on success too: CreateMutexA returns a valid handle to an existing mutex and tells
    // only through ERROR_ALREADY_EXISTS that it was not new.
    DWORD error = ::GetLastError();
    if (!m_mutex) {
        m_error = error;
        m_step = "CreateMutex";
        return LOCK_FAILED;
    }
    if (error == ERROR_ALREADY_EXISTS) return LOCK_ALREADY_RUNNING;
    // Without a namespace the lock itself already bears the plain name, so there is nothing more
    // to show.
    if (m_namespace) ShowToOtherPrograms();
    return LOCK_TAKEN;
}

void CInstanceLock::ShowToOtherPrograms() {
    // Any account may have made this name first: whatever is there is only kept open.
    m_shown.Reset(m_calls.CreateMutexNamed(kInstanceMutexName));
    if (!m_shown)
        m_note = fw::Format("@@@ ERROR : Failed to CreateMutex %s for other programs ( LastError=%lu ) : they do not "
                            "see this instance running @@@",
                            kInstanceMutexName, static_cast<unsigned long>(::GetLastError()));
}

void CInstanceLock::Close() {
    if (m_mutex) {
        ::ReleaseMutex(m_mutex);
        m_mutex.Reset();
    }
    m_shown.Reset();
    if (m_namespace) {
        m_calls.CloseNamespace(m_namespace);
        m_namespace = nullptr;
    }
    if (m_boundary) {
        m_calls.DeleteBoundary(m_boundary);
        m_boundary = nullptr;
    }
}
