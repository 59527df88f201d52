#include "creation/ScannerLib.h"

#include <cstdio>
#include <type_traits>

#include "folders/ProgramFolder.h"
#include "framework/SystemDll.h"

const char kScannerLibName[] = "PVLX.dll";

namespace {

typedef int(WINAPI* PtrFn)(void*);
typedef int(WINAPI* VoidFn)();
typedef int(WINAPI* IntFn)(int32_t);
typedef const char*(WINAPI* IdentifyFn)();

}  // namespace

FARPROC FindExport(HMODULE module, const char* name, int argBytes) {
    if (FARPROC p = ::GetProcAddress(module, name)) return p;
    // A 32-bit library built without a module-definition file exports its WINAPI
    // functions decorated: "_Name@<bytes of arguments>" (or "Name@<bytes>").
    for (const char* format : {"_%s@%d", "%s@%d"}) {
        char decorated[128];
        int n = std::snprintf(decorated, sizeof decorated, format, name, argBytes);
        if (n < 0 || n >= static_cast<int>(sizeof decorated)) continue;
        if (FARPROC p = ::GetProcAddress(module, decorated)) return p;
    }
    return nullptr;
}

struct CPvlxLibrary::Procs {
    PtrFn open = nullptr;
    PtrFn paramSet = nullptr;
    PtrFn scanId = nullptr;
    VoidFn scanScale = nullptr;
    IntFn scan = nullptr;
    PtrFn scanSts = nullptr;
    PtrFn getId = nullptr;
    PtrFn get = nullptr;
    VoidFn close = nullptr;
};

CPvlxLibrary::CPvlxLibrary(const std::string& folder) : m_folder(folder.empty() ? GetModuleFolder() : folder) {}

CPvlxLibrary::~CPvlxLibrary() = default;

ScannerLoad CPvlxLibrary::Load() {
    ScannerLoad result;
    result.path = m_folder;
    if (!result.path.empty() && result.path.back() != '\\') result.path += '\\';
    result.path += kScannerLibName;
    if (m_procs) {
        result.ok = true;
        result.simulator = m_simulator;
        return result;
    }

    // An absolute path: the library is never taken from the current folder or PATH, and
    // its own dependencies come from its folder and the system folder only.
    fw::Module module(fw::LoadLibraryFromFolder(result.path.c_str()));
    DWORD loadError = module ? 0 : ::GetLastError();
    // What the file says about itself, also when it did not load: a library of the other
    // bitness (error 193) is then named as such.
    result.image = ReadPeImage(result.path, &result.fileError);
    if (!module) {
        result.lastError = loadError;
        return result;
    }
    result.version = ReadFileVersionText(result.path);

    auto procs = std::make_unique<Procs>();
    bool complete = true;
    auto resolve = [&](auto& fn, const char* name, int argBytes) {
        FARPROC p = FindExport(module, name, argBytes);
        if (!p) {
            if (complete) result.missing = name;
            result.absent.push_back(name);
            complete = false;
            return;
        }
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(reinterpret_cast<void*>(p));
    };
    resolve(procs->open, "PVLX_Open", 4);
    resolve(procs->paramSet, "PVLX_ParamSet", 4);
    resolve(procs->scanId, "PVLX_ScanID", 4);
    resolve(procs->scanScale, "PVLX_ScanScale", 0);
    resolve(procs->scan, "PVLX_Scan", 4);
    resolve(procs->scanSts, "PVLX_ScanSts", 4);
    resolve(procs->getId, "PVLX_GetID", 4);
    resolve(procs->get, "PVLX_Get", 4);
    resolve(procs->close, "PVLX_Close", 0);
    if (!complete) return result;

    // The simulator says who it is; a vendor's library has no such export.
    if (FARPROC p = ::GetProcAddress(module, "PVLXSim_Identify")) {
        const char* text = reinterpret_cast<IdentifyFn>(reinterpret_cast<void*>(p))();
        result.simulator = text && *text ? text : "PVLXSim";
    }
    m_simulator = result.simulator;
    m_hModule = std::move(module);
    m_procs = std::move(procs);
    result.ok = true;
    result.fresh = true;
    return result;
}

int CPvlxLibrary::Open(PvlxOpenParam* param) { return m_procs ? m_procs->open(param) : kNotLoaded; }
int CPvlxLibrary::ParamSet(PvlxScanParam* param) { return m_procs ? m_procs->paramSet(param) : kNotLoaded; }
int CPvlxLibrary::ScanID(PvlxScanIdParam* param) { return m_procs ? m_procs->scanId(param) : kNotLoaded; }
int CPvlxLibrary::ScanScale() { return m_procs ? m_procs->scanScale() : kNotLoaded; }
int CPvlxLibrary::Scan(int32_t param) { return m_procs ? m_procs->scan(param) : kNotLoaded; }
int CPvlxLibrary::ScanSts(ScanStatus* status) { return m_procs ? m_procs->scanSts(status) : kNotLoaded; }
int CPvlxLibrary::GetID(char* id) { return m_procs ? m_procs->getId(id) : kNotLoaded; }
int CPvlxLibrary::Get(TableData* data) { return m_procs ? m_procs->get(data) : kNotLoaded; }
int CPvlxLibrary::Close() { return m_procs ? m_procs->close() : kNotLoaded; }
