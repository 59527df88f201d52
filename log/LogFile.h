// The log manager's main output: finished lines, each ended with CR LF, to a file,
// the process's console or the debugger output.
#pragma once
#include <string>

#include "framework/Raii.h"
#include "framework/Win.h"

// Access rule of a log file this program creates: administrators and the system have full
// control; every account may read it and append to it (so other programs can read the log at
// any time and add lines between ours), but not change its permissions or ownership. The
// "owner rights" entry keeps the creating account from gaining those rights as owner.
extern const char kLogFileSddl[];

// Where "debugger" lines go; OutputDebugStringA unless replaced (tests watch it this way).
using DebugOutputFn = void(WINAPI*)(LPCSTR);
// Sets the debugger output (null restores OutputDebugStringA); returns the previous one.
DebugOutputFn SetDebugOutput(DebugOutputFn fn);

// Opens the log file `name` inside the held folder `folder`, made with kLogFileSddl when
// missing, for appending: 0, or the system's error. A file that is a link, has another
// name elsewhere (a hard link) or belongs to another account is refused
// (ERROR_ACCESS_DENIED): the program's lines go to no file that someone else prepared.
DWORD OpenLogFileIn(HANDLE folder, const std::string& folderPath, const char* name, HANDLE* out);

// The handle a kept-open channel writes to, and whether the channel owns it. A file's
// handle is the channel's own (a fw::FlushedFile: flushed and closed when it goes). The
// console's output handle belongs to the console: the channel only uses it.
class CChannelHandle {
public:
    CChannelHandle() = default;
    ~CChannelHandle() { Reset(); }
    CChannelHandle(const CChannelHandle&) = delete;
    CChannelHandle& operator=(const CChannelHandle&) = delete;

    // A file handle, the channel's from now on.
    void Own(HANDLE file);
    // A handle that stays its owner's.
    void Use(HANDLE handle);
    // The invalid handle when there is none.
    HANDLE Get() const { return m_owned ? m_owned.Get() : m_used; }
    void Reset();

private:
    fw::FlushedFile m_owned;
    HANDLE m_used = INVALID_HANDLE_VALUE;
};

// A console the channel allocated, freed when the channel closes. A console the program
// had already is not the channel's: AllocConsole fails then, and nothing is freed.
class CChannelConsole {
public:
    CChannelConsole() = default;
    ~CChannelConsole() { Free(); }
    CChannelConsole(const CChannelConsole&) = delete;
    CChannelConsole& operator=(const CChannelConsole&) = delete;

    // True when a console was allocated for the channel.
    bool Alloc();
    void Free();

private:
    bool m_allocated = false;
};

class CLogFile {
public:
    enum Kind : short { KIND_FILE = 0, KIND_CONSOLE = 1, KIND_DEBUGGER = 2 };
    // Longest line text written; longer lines are cut before CR LF is added.
    static const int kMaxLineChars = 1023;

    CLogFile();
    virtual ~CLogFile();
    CLogFile(const CLogFile&) = delete;
    CLogFile& operator=(const CLogFile&) = delete;

    // Target: a file path, "console" or "debugger" (case-sensitive). A file is opened for
    // each line unless keepOpen is exactly 1. Returns 1 when the channel can take lines.
    int Open(const char* target, int keepOpen);
    // Takes the log file `file` that OpenLogFileIn opened and checked in the held folder
    // `folder` as the channel for `target` (the file's name in that folder). The folder is
    // held until Close; the file is opened anew for every line inside it, as itself (never
    // through a link), and takes the line only while it is the file of the start (by its
    // file id) with one name; otherwise the line is lost. Between lines the file is not
    // open, so other programs can read and copy it at any time. Takes both handles; 1, or 0
    // when the file's id cannot be had.
    int Adopt(const char* target, HANDLE folder, HANDLE file);
    // Nonzero when the line went to a file or the console; always 0 for the debugger.
    int Write(const char* line);
    void Close();
    // A handle for the current kind: the invalid handle on failure.
    HANDLE OpenHandle(const char* target);

    Kind GetKind() const { return m_nKind; }

private:
    // Copies the target text into m_target; false when the heap has no room.
    bool SetTarget(const char* target);
    // The adopted file opened for one line, when it is still the one of the start; the
    // invalid handle otherwise.
    HANDLE OpenAdopted();

    CRITICAL_SECTION m_cs;
    // Copy of the target; empty when closed.
    fw::HeapArray<char> m_target;
    CChannelHandle m_kept;
    DWORD m_bKeepOpen = 0;
    Kind m_nKind = KIND_FILE;
    // Made once per target so that no line allocates memory.
    fw::SddlAttributes m_security;
    CChannelConsole m_console;
    // The adopted file: its held folder, its name there and its identity.
    fw::Handle m_folder;
    std::wstring m_fileName;
    LONGLONG m_fileIndex = 0;
};
