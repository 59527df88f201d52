// Time to write a correction table through WriteTableFileAt (temporary file, flush,
// replace) beside two references measured in the same run, for a 1 MiB and a 64 MiB table:
//   bare:         create (truncating the old table), write, flush, close;
//   bare_replace: the same bare calls into a new temporary file, then the replace that
//                 keeps the old table as the backup, as the safe write must.
// The first ratio is what writing safely costs over writing in place; the second is what
// the program's own code adds to the safe sequence. Each figure is the median of its
// rounds, the three ways taking turns in an order that turns each round. Prints
// "table.write_<size> ms=... bare=... ratio=... bare_replace=... ratio_replace=...".
#include "framework/Win.h"

#include <cstdio>
#include <string>
#include <vector>

#include "bench/Timing.h"
#include "creation/TableFile.h"

namespace {

using bench::Median;
using bench::Now;

const int kRounds = 21;

bool BareWrite(const char* path, const std::vector<char>& bytes, DWORD disposition = CREATE_ALWAYS) {
    HANDLE h = ::CreateFileA(path, GENERIC_WRITE, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
              written == bytes.size() && ::FlushFileBuffers(h);
    ::CloseHandle(h);
    return ok;
}

bool BareWriteReplace(const char* path, const std::vector<char>& bytes) {
    std::string temp = std::string(path) + ".tmp";
    std::string backup = std::string(path) + ".bak";
    if (!BareWrite(temp.c_str(), bytes, CREATE_NEW)) return false;
    if (::GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES)
        return ::MoveFileExA(temp.c_str(), path, MOVEFILE_WRITE_THROUGH) != FALSE;
    return ::ReplaceFileA(path, temp.c_str(), backup.c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != FALSE;
}

void DeleteWithBackup(const char* path) {
    ::DeleteFileA(path);
    ::DeleteFileA((std::string(path) + ".bak").c_str());
}

void Measure(const char* label, size_t size) {
    std::vector<char> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
    TableData data = {bytes.data(), static_cast<int32_t>(size)};
    const char table[] = "bench_table.VRN";
    const char bare[] = "bench_bare.VRN";
    const char bareReplace[] = "bench_bare_replace.VRN";
    bool failed = false;
    auto log = [&](const std::string& line) {
        std::fprintf(stderr, "%s\n", line.c_str());
        failed = true;
    };

    std::vector<double> ours, reference, referenceReplace;
    for (int round = 0; round < kRounds; ++round) {
        for (int k = 0; k < 3; ++k) {
            const double start = Now();
            switch ((round + k) % 3) {
            case 0:
                if (!WriteTableFileAt(table, data, log)) failed = true;
                ours.push_back(Now() - start);
                break;
            case 1:
                if (!BareWrite(bare, bytes)) failed = true;
                reference.push_back(Now() - start);
                break;
            default:
                if (!BareWriteReplace(bareReplace, bytes)) failed = true;
                referenceReplace.push_back(Now() - start);
                break;
            }
        }
    }
    DeleteWithBackup(table);
    ::DeleteFileA(bare);
    DeleteWithBackup(bareReplace);
    if (failed) {
        std::printf("table.write_%s failed\n", label);
        return;
    }
    double a = Median(ours) * 1000, b = Median(reference) * 1000, c = Median(referenceReplace) * 1000;
    std::printf("table.write_%s ms=%.2f bare=%.2f ratio=%.3f bare_replace=%.2f ratio_replace=%.3f\n", label, a, b,
                b > 0 ? a / b : 0.0, c, c > 0 ? a / c : 0.0);
}

}  // namespace

int main() {
    Measure("1MiB", 1u << 20);
    Measure("64MiB", 64u << 20);
    return 0;
}
