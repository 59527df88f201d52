// The library host VRNHost64.exe / VRNHost32.exe: runs PVLX.dll of its own folder (the
// program's) in a process of its own, for a library of the other bitness than the program
// or one that may hang or crash. It has no window and no log: it loads the library with
// the program's own loader and answers the program's requests over the two pipe ends its
// parent gave it, until the program closes its end (or its job ends it).
#include <cstdint>

#include "creation/HostWire.h"
#include "creation/ScannerLib.h"
#include "framework/SystemDll.h"
#include "framework/Win.h"

namespace {

// Exit codes; a crash of the library ends the host with its exception code instead.
enum : int {
    kExitDone = 0,           // the program closed its end
    kExitBadArguments = 1,   // a command line or handles its parent did not give
    kExitBadRequest = 2,     // a request that does not fit
    kExitLoadFailed = 3,     // the library cannot be used (the answer says why)
    kExitProgramGone = 4,    // the program's end broke during an answer
    kExitNoMemory = 8,       // no room for the table asked for
};

// An exception nobody handles (a crash in the library) ends the host at once with its
// code, e.g. 0xC0000005: no error box, no debugger, and the program reads the code.
LONG WINAPI EndWithExceptionCode(EXCEPTION_POINTERS* info) {
    const DWORD code = info && info->ExceptionRecord ? info->ExceptionRecord->ExceptionCode : 0xC0000001;
    ::TerminateProcess(::GetCurrentProcess(), code);
    return EXCEPTION_EXECUTE_HANDLER;
}

// A handle value from the command line is only taken when this process holds a pipe by it.
bool IsPipe(HANDLE h) { return ::GetFileType(h) == FILE_TYPE_PIPE; }

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    ::SetUnhandledExceptionFilter(EndWithExceptionCode);
    fw::RestrictDllSearch();

    uintptr_t inValue = 0, outValue = 0;
    if (!ParseHostArguments(::GetCommandLineA(), &inValue, &outValue)) return kExitBadArguments;
    HANDLE in = reinterpret_cast<HANDLE>(inValue);
    HANDLE out = reinterpret_cast<HANDLE>(outValue);
    if (in == out || !IsPipe(in) || !IsPipe(out)) return kExitBadArguments;
    // Nothing the library starts gets the pipes: the program would wait on them after the
    // host had gone.
    ::SetHandleInformation(in, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(out, HANDLE_FLAG_INHERIT, 0);

    const ReadExact read = PipeReader(in);
    const WriteAll write = PipeWriter(out);

    // The PVLX.dll of the host's own folder, by the program's rules.
    CPvlxLibrary library;
    switch (ServeHostRequests(library, read, write)) {
    case ServeEnd::Closed: return kExitDone;
    case ServeEnd::BadRequest: return kExitBadRequest;
    case ServeEnd::LoadFailed: return kExitLoadFailed;
    case ServeEnd::WriteFailed: return kExitProgramGone;
    case ServeEnd::NoMemory: return kExitNoMemory;
    }
    return kExitDone;
}
