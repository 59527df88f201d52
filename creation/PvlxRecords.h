// The records and status values of the scanner library "PVLX.dll" as they cross its
// interface: shared by the program, which calls the library, and the scanner simulator,
// which stands in for it, so that the two cannot drift apart. Plain C++, no windows.
#pragma once
#include <cstdint>

// Record of PVLX_Open: both fields 1.
struct PvlxOpenParam {
    int32_t nParam1;
    int32_t nParam2;
};

// Record of PVLX_ParamSet (72 bytes): the first two fields 1, the rest left to the library.
struct PvlxScanParam {
    int32_t nParam1;
    int32_t nParam2;
    char reserved[64];
};

// Record of PVLX_ScanID: both fields 0.
struct PvlxScanIdParam {
    int32_t nParam1;
    int32_t nParam2;
};

// Filled by PVLX_ScanSts.
struct ScanStatus {
    int32_t Status;
    int32_t Reserved1;
    int32_t Reserved2;
    int32_t Progress;  // percent
    int32_t DataSize;  // bytes of table data, valid with PVLX_STS_DATA_READY
    int32_t ErrKind;   // valid with PVLX_STS_ERROR
};

// Passed to PVLX_Get: a zero-filled buffer of DataSize bytes.
struct TableData {
    void* DataPtr;
    int32_t DataSize;
};

static_assert(sizeof(PvlxOpenParam) == 8, "PVLX_Open record");
static_assert(sizeof(PvlxScanParam) == 72, "PVLX_ParamSet record");
static_assert(sizeof(ScanStatus) == 24, "PVLX_ScanSts record");

// Values of ScanStatus::Status.
enum : int32_t {
    PVLX_STS_IDLE = 0,           // idle, or the phase has finished
    PVLX_STS_SCANNING = 1,       // scanning the pattern
    PVLX_STS_CREATING = 2,       // creating the correction value
    PVLX_STS_DATA_READY = 3,     // table data ready
    PVLX_STS_LINEARSCALE = 4,    // creating the linear-scale data
    PVLX_STS_RECOGNIZING = 6,    // recognizing the chart's ID
    PVLX_STS_ERROR = 255,        // error; see ErrKind
};

// Characters of the chart ID that the program uses.
const int kChartIdSize = 24;
// Bytes of the zeroed buffer PVLX_GetID writes into: no length is passed, so the
// buffer leaves room for a library that writes more than the ID's 24 characters.
const int kChartIdBufferSize = 256;
