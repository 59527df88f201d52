#include "creation/HostedLibrary.h"

#include <cstring>
#include <vector>

#include "folders/ProgramFolder.h"
#include "framework/Text.h"

namespace {

// Each pipe holds a whole request, and an answer but for a large table.
const DWORD kPipeBytes = 65536;
// How long the end of a host that has been ended, or of the thread that waited for its
// answer, is waited for: both follow at once, unless the system is badly stuck.
const DWORD kEndWaitMs = 5000;

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.find_last_of('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The owner of a process's attribute list.
class AttributeList {
public:
    explicit AttributeList(DWORD count) {
        SIZE_T bytes = 0;
        ::InitializeProcThreadAttributeList(nullptr, count, 0, &bytes);
        m_bytes.resize(bytes);
        if (bytes && ::InitializeProcThreadAttributeList(Get(), count, 0, &bytes)) m_ready = true;
    }
    ~AttributeList() {
        if (m_ready) ::DeleteProcThreadAttributeList(Get());
    }
    AttributeList(const AttributeList&) = delete;
    AttributeList& operator=(const AttributeList&) = delete;
    bool Ready() const { return m_ready; }
    LPPROC_THREAD_ATTRIBUTE_LIST Get() { return reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(m_bytes.data()); }

private:
    std::vector<char> m_bytes;
    bool m_ready = false;
};

// Makes `handles` inheritable while it lives, and no longer afterwards.
class InheritableWhile {
public:
    InheritableWhile(const HANDLE* handles, size_t count) : m_handles(handles), m_count(count) {
        for (size_t i = 0; i < m_count; ++i) ::SetHandleInformation(m_handles[i], HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    }
    ~InheritableWhile() {
        for (size_t i = 0; i < m_count; ++i) ::SetHandleInformation(m_handles[i], HANDLE_FLAG_INHERIT, 0);
    }
    InheritableWhile(const InheritableWhile&) = delete;
    InheritableWhile& operator=(const InheritableWhile&) = delete;

private:
    const HANDLE* m_handles;
    size_t m_count;
};

}  // namespace

struct CHostedLibrary::Host {
    fw::Handle job;
    fw::Handle process;
    DWORD pid = 0;
    // Shared with the thread of a call, which may outlive a call that gave up on it.
    std::shared_ptr<fw::Handle> toHost;
    std::shared_ptr<fw::Handle> fromHost;
};

// One exchange, done by a thread of its own: anonymous pipes know no overlapped reads, so
// the window's thread waits for this thread (and for the host) instead of a read.
struct CHostedLibrary::CallJob {
    std::vector<uint8_t> request;
    HostOp op = HostOp::Load;
    uint32_t tableBytes = 0;
    std::shared_ptr<fw::Handle> toHost;
    std::shared_ptr<fw::Handle> fromHost;
    FrameRead result = FrameRead::Broken;
    HostAnswer answer;
};

DWORD WINAPI CHostedLibrary::RunCall(void* arg) {
    // The thread holds its share of the job until it ends.
    std::unique_ptr<std::shared_ptr<CallJob>> held(static_cast<std::shared_ptr<CallJob>*>(arg));
    CallJob& job = **held;
    try {
        if (PipeWriter(job.toHost->Get())(job.request.data(), job.request.size()))
            job.result = ReadAnswer(PipeReader(job.fromHost->Get()), job.op, job.tableBytes, &job.answer);
    } catch (...) {
        job.result = FrameRead::Bad;
    }
    return 0;
}

CHostedLibrary::CHostedLibrary(std::string hostPath, int timeoutSeconds, HostWait wait)
    : m_hostPath(std::move(hostPath)), m_timeoutSeconds(timeoutSeconds), m_wait(std::move(wait)) {}

CHostedLibrary::~CHostedLibrary() {
    if (!m_host) return;
    // Closing its request pipe ends the host once it has done its call; a host stuck in
    // the library goes with its job.
    m_host->toHost.reset();
    ::WaitForSingleObject(m_host->process, kEndWaitMs);
    ForgetHost();
}

bool CHostedLibrary::StartHost(DWORD* error) {
    SECURITY_ATTRIBUTES plain = {sizeof plain, nullptr, FALSE};
    HANDLE read = nullptr, write = nullptr;
    if (!::CreatePipe(&read, &write, &plain, kPipeBytes)) return *error = ::GetLastError(), false;
    fw::Handle hostIn(read), toHost(write);
    if (!::CreatePipe(&read, &write, &plain, kPipeBytes)) return *error = ::GetLastError(), false;
    fw::Handle fromHost(read), hostOut(write);

    // The host and whatever it starts go when the job's one handle, the program's, closes:
    // also when the program itself is ended.
    fw::Handle job(::CreateJobObjectA(nullptr, nullptr));
    if (!job) return *error = ::GetLastError(), false;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits))
        return *error = ::GetLastError(), false;

    // Only the host's two pipe ends are inherited, and only by the host: they are
    // inheritable for this one start, and the attribute list names them as all it gets.
    const HANDLE inherited[] = {hostIn.Get(), hostOut.Get()};
    AttributeList attributes(1);
    if (!attributes.Ready() || !::UpdateProcThreadAttribute(attributes.Get(), 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                                            const_cast<HANDLE*>(inherited), sizeof inherited,
                                                            nullptr, nullptr))
        return *error = ::GetLastError(), false;
    std::string commandLine = fw::Format("\"%s\" /in=%llu /out=%llu", m_hostPath.c_str(),
                                         static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(inherited[0])),
                                         static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(inherited[1])));
    std::vector<char> command(commandLine.begin(), commandLine.end());
    command.push_back('\0');
    STARTUPINFOEXA start = {};
    start.StartupInfo.cb = sizeof start;
    start.StartupInfo.dwFlags = STARTF_FORCEOFFFEEDBACK;
    start.lpAttributeList = attributes.Get();
    PROCESS_INFORMATION made = {};
    const std::string folder = FolderOf(m_hostPath);
    BOOL started;
    {
        InheritableWhile during(inherited, 2);
        // Suspended until it is in its job: it runs no line outside it.
        started = ::CreateProcessA(m_hostPath.c_str(), command.data(), nullptr, nullptr, TRUE,
                                   CREATE_SUSPENDED | CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT, nullptr,
                                   folder.empty() ? nullptr : folder.c_str(), &start.StartupInfo, &made);
        if (!started) *error = ::GetLastError();
    }
    if (!started) return false;
    fw::Handle process(made.hProcess), thread(made.hThread);
    if (!::AssignProcessToJobObject(job, process)) {
        *error = ::GetLastError();
        ::TerminateProcess(process, kHostEndedCutShort);
        return false;
    }
    ::ResumeThread(thread);

    m_host = std::make_unique<Host>();
    m_host->job = std::move(job);
    m_host->process = std::move(process);
    m_host->pid = made.dwProcessId;
    m_host->toHost = std::make_shared<fw::Handle>(toHost.Release());
    m_host->fromHost = std::make_shared<fw::Handle>(fromHost.Release());
    return true;
}

void CHostedLibrary::EndHost(UINT exitCode) {
    if (m_host) ::TerminateJobObject(m_host->job, exitCode);
}

void CHostedLibrary::ForgetHost() {
    // Closing the job ends whatever of it is left.
    m_host.reset();
    m_loaded = false;
}

void CHostedLibrary::Fail(HostFault fault, HostOp op, DWORD exitCode) {
    m_failure.fault = fault;
    m_failure.call = HostOpName(op);
    m_failure.seconds = m_timeoutSeconds;
    m_failure.exitCode = exitCode;
    m_failure.host = m_hostPath;
    m_failure.hostPid = m_host ? m_host->pid : 0;
}

bool CHostedLibrary::Call(HostOp op, const void* payload, uint32_t size, uint32_t tableBytes, HostAnswer* answer) {
    if (m_busy) {
        // A call while another waits for its answer (a close reaching the page during the
        // wait): the host goes, and both calls fail.
        m_cutShort = true;
        EndHost(kHostEndedCutShort);
        Fail(HostFault::CutShort, op);
        return false;
    }
    m_failure = HostFailure();
    if (!m_host) return false;

    auto job = std::make_shared<CallJob>();
    job->request = EncodeRequest(op, payload, size);
    job->op = op;
    job->tableBytes = tableBytes;
    job->toHost = m_host->toHost;
    job->fromHost = m_host->fromHost;
    auto* share = new std::shared_ptr<CallJob>(job);
    fw::Handle thread(::CreateThread(nullptr, 0, RunCall, share, 0, nullptr));
    if (!thread) {
        delete share;
        EndHost(kHostEndedCutShort);
        Fail(HostFault::CutShort, op);
        ForgetHost();
        return false;
    }

    m_busy = true;
    m_cutShort = false;
    const HANDLE handles[2] = {thread.Get(), m_host->process.Get()};
    const WaitResult waited = m_wait(handles, 2, static_cast<DWORD>(m_timeoutSeconds) * 1000);
    m_busy = false;
    const bool answered = waited.end == WaitEnd::Signalled && waited.index == 0;
    if (!answered) {
        if (waited.end == WaitEnd::TimeUp)
            EndHost(kHostEndedForTimeout);
        else if (waited.end != WaitEnd::Signalled)
            EndHost(kHostEndedCutShort);
        ::WaitForSingleObject(thread, kEndWaitMs);
    }
    // The job's fields are read only once its thread has ended.
    const bool threadDone = ::WaitForSingleObject(thread, 0) == WAIT_OBJECT_0;
    if (m_cutShort || waited.end == WaitEnd::WindowGone || waited.end == WaitEnd::Quit) {
        Fail(HostFault::CutShort, op);
        ForgetHost();
        return false;
    }
    if (waited.end == WaitEnd::TimeUp) {
        Fail(HostFault::NoAnswer, op);
        ForgetHost();
        return false;
    }
    if (threadDone && job->result == FrameRead::Ok) {
        *answer = std::move(job->answer);
        return true;
    }
    if (threadDone && job->result == FrameRead::Bad) {
        EndHost(kHostEndedForBadAnswer);
        Fail(HostFault::BadAnswer, op);
        ForgetHost();
        return false;
    }
    // The pipe broke: the host has ended, or is ending.
    DWORD exitCode = STILL_ACTIVE;
    if (::WaitForSingleObject(m_host->process, kEndWaitMs) == WAIT_OBJECT_0) ::GetExitCodeProcess(m_host->process, &exitCode);
    Fail(HostFault::HostEnded, op, exitCode);
    ForgetHost();
    return false;
}

ScannerLoad CHostedLibrary::Load() {
    if (Ready() && !m_busy) {
        m_failure = HostFailure();
        ScannerLoad load = m_load;
        load.fresh = false;
        return load;
    }
    ScannerLoad result;
    result.path = FolderOf(m_hostPath) + "\\" + kScannerLibName;
    result.host = m_hostPath;
    if (!m_host && !m_busy) {
        m_failure = HostFailure();
        DWORD error = 0;
        if (!StartHost(&error)) {
            result.lastError = error;
            result.hostProblem = fw::Format("the library host %s could not be started ( LastError=%lu )",
                                            NameOf(m_hostPath).c_str(), static_cast<unsigned long>(error));
            return result;
        }
    }
    HostAnswer answer;
    if (!Call(HostOp::Load, nullptr, 0, 0, &answer)) return result;
    ScannerLoad load;
    if (!DecodeScannerLoad(answer.payload, &load)) {
        EndHost(kHostEndedForBadAnswer);
        Fail(HostFault::BadAnswer, HostOp::Load);
        ForgetHost();
        return result;
    }
    load.host = m_hostPath;
    load.hostPid = m_host->pid;
    if (!load.ok) {
        // A host whose library cannot be used ends by itself; the next load starts anew.
        ::WaitForSingleObject(m_host->process, kEndWaitMs);
        ForgetHost();
        return load;
    }
    m_loaded = true;
    m_load = load;
    return load;
}

int CHostedLibrary::RecordCall(HostOp op, void* record, uint32_t size) {
    HostAnswer answer;
    if (!Call(op, record, size, 0, &answer)) return CPvlxLibrary::kNotLoaded;
    if (size) std::memcpy(record, answer.payload.data(), size);
    return answer.code;
}

int CHostedLibrary::Open(PvlxOpenParam* param) { return RecordCall(HostOp::Open, param, sizeof *param); }
int CHostedLibrary::ParamSet(PvlxScanParam* param) { return RecordCall(HostOp::ParamSet, param, sizeof *param); }
int CHostedLibrary::ScanID(PvlxScanIdParam* param) { return RecordCall(HostOp::ScanID, param, sizeof *param); }
int CHostedLibrary::ScanScale() { return RecordCall(HostOp::ScanScale, nullptr, 0); }
int CHostedLibrary::ScanSts(ScanStatus* status) { return RecordCall(HostOp::ScanSts, status, sizeof *status); }
int CHostedLibrary::GetID(char* id) { return RecordCall(HostOp::GetID, id, kChartIdBufferSize); }

int CHostedLibrary::Scan(int32_t param) {
    HostAnswer answer;
    if (!Call(HostOp::Scan, &param, sizeof param, 0, &answer)) return CPvlxLibrary::kNotLoaded;
    return answer.code;
}

int CHostedLibrary::Get(TableData* data) {
    // The host fills a zeroed buffer of the same size; its answer is refused unless it is
    // exactly that size (ReadAnswer), so it never runs past the program's buffer.
    if (!data || !data->DataPtr || data->DataSize <= 0) {
        m_failure = HostFailure();
        return CPvlxLibrary::kNotLoaded;
    }
    const uint32_t bytes = static_cast<uint32_t>(data->DataSize);
    HostAnswer answer;
    if (!Call(HostOp::Get, &data->DataSize, sizeof data->DataSize, bytes, &answer)) return CPvlxLibrary::kNotLoaded;
    std::memcpy(&data->DataSize, answer.payload.data(), sizeof data->DataSize);
    std::memcpy(data->DataPtr, answer.payload.data() + sizeof(int32_t), bytes);
    return answer.code;
}

int CHostedLibrary::Close() {
    // Nothing to close without a host (as a library that is not loaded).
    if (!m_host && !m_busy) {
        m_failure = HostFailure();
        return CPvlxLibrary::kNotLoaded;
    }
    return RecordCall(HostOp::Close, nullptr, 0);
}

CChosenLibrary::CChosenLibrary(std::function<HostSettings()> settings, std::function<HWND()> window,
                               const std::string& folder)
    : m_folder(folder.empty() ? GetModuleFolder() : folder),
      m_settings(std::move(settings)),
      m_window(std::move(window)),
      m_inProcess(m_folder) {}

CChosenLibrary::~CChosenLibrary() = default;

ScannerLoad CChosenLibrary::Load() {
    if (m_current == &m_inProcess && m_inProcessLoaded) return m_inProcess.Load();
    if (m_current && m_current == m_hosted.get() && m_hosted->Ready()) return m_hosted->Load();

    const HostSettings settings = m_settings ? m_settings() : HostSettings();
    const HostPlan plan = PlanLibraryHost(m_folder, settings.mode);
    ScannerLoad load;
    if (!plan.place.hosted) {
        m_current = &m_inProcess;
        load = m_inProcess.Load();
        m_inProcessLoaded = load.ok;
    } else if (!plan.hostPresent) {
        m_current = nullptr;
        load = MissingHostLoad(m_folder, plan, settings.mode);
    } else {
        if (!m_hosted || m_hosted->HostPath() != plan.hostPath ||
            m_hosted->TimeoutSeconds() != settings.timeoutSeconds) {
            std::function<HWND()> window = m_window;
            m_hosted = std::make_unique<CHostedLibrary>(
                plan.hostPath, settings.timeoutSeconds, [window](const HANDLE* handles, DWORD count, DWORD ms) {
                    return PaintOnlyWait(ms, window ? window() : nullptr, handles, count);
                });
        }
        m_current = m_hosted.get();
        load = m_hosted->Load();
    }
    load.refused = settings.refused;
    return load;
}

int CChosenLibrary::Open(PvlxOpenParam* param) { return m_current ? m_current->Open(param) : CPvlxLibrary::kNotLoaded; }
int CChosenLibrary::ParamSet(PvlxScanParam* param) {
    return m_current ? m_current->ParamSet(param) : CPvlxLibrary::kNotLoaded;
}
int CChosenLibrary::ScanID(PvlxScanIdParam* param) {
    return m_current ? m_current->ScanID(param) : CPvlxLibrary::kNotLoaded;
}
int CChosenLibrary::ScanScale() { return m_current ? m_current->ScanScale() : CPvlxLibrary::kNotLoaded; }
int CChosenLibrary::Scan(int32_t param) { return m_current ? m_current->Scan(param) : CPvlxLibrary::kNotLoaded; }
int CChosenLibrary::ScanSts(ScanStatus* status) {
    return m_current ? m_current->ScanSts(status) : CPvlxLibrary::kNotLoaded;
}
int CChosenLibrary::GetID(char* id) { return m_current ? m_current->GetID(id) : CPvlxLibrary::kNotLoaded; }
int CChosenLibrary::Get(TableData* data) { return m_current ? m_current->Get(data) : CPvlxLibrary::kNotLoaded; }
int CChosenLibrary::Close() { return m_current ? m_current->Close() : CPvlxLibrary::kNotLoaded; }
HostFailure CChosenLibrary::LastHostFailure() const { return m_current ? m_current->LastHostFailure() : HostFailure(); }
