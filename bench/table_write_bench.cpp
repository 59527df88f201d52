// Time to write a correction table through WriteTableFileAt (temporary file, flush,
// replace) beside a bare create-write-flush of the same bytes to the same folder, for a
// 1 MiB and a 64 MiB table, measured in the same run. Each figure is the median of its
// rounds, the two ways taking turns. Prints
// "table.write_<size> ms=... bare=... ratio=..." (ratio = WriteTableFileAt / bare).
#include "framework/Win.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "creation/TableFile.h"

namespace {

const int kRounds = 7;

double Now() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        ::QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    ::QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

bool BareWrite(const char* path, const std::vector<char>& bytes) {
    HANDLE h = ::CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
              written == bytes.size() && ::FlushFileBuffers(h);
    ::CloseHandle(h);
    return ok;
}

void Measure(const char* label, size_t size) {
    std::vector<char> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
    TableData data = {bytes.data(), static_cast<int32_t>(size)};
    const char table[] = "bench_table.VRN";
    const char bare[] = "bench_bare.VRN";
    bool failed = false;
    auto log = [&](const std::string& line) {
        std::fprintf(stderr, "%s\n", line.c_str());
        failed = true;
    };

    std::vector<double> ours, reference;
    for (int round = 0; round < kRounds; ++round) {
        double start = Now();
        if (!WriteTableFileAt(table, data, log)) failed = true;
        ours.push_back(Now() - start);

        start = Now();
        if (!BareWrite(bare, bytes)) failed = true;
        reference.push_back(Now() - start);
    }
    ::DeleteFileA(table);
    ::DeleteFileA(bare);
    if (failed) {
        std::printf("table.write_%s failed\n", label);
        return;
    }
    double a = Median(ours) * 1000, b = Median(reference) * 1000;
    std::printf("table.write_%s ms=%.2f bare=%.2f ratio=%.3f\n", label, a, b, b > 0 ? a / b : 0.0);
}

}  // namespace

int main() {
    Measure("1MiB", 1u << 20);
    Measure("64MiB", 64u << 20);
    return 0;
}
