// What the program and the library host (VRNHost64.exe, VRNHost32.exe) say to each other
// over their two anonymous pipes: one request frame from the program, one answer frame
// from the host, for each of the nine operations and for the loading of the library.
// Every record crosses byte for byte. Both sides check every frame they read against what
// the operation allows (its size above all): a frame that does not fit ends the exchange,
// it never makes a reader write past its buffer. Plain C++, no windows.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "creation/ScannerLib.h"

// What a frame asks for. The numbers cross the pipe.
enum class HostOp : uint32_t {
    Load = 1,  // load PVLX.dll; answered with its ScannerLoad
    Open,
    ParamSet,
    ScanID,
    ScanScale,
    Scan,
    ScanSts,
    GetID,
    Get,
    Close,
};
const uint32_t kFirstHostOp = static_cast<uint32_t>(HostOp::Load);
const uint32_t kLastHostOp = static_cast<uint32_t>(HostOp::Close);

// The operation's name for the log: "PVLX_Open", ...; "Load" for the loading.
const char* HostOpName(HostOp op);

// Request frame: op, size, then `size` bytes. Answer frame: op, code, size, then `size` bytes.
const size_t kRequestHeaderBytes = 8;
const size_t kAnswerHeaderBytes = 12;
// Largest answer to a Load: the ScannerLoad's texts are paths and names.
const uint32_t kMaxLoadAnswerBytes = 16384;

// The exact size of a request's payload for `op`: the record the program passes in (Get:
// the table's size, 4 bytes; GetID: the 256-byte buffer as the program zeroed it).
uint32_t RequestPayloadBytes(HostOp op);
// The exact size of an answer's payload to `op`: the record as the library left it (Get:
// the record's DataSize as the library left it, then the `tableBytes` bytes of the
// buffer). For Load the largest size, kMaxLoadAnswerBytes.
uint32_t AnswerPayloadBytes(HostOp op, uint32_t tableBytes);

// Reads exactly `size` bytes into `data`; false when the pipe broke or ended first (the
// bytes read so far are then undefined). Short reads are the reader's business.
typedef std::function<bool(void* data, size_t size)> ReadExact;

struct HostRequest {
    HostOp op = HostOp::Load;
    std::vector<uint8_t> payload;
};
struct HostAnswer {
    HostOp op = HostOp::Load;
    int32_t code = 0;
    std::vector<uint8_t> payload;
};

// Why reading a frame stopped.
enum class FrameRead {
    Ok,
    Broken,  // the pipe broke or ended (the other side is gone)
    Bad,     // a frame that does not fit: unknown operation, another operation than asked, a wrong size
};

std::vector<uint8_t> EncodeRequest(HostOp op, const void* payload, uint32_t size);
// A request as the host reads it: a known operation with its exact payload size; a Get
// asks for at least one byte.
FrameRead ReadRequest(const ReadExact& read, HostRequest* request);

std::vector<uint8_t> EncodeAnswer(HostOp op, int32_t code, const void* payload, uint32_t size);
// The answer to a request of `op` as the program reads it: the same operation with the
// payload size AnswerPayloadBytes gives (`tableBytes` for Get), at most that for Load.
FrameRead ReadAnswer(const ReadExact& read, HostOp op, uint32_t tableBytes, HostAnswer* answer);

// The Get request's table size (4 bytes, little-endian int32).
int32_t RequestedTableBytes(const HostRequest& request);

// A ScannerLoad as the host sends it back, and as the program reads it: false for bytes
// that are not one whole ScannerLoad (a text longer than the frame, more than nine absent
// operations, bytes left over).
std::vector<uint8_t> EncodeScannerLoad(const ScannerLoad& load);
bool DecodeScannerLoad(const std::vector<uint8_t>& bytes, ScannerLoad* load);

// Writes all `size` bytes; false when the pipe broke.
typedef std::function<bool(const void* data, size_t size)> WriteAll;

// Why the host stopped serving.
enum class ServeEnd {
    Closed,       // the program closed its end: it is done with the host, or gone
    BadRequest,   // a request that does not fit: the host trusts nothing else from it
    LoadFailed,   // the library could not be loaded; that answer was sent
    WriteFailed,  // the program's end broke while an answer was written
    NoMemory,     // no room for the table the program asked for
};
// The host's side: reads request after request, calls `lib` with each record as it came
// and answers with the record as the library left it, until the pipe ends or a request
// does not fit. The ID buffer the library writes into is larger than the program's.
ServeEnd ServeHostRequests(IScannerLib& lib, const ReadExact& read, const WriteAll& write);

// ReadExact and WriteAll over a pipe's handle, as both sides use them (blocking calls of at
// most 1 MiB each).
ReadExact PipeReader(HANDLE pipe);
WriteAll PipeWriter(HANDLE pipe);

// The host's command line as its parent gives it: the program's path (quoted or not), then
// exactly "/in=<n> /out=<n>", the decimal values of the inherited pipe ends it reads its
// requests from and writes its answers to. False for anything else: the host then ends.
bool ParseHostArguments(const char* commandLine, uintptr_t* in, uintptr_t* out);
