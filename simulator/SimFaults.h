// The simulator's scripted faults (section [Faults] of its scenario): a call that blocks
// for a while, a call that crashes, a call that ends the process. Plain C++, so that the
// parser is tested without the DLL.
#pragma once
#include <string>
#include <vector>

enum class FaultKind {
    Block,  // Block=Op@N:ms   the N-th call of Op waits ms milliseconds (not scaled), then works
    Crash,  // Crash=Op@N:av   the N-th call of Op writes through a null pointer
    Exit,   // Exit=Op@N:code  the N-th call of Op ends the process with that exit code
};

struct SimFault {
    FaultKind kind;
    int op;               // index into the operation names given to the parser
    long call;            // 1 for the first call of the operation in this load of the DLL
    unsigned long value;  // Block: milliseconds; Exit: the exit code; Crash: 0
};

// The faults of one key's value: items "Op@N:value" separated by commas, Op one of the
// `count` names of `ops` (exact case), N from 1, the value whole milliseconds (Block), a
// decimal or 0x-hexadecimal exit code (Exit), or "av" (Crash). An item that cannot be read
// is left out.
std::vector<SimFault> ParseFaults(FaultKind kind, const std::string& value, const char* const* ops, int count);

// The first fault for the `call`-th call of operation `op`, or null.
const SimFault* FaultFor(const std::vector<SimFault>& faults, int op, long call);
