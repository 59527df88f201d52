// What the file of a scanner library says about itself: the machine it was built for (its
// PE header), the names it exports and its file version (its version resource). Read from
// the file, not from a loaded module, so that a library that cannot be loaded is described
// as well, and so that a library can be judged without running any of its code.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/Win.h"

enum class PeKind {
    Unread,  // the file could not be opened or read
    NotPe,   // no DOS header, no "PE\0\0" header after it, or a header cut short
    Pe,
};

struct PeImage {
    PeKind kind = PeKind::Unread;
    uint16_t machine = 0;  // the file header's machine field
    int bits = 0;          // 32 or 64; 0 when neither the optional header nor the machine tells
    bool dll = false;      // the file header's characteristics mark it as a DLL
};

// A DLL's file as a loader sees it: its PE header, the names of its export table and its
// file version.
struct DllFile {
    PeImage image;
    // The names of the export table, as the file lists them. Empty when there is none, or
    // when the table lies outside the file; a name outside the file is left out.
    std::vector<std::string> exports;
    // The file version of its version resource (the fixed information's high and low value).
    bool hasVersion = false;
    DWORD versionMS = 0;
    DWORD versionLS = 0;
};

// The PE header from the first `size` bytes of a file.
PeImage ParsePeHeader(const unsigned char* data, size_t size);
// The PE header, the export table and the version resource from a whole file of `size` bytes. Every offset is
// checked against `size`: a file cut short or made up reads as what it holds, never beyond.
DllFile ParseDllFile(const unsigned char* data, size_t size);
// "x86", "x64", "ARM64", "ARM" or "IA64"; any other machine as "0x" and four hex digits.
std::string MachineName(uint16_t machine);
// The machine and bitness this program was built for.
uint16_t ProgramMachine();
int ProgramBits();
// "a.b.c.d" from the file version of a fixed file information (high and low value).
std::string FormatFileVersion(DWORD fileVersionMS, DWORD fileVersionLS);

// Reads the PE header of the file; on PeKind::Unread `*error` holds the system's error.
PeImage ReadPeImage(const std::string& path, DWORD* error);
// Reads the whole file with plain reads (nothing of it is loaded or mapped as an image) and
// parses it; on PeKind::Unread `*error` holds the system's error.
DllFile ReadDllFile(const std::string& path, DWORD* error);
// The file version of the file as "a.b.c.d"; empty when it has no version resource.
std::string ReadFileVersionText(const std::string& path);
