// Log lines per second through CLogMgr::Print, each beside the bare system calls that the
// design needs for the same work, measured in the same run:
//   file:   open, size, seek, write, close per line (the per-line log file);
//   held:   the program's own log (opened inside its held day folder, checked by file id
//           per line) beside the same bare per-line calls;
//   shared: mutex wait, copy, mutex release per line (the shared-memory buffer).
// Prints "log.<what> lines/s=... bare=... ratio=..." (ratio = through the manager / bare),
// or "log.<what> failed" (exit code 1) when a side wrote nothing.
//   log_bench [--smoke]   (--smoke: one round of a few lines)
#include "framework/Win.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "bench/Timing.h"
#include "framework/Text.h"
#include "log/LogFile.h"
#include "log/LogMgr.h"

namespace {

using bench::Now;

int kLines = 3000;
int kRounds = 3;
const char kFormat[] = "[%-30s] bench line %d ( Value=%d FilePath=%s )";

// A line as the manager writes it, so that both sides move the same bytes.
std::string SampleLine(int i) {
    return fw::Format("2026/01/02 03:04:05'678 [%-30s] bench line %d ( Value=%d FilePath=%s )", "Bench", i, i * 7,
                      "C:\\Velmarintek\\Printer\\IJCommon\\Temp");
}

double ManagerLinesPerSecond(const LogConfig& config, int level) {
    CLogMgr mgr;
    if (!mgr.Start(config)) return 0;
    double start = Now();
    for (int i = 0; i < kLines; ++i)
        mgr.Print(level, kFormat, "Bench", i, i * 7, "C:\\Velmarintek\\Printer\\IJCommon\\Temp");
    double seconds = Now() - start;
    mgr.Stop();
    return kLines / seconds;
}

// The program's own log: the day folder held, the file checked once and then opened inside
// the held folder for every line.
double HeldLinesPerSecond(const LogConfig& config, const std::string& folderPath) {
    HANDLE folder = ::CreateFileA(folderPath.c_str(), FILE_LIST_DIRECTORY | FILE_TRAVERSE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    const char* name = std::strrchr(config.szPath, '\\') + 1;
    HANDLE file = INVALID_HANDLE_VALUE;
    if (folder == INVALID_HANDLE_VALUE || OpenLogFileIn(folder, folderPath, name, &file)) return 0;
    CLogMgr mgr;
    if (!mgr.Start(config, folder, file)) return 0;
    double start = Now();
    for (int i = 0; i < kLines; ++i)
        mgr.Print(1, kFormat, "Bench", i, i * 7, "C:\\Velmarintek\\Printer\\IJCommon\\Temp");
    double seconds = Now() - start;
    mgr.Stop();
    return kLines / seconds;
}

double BareFileLinesPerSecond(const std::string& path) {
    double start = Now();
    for (int i = 0; i < kLines; ++i) {
        std::string line = SampleLine(i) + "\r\n";
        HANDLE h = ::CreateFileA(path.c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                 FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) return 0;
        LARGE_INTEGER size;
        DWORD written = 0;
        if (::GetFileSizeEx(h, &size) && ::SetFilePointerEx(h, size, nullptr, FILE_BEGIN))
            ::WriteFile(h, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
        ::CloseHandle(h);
    }
    return kLines / (Now() - start);
}

double BareSharedLinesPerSecond(const std::string& name, DWORD capacity) {
    HANDLE mutex = ::CreateMutexA(nullptr, FALSE, ("Global\\" + name + "Mutex").c_str());
    HANDLE mapping = ::CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, capacity + 20,
                                          ("Global\\" + name).c_str());
    BYTE* region = mapping ? static_cast<BYTE*>(::MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0)) : nullptr;
    if (!mutex || !region) return 0;
    DWORD pos = 0;
    double start = Now();
    for (int i = 0; i < kLines; ++i) {
        std::string line = SampleLine(i);
        ::WaitForSingleObject(mutex, INFINITE);
        DWORD n = static_cast<DWORD>(line.size() + 1);
        if (pos + n > capacity) pos = 0;
        std::memcpy(region + 20 + pos, line.c_str(), n);
        pos += n;
        ::ReleaseMutex(mutex);
    }
    double rate = kLines / (Now() - start);
    ::UnmapViewOfFile(region);
    ::CloseHandle(mapping);
    ::CloseHandle(mutex);
    return rate;
}

bool WroteLines(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA written = {};
    return ::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &written) && written.nFileSizeLow != 0;
}

// False, with the figure reported failed, when either side wrote nothing.
bool Report(const char* what, double managed, double bare) {
    if (managed <= 0 || bare <= 0) {
        std::printf("log.%s failed\n", what);
        return false;
    }
    std::printf("log.%s lines/s=%.0f bare=%.0f ratio=%.3f\n", what, managed, bare, bare > 0 ? managed / bare : 0.0);
    std::fflush(stdout);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--smoke") == 0) kLines = 20, kRounds = 1;
    char temp[MAX_PATH];
    ::GetTempPathA(MAX_PATH, temp);
    std::string dir = std::string(temp) + "vrnlog_bench_" + std::to_string(::GetCurrentProcessId());
    ::CreateDirectoryA(dir.c_str(), nullptr);
    std::string managedFile = dir + "\\managed.txt", bareFile = dir + "\\bare.txt";

    LogConfig fileConfig;
    std::memset(&fileConfig, 0, sizeof fileConfig);
    fw::CopyTruncated(fileConfig.szPath, sizeof fileConfig.szPath, managedFile.c_str());

    // Lines of level 3 go to the shared buffer alone; the data area holds every line of a round.
    LogConfig sharedConfig = fileConfig;
    sharedConfig.nLineSize = 1024;
    sharedConfig.nLineCount = 512;
    std::string image = dir + "\\shared.img";
    fw::CopyTruncated(sharedConfig.szSharedFile, sizeof sharedConfig.szSharedFile, image.c_str());
    std::string name = "vrnlog_bench_" + std::to_string(::GetCurrentProcessId());
    fw::CopyTruncated(sharedConfig.szSharedName, sizeof sharedConfig.szSharedName, name.c_str());
    sharedConfig.nEventCategory = 4;
    const DWORD capacity = 1024 * 512;

    // Best of a few interleaved rounds, so that both sides see the same machine load.
    double file = 0, fileBare = 0, shared = 0, sharedBare = 0, held = 0;
    for (int round = 0; round < kRounds; ++round) {
        ::DeleteFileA(managedFile.c_str());
        ::DeleteFileA(bareFile.c_str());
        double a = ManagerLinesPerSecond(fileConfig, 1), b = BareFileLinesPerSecond(bareFile);
        // A manager that started but wrote no file measured nothing.
        if (!WroteLines(managedFile)) a = 0;
        ::DeleteFileA(managedFile.c_str());
        double e = HeldLinesPerSecond(fileConfig, dir);
        if (!WroteLines(managedFile)) e = 0;
        if (e > held) held = e;
        double c = ManagerLinesPerSecond(sharedConfig, 3), d = BareSharedLinesPerSecond(name + "_bare", capacity);
        if (a > file) file = a;
        if (b > fileBare) fileBare = b;
        if (c > shared) shared = c;
        if (d > sharedBare) sharedBare = d;
    }
    bool ok = Report("file", file, fileBare);
    ok = Report("held", held, fileBare) && ok;
    ok = Report("shared", shared, sharedBare) && ok;

    for (const std::string& f : {managedFile, bareFile}) ::DeleteFileA(f.c_str());
    ::RemoveDirectoryA(dir.c_str());
    return ok ? 0 : 1;
}
