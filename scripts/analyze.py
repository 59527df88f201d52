#!/usr/bin/python3
"""Static analysis of the shipped sources: clang-tidy (Debian's clang-tidy-14, the checks of
.clang-tidy: bugprone, cert, clang-analyzer) and cppcheck (warning, performance,
portability), over the sources of the shipped folders of cmake/layers.txt (the program's
layers, the checker, the library host, the simulator), as the MinGW build compiles them.

    scripts/analyze.py BUILD [SOURCE...]  the sources (or those given); every finding fails
    scripts/analyze.py --planted BUILD    proves that it finds faults: plants one of each
                                          kind into a scratch copy of a source and fails
                                          unless each is found where it was planted

BUILD is a configured MinGW build folder (build/x64): its compile_commands.json gives
each source's flags; clang reads them with --target=<the MinGW triple> and the MinGW
compiler's own C++ and Windows headers in place of the host's. The test command runs both
for x64 (ctest x64.analysis_planted, x64.analysis). A finding that is no fault is
suppressed where it is, with its reason: NOLINT(<check>) / NOLINTNEXTLINE(<check>) for
clang-tidy, "// cppcheck-suppress <id>" for cppcheck.
"""
import argparse
import concurrent.futures
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def shipped_folders():
    """The folders of the shipped code: the program's layers and the shipped code beside
    them (the installation check, the library host, the scanner simulator), as
    cmake/layers.txt names them. Tests, benchmarks and the UI driver are not analysed."""
    folders = []
    with open(os.path.join(ROOT, "cmake", "layers.txt")) as f:
        for line in f:
            fields = line.split("#", 1)[0].split()
            if len(fields) >= 3 and fields[2] in ("layer", "shipped"):
                folders.append(fields[0])
    if not folders:
        sys.exit("analyze: no shipped folders in cmake/layers.txt")
    return tuple(folders)


FOLDERS = shipped_folders()
# GCC options clang rejects; none are in the build today. Dropped with their value (if any).
GCC_ONLY = {"-fno-keep-inline-dllexport": 0, "-mthreads": 0, "-fconserve-stack": 0}
CPPCHECK_CHECKS = "warning,performance,portability"

# One fault of each kind, planted into a scratch copy of a source. The line each must be
# found on carries "// plant: <tool> <check>".
PLANTED_SOURCE = "framework/Text.cpp"
PLANTS = r"""
// ---- Planted faults (scripts/analyze.py --planted), never part of the sources ----
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
size_t VrnPlantedUseAfterMove() {
    std::string a = "planted";
    std::string b = std::move(a);
    return a.size() + b.size();  // plant: clang-tidy bugprone-use-after-move
}
int VrnPlantedUncheckedConversion(const char* text) {
    return std::atoi(text);  // plant: clang-tidy cert-err34-c
}
void VrnPlantedUnboundedCopy(char* out, const char* in) {
    std::strcpy(out, in);  // plant: clang-tidy clang-analyzer-security.insecureAPI.strcpy
}
int VrnPlantedNullDereference(bool make) {
    int* p = nullptr;
    if (make) p = new int(1);
    int v = *p;  // plant: clang-tidy clang-analyzer-core.NullDereference
    delete p;
    return v;
}
int VrnPlantedOverrun() {
    int a[4] = {1, 2, 3, 4};
    return a[4];  // plant: cppcheck arrayIndexOutOfBounds
}
"""

FINDING = re.compile(r"^(.+?):(\d+):(\d+): (warning|error|style|performance|portability|information): (.*?) \[([^\]]+)\]$")


def tool(*names):
    for name in names:
        path = shutil.which(name)
        if path:
            return path
    sys.exit(f"analyze: {names[0]} is missing (scripts/setup.sh installs it)")


def mingw_headers(compiler):
    """The MinGW compiler's C++ and Windows header folders, without its own builtin headers
    (clang brings its own)."""
    out = subprocess.run([compiler, "-E", "-x", "c++", "-", "-v"], stdin=subprocess.DEVNULL,
                         capture_output=True, text=True, check=True).stderr
    start = out.index("#include <...> search starts here:")
    end = out.index("End of search list.")
    folders = [os.path.normpath(line.strip()) for line in out[start:end].splitlines()[1:]]
    keep = [f for f in folders if "/include/c++" in f or f.endswith("-w64-mingw32/include")]
    if not any(f.endswith("-w64-mingw32/include") for f in keep):
        sys.exit(f"analyze: no MinGW headers in {compiler}'s search list")
    return keep


def shipped_entries(build):
    """One compile command per shipped .cpp file (the first, where two targets build it)."""
    with open(os.path.join(build, "compile_commands.json")) as f:
        database = json.load(f)
    entries = {}
    for e in database:
        path = os.path.normpath(e["file"])
        rel = os.path.relpath(path, ROOT)
        if rel.split(os.sep)[0] in FOLDERS and path.endswith(".cpp") and path not in entries:
            args = e["arguments"] if "arguments" in e else shlex.split(e["command"])
            entries[path] = {"directory": e["directory"], "file": path, "arguments": args}
    if not entries:
        sys.exit(f"analyze: no shipped sources in {build}/compile_commands.json")
    return list(entries.values())


def for_clang(args, triple, headers):
    """The compile command as clang reads it for the MinGW target."""
    out = ["clang++", f"--target={triple}", "-nostdlibinc", "-nostdinc++"]
    for h in headers:
        out += ["-isystem", h]
    skip = 0
    for a in args[1:]:
        if skip:
            skip -= 1
        elif a == "-o":
            skip = 1
        elif a in GCC_ONLY:
            skip = GCC_ONLY[a]
        else:
            out.append(a)
    return out


def run_clang_tidy(entries, work, triple, headers, jobs):
    db = os.path.join(work, "clang")
    os.makedirs(db, exist_ok=True)
    with open(os.path.join(db, "compile_commands.json"), "w") as f:
        json.dump([dict(e, arguments=for_clang(e["arguments"], triple, headers)) for e in entries], f, indent=1)
    tidy = tool("clang-tidy-14")
    header_filter = "^" + re.escape(ROOT) + "/(" + "|".join(FOLDERS) + ")/"

    def one(entry):
        return subprocess.run([tidy, "-p", db, "--quiet", f"--config-file={ROOT}/.clang-tidy",
                               f"--header-filter={header_filter}", entry["file"]],
                              capture_output=True, text=True)

    findings, failures = [], []
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        for entry, r in zip(entries, pool.map(one, entries)):
            found = parse(r.stdout, "clang-tidy")
            findings += found
            if r.returncode != 0 and not found:
                failures.append(f"clang-tidy failed on {entry['file']}:\n{r.stdout}{r.stderr}")
    return findings, failures


def run_cppcheck(entries, work, platform, jobs):
    db = os.path.join(work, "cppcheck")
    os.makedirs(db, exist_ok=True)
    with open(os.path.join(db, "compile_commands.json"), "w") as f:
        json.dump([{"directory": e["directory"], "file": e["file"], "command": shlex.join(e["arguments"])}
                   for e in entries], f, indent=1)
    r = subprocess.run([tool("cppcheck"), f"--project={db}/compile_commands.json", "--library=windows",
                        f"--platform={platform}", f"--enable={CPPCHECK_CHECKS}", "--inline-suppr",
                        "--std=c++17", f"-j{jobs}", "--quiet", "--error-exitcode=1",
                        "--template={file}:{line}:{column}: {severity}: {message} [{id}]"],
                       capture_output=True, text=True)
    findings = parse(r.stderr, "cppcheck")
    failures = []
    if r.returncode != 0 and not findings:
        failures.append(f"cppcheck failed:\n{r.stdout}{r.stderr}")
    return findings, failures


def parse(text, name):
    found = []
    for line in text.splitlines():
        m = FINDING.match(line)
        if m:
            path, row, col, _, message, check = m.groups()
            check = check.split(",")[0]
            found.append((os.path.normpath(path), int(row), int(col), name, check, message))
    return found


def analyse(entries, work, jobs, arch):
    compiler = entries[0]["arguments"][0]
    triple = subprocess.run([compiler, "-dumpmachine"], capture_output=True, text=True, check=True).stdout.strip()
    headers = mingw_headers(compiler)
    platform = "win64" if arch == "x64" else "win32W"
    t0 = time.monotonic()
    tidy, tidy_failures = run_clang_tidy(entries, work, triple, headers, jobs)
    t1 = time.monotonic()
    cpp, cpp_failures = run_cppcheck(entries, work, platform, jobs)
    t2 = time.monotonic()
    # A header's finding comes once for each source that includes it.
    findings = sorted(set(tidy + cpp))
    print(f"analyze: {len(entries)} sources; clang-tidy {t1 - t0:.0f} s, cppcheck {t2 - t1:.0f} s")
    return findings, tidy_failures + cpp_failures


def show(finding):
    path, row, col, name, check, message = finding
    return f"{os.path.relpath(path, ROOT) if path.startswith(ROOT) else path}:{row}:{col}: {name} [{check}] {message}"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--planted", action="store_true", help="plant one fault of each kind; fail unless all are found")
    parser.add_argument("-j", "--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("build")
    parser.add_argument("sources", nargs="*", help="only these sources (paths from the checkout's top)")
    options = parser.parse_args()
    build = os.path.abspath(options.build)
    arch = "x64"
    with open(os.path.join(build, "CMakeCache.txt")) as f:
        for line in f:
            if line.startswith("VRN_ARCH:"):
                arch = line.split("=", 1)[1].strip()
    entries = shipped_entries(build)
    if options.sources:
        wanted = {os.path.normpath(os.path.join(ROOT, s)) for s in options.sources}
        entries = [e for e in entries if e["file"] in wanted]
        if len(entries) != len(wanted):
            sys.exit("analyze: not a shipped source of this build: " + " ".join(options.sources))
    # Its own scratch folder for each mode: the two may run at the same time.
    work = os.path.join(build, "analysis-planted" if options.planted else "analysis")
    shutil.rmtree(work, ignore_errors=True)

    if not options.planted:
        findings, failures = analyse(entries, work, options.jobs, arch)
        for f in findings:
            print(show(f))
        for f in failures:
            print(f)
        if findings or failures:
            print(f"analyze: {len(findings)} finding(s); fix each, or suppress a false one where it is, with the reason")
            return 1
        print("analyze: no findings")
        return 0

    # The plants go into a scratch copy of one source, analysed with that source's flags.
    host = os.path.join(ROOT, PLANTED_SOURCE)
    scratch = os.path.join(work, "planted", PLANTED_SOURCE)
    os.makedirs(os.path.dirname(scratch), exist_ok=True)
    with open(host, encoding="utf-8") as f:
        text = f.read()
    text = text + PLANTS
    with open(scratch, "w", encoding="utf-8") as f:
        f.write(text)
    expected = []
    for number, line in enumerate(text.splitlines(), 1):
        m = re.search(r"// plant: (\S+) (\S+)$", line)
        if m:
            expected.append((number, m.group(1), m.group(2)))
    entry = next(e for e in entries if e["file"] == host)
    args = [scratch if a == host else a for a in entry["arguments"]]
    # Its own folder, for includes next to the source.
    args.insert(1, "-I" + os.path.dirname(host))
    findings, failures = analyse([dict(entry, file=scratch, arguments=args)], work, options.jobs, arch)
    found = {(row, name, check) for path, row, _, name, check, _ in findings if path == scratch}
    missed = [e for e in expected if e not in found]
    for row, name, check in expected:
        print(f"analyze: planted {name} {check} at line {row}: {'found' if (row, name, check) in found else 'MISSED'}")
    for f in failures:
        print(f)
    if missed or failures:
        for f in findings:
            print(show(f))
        print("analyze: the analysis misses planted faults")
        return 1
    print(f"analyze: all {len(expected)} planted faults found")
    return 0


if __name__ == "__main__":
    sys.exit(main())
