// Time to write a correction table as Create writes it, for a 1 MiB and a 64 MiB table:
// the destination folder opened and held (OpenDestinationFolder), then WriteTableFileIn
// (a temporary file made in the held folder, written, flushed, renamed into place by
// handle, the old table kept as "<table>.bak"). Beside two references measured in the
// same run:
//   bare_handle: the same safe write with the bare calls in the same held folder (a new
//                temporary file, write, flush, the old table renamed to its ".bak" and
//                the temporary file renamed into place, all relative to the folder's
//                handle): the ratio is what the program's own code adds;
//   bare_path:   the same safe write by path (a new temporary file by its path, then
//                ReplaceFile keeping the ".bak"), as tables were written before: beside
//                it the bare write by handle shows what writing relative to a held
//                folder itself costs.
// Each figure is the median of its rounds (101 for 1 MiB, whose few milliseconds a busy
// machine's noise would otherwise swamp; 21 for 64 MiB), the three ways taking turns in
// an order that turns each round. Prints
//   "table.write_<size> ms=... bare_handle=... ratio=..." and
//   "table.handle_beside_path_<size> ms=... bare_path=... ratio=...",
// or "table.write_<size> failed" (exit code 1) when a write failed.
//   table_write_bench [--smoke]   (--smoke: one round of a 4 KiB table)
#include "framework/Win.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/Timing.h"
#include "creation/TableFile.h"
#include "folders/DataRoot.h"
#include "framework/FileByHandle.h"

namespace {

using bench::Median;
using bench::Now;

const char kBackup[] = ".bak";

// The bare calls by handle: the framework's one-call wrappers of NtCreateFile and
// NtSetInformationFile, relative to the held folder.
bool BareHandleWrite(HANDLE folder, const std::string& name, const std::vector<char>& bytes) {
    fw::OpenRequest create;
    create.folder = folder;
    create.name = name + ".tmp";
    create.access = GENERIC_WRITE | DELETE;
    create.share = 0;
    create.disposition = fw::kCreate;
    create.kind = fw::kFileOnly;
    fw::Handle temp;
    if (fw::OpenByHandle(create, &temp)) return false;
    DWORD written = 0;
    if (!::WriteFile(temp, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size() || !::FlushFileBuffers(temp)) {
        fw::DeleteByHandle(temp);
        return false;
    }
    fw::OpenRequest open;
    open.folder = folder;
    open.name = name;
    open.access = DELETE;
    open.share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    open.disposition = fw::kOpen;
    fw::Handle old;
    DWORD error = fw::OpenByHandle(open, &old);
    if (error == 0) error = fw::RenameByHandle(old, folder, name + kBackup, true);
    else if (error == ERROR_FILE_NOT_FOUND) error = 0;
    if (error == 0) error = fw::RenameByHandle(temp, folder, name, false);
    if (error) fw::DeleteByHandle(temp);
    return error == 0;
}

// The bare calls by path.
bool BarePathWrite(const std::string& path, const std::vector<char>& bytes) {
    const std::string temp = path + ".tmp";
    HANDLE h = ::CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
              written == bytes.size() && ::FlushFileBuffers(h);
    ::CloseHandle(h);
    if (ok && ::GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        ok = ::MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH) != FALSE;
    else if (ok)
        ok = ::ReplaceFileA(path.c_str(), temp.c_str(), (path + kBackup).c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS,
                            nullptr, nullptr) != FALSE;
    if (!ok) ::DeleteFileA(temp.c_str());
    return ok;
}

void DeleteWithBackup(const std::string& path) {
    ::DeleteFileA(path.c_str());
    ::DeleteFileA((path + kBackup).c_str());
}

// Measures one size in `folder`; false when a write failed.
bool Measure(const std::string& folder, const char* label, size_t size, int rounds) {
    std::vector<char> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
    TableData data = {bytes.data(), static_cast<int32_t>(size)};
    const std::string bareHandle = "bench_bare_handle.VRN";
    const std::string barePath = folder + "\\bench_bare_path.VRN";
    bool failed = false;

    // The destination held as Create holds it from its checks to the written table.
    CHeldFolders held;
    bool belowRoot = false;
    WalkResult walk = OpenDestinationFolder(folder, &held, &belowRoot);
    if (!walk.Ok()) {
        std::fprintf(stderr, "cannot open the destination %s (error %lu)\n", walk.path.c_str(), walk.error);
        std::printf("table.write_%s failed\n", label);
        return false;
    }
    TablePlace place;
    place.folder = held.Last();
    place.folderPath = belowRoot ? held.Path() : folder;
    place.name = "bench_table.VRN";
    auto log = [&](const std::string& line) {
        std::fprintf(stderr, "%s\n", line.c_str());
        failed = true;
    };

    std::vector<double> ours, byHandle, byPath;
    for (int round = 0; round < rounds; ++round) {
        for (int k = 0; k < 3; ++k) {
            const double start = Now();
            switch ((round + k) % 3) {
            case 0:
                if (!WriteTableFileIn(place, data, log)) failed = true;
                ours.push_back(Now() - start);
                break;
            case 1:
                if (!BareHandleWrite(place.folder, bareHandle, bytes)) failed = true;
                byHandle.push_back(Now() - start);
                break;
            default:
                if (!BarePathWrite(barePath, bytes)) failed = true;
                byPath.push_back(Now() - start);
                break;
            }
        }
    }
    for (const std::string& name : {place.name, bareHandle}) DeleteWithBackup(folder + "\\" + name);
    DeleteWithBackup(barePath);
    if (failed) {
        std::printf("table.write_%s failed\n", label);
        return false;
    }
    const double a = Median(ours) * 1000, b = Median(byHandle) * 1000, c = Median(byPath) * 1000;
    std::printf("table.write_%s ms=%.2f bare_handle=%.2f ratio=%.3f\n", label, a, b, b > 0 ? a / b : 0.0);
    std::printf("table.handle_beside_path_%s ms=%.2f bare_path=%.2f ratio=%.3f\n", label, b, c, c > 0 ? b / c : 0.0);
    std::fflush(stdout);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    char cwd[MAX_PATH];
    DWORD n = ::GetCurrentDirectoryA(MAX_PATH, cwd);
    if (n == 0 || n >= MAX_PATH) return 2;
    std::string folder = cwd;
    if (folder.back() == '\\') folder.pop_back();
    folder += "\\bench-table";
    bool ok = true;
    if (smoke) {
        ok = Measure(folder, "4KiB", 4u << 10, 1);
    } else {
        ok = Measure(folder, "1MiB", 1u << 20, 101) && ok;
        ok = Measure(folder, "64MiB", 64u << 20, 21) && ok;
    }
    ::RemoveDirectoryA(folder.c_str());
    return ok ? 0 : 1;
}
