#include "creation/ScannerLib.h"

#include <algorithm>
#include <cstdio>
#include <type_traits>

#include "folders/ProgramFolder.h"
#include "framework/SystemDll.h"

const char kScannerLibName[] = "PVLX.dll";
const char kSimulatorExport[] = "PVLXSim_Identify";

const LibraryOperation kLibraryOperations[9] = {
    {"PVLX_Open", 4}, {"PVLX_ParamSet", 4}, {"PVLX_ScanID", 4}, {"PVLX_ScanScale", 0}, {"PVLX_Scan", 4},
    {"PVLX_ScanSts", 4}, {"PVLX_GetID", 4}, {"PVLX_Get", 4}, {"PVLX_Close", 0},
};

namespace {

typedef int(WINAPI* PtrFn)(void*);
typedef int(WINAPI* VoidFn)();
typedef int(WINAPI* IntFn)(int32_t);
typedef const char*(WINAPI* IdentifyFn)();

// How the simulator is named when its own text is not asked for (or is empty): its own
// text starts so.
const char kSimulatorName[] = "PVLXSim";

std::string LibraryPath(const std::string& folder) {
    std::string path = folder;
    if (!path.empty() && path.back() != '\\') path += '\\';
    return path + kScannerLibName;
}

}  // namespace

std::string ExportedNameOf(const LibraryOperation& operation, const ExportTest& exported) {
    if (exported(operation.name)) return operation.name;
    // A 32-bit library built without a module-definition file exports its WINAPI
    // functions decorated: "_Name@<bytes of arguments>" (or "Name@<bytes>").
    for (const char* format : {"_%s@%d", "%s@%d"}) {
        char decorated[128];
        int n = std::snprintf(decorated, sizeof decorated, format, operation.name, operation.argBytes);
        if (n < 0 || n >= static_cast<int>(sizeof decorated)) continue;
        if (exported(decorated)) return decorated;
    }
    return std::string();
}

std::vector<std::string> AbsentOperations(const ExportTest& exported) {
    std::vector<std::string> absent;
    for (const LibraryOperation& operation : kLibraryOperations)
        if (ExportedNameOf(operation, exported).empty()) absent.push_back(operation.name);
    return absent;
}

FARPROC FindExport(HMODULE module, const char* name, int argBytes) {
    const std::string found = ExportedNameOf({name, argBytes}, [module](const std::string& candidate) {
        return ::GetProcAddress(module, candidate.c_str()) != nullptr;
    });
    return found.empty() ? nullptr : ::GetProcAddress(module, found.c_str());
}

ScannerLoad JudgeLibraryFile(const std::string& folder, uint16_t machine, int bits) {
    ScannerLoad result;
    result.path = LibraryPath(folder);
    DllFile file = ReadDllFile(result.path, &result.fileError);
    result.image = file.image;
    switch (file.image.kind) {
    case PeKind::Unread:
        // The load of a file that is not there fails with "module not found".
        result.lastError = result.fileError == ERROR_FILE_NOT_FOUND || result.fileError == ERROR_PATH_NOT_FOUND
                               ? static_cast<DWORD>(ERROR_MOD_NOT_FOUND)
                               : result.fileError;
        return result;
    case PeKind::NotPe: result.lastError = ERROR_BAD_EXE_FORMAT; return result;
    case PeKind::Pe: break;
    }
    // No image of the loading process: one of another machine or bitness. (A program's file
    // without the DLL flag is loaded all the same, and judged by its exports like any other.)
    if (file.image.machine != machine || file.image.bits != bits) {
        result.lastError = ERROR_BAD_EXE_FORMAT;
        return result;
    }
    if (file.hasVersion) result.version = FormatFileVersion(file.versionMS, file.versionLS);
    const std::vector<std::string>& names = file.exports;
    auto exported = [&names](const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    result.absent = AbsentOperations(exported);
    if (!result.absent.empty()) {
        result.missing = result.absent.front();
        return result;
    }
    if (exported(kSimulatorExport)) result.simulator = kSimulatorName;
    result.ok = true;
    result.fresh = true;
    return result;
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
    result.path = LibraryPath(m_folder);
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

    // What it lacks is named by the rule the check of a library's file uses as well.
    result.absent = AbsentOperations(
        [&module](const std::string& name) { return ::GetProcAddress(module, name.c_str()) != nullptr; });
    if (!result.absent.empty()) {
        result.missing = result.absent.front();
        return result;
    }
    auto procs = std::make_unique<Procs>();
    // `index`: the operation's place in kLibraryOperations.
    auto resolve = [&](auto& fn, size_t index) {
        FARPROC p = FindExport(module, kLibraryOperations[index].name, kLibraryOperations[index].argBytes);
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(reinterpret_cast<void*>(p));
    };
    resolve(procs->open, 0);
    resolve(procs->paramSet, 1);
    resolve(procs->scanId, 2);
    resolve(procs->scanScale, 3);
    resolve(procs->scan, 4);
    resolve(procs->scanSts, 5);
    resolve(procs->getId, 6);
    resolve(procs->get, 7);
    resolve(procs->close, 8);

    // The simulator says who it is; a vendor's library has no such export.
    if (FARPROC p = ::GetProcAddress(module, kSimulatorExport)) {
        const char* text = reinterpret_cast<IdentifyFn>(reinterpret_cast<void*>(p))();
        result.simulator = text && *text ? text : kSimulatorName;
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
