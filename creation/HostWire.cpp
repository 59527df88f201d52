/*
 * Carries the calls of a scanner library over two byte streams, one request and one answer at a
 * time. The calling side encodes a request and reads its answer; ServeHostRequests reads the
 * request, makes the call on its library and writes the answer back. Header numbers travel as 32
 * bits, low byte first, but records are copied as they lie in memory, so both sides need the same
 * structure layout. Both readers check a frame's size against its operation before they make room
 * for the payload. The streams are plain functions, which PipeReader and PipeWriter supply for
 * pipe handles such as those ParseHostArguments takes from a command line.
 */
#include "creation/HostWire.h"

#include <cstring>
#include <new>

namespace {

// Low byte first whatever the machine's own order: 0x01020304 goes out as 04 03 02 01.
void Put32(std::vector<uint8_t>* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The caller makes sure that four bytes are there. Each byte is widened before its shift, so that
// a high top byte does not run into the sign of an int.
uint32_t Get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// Rests on the operation codes running without a gap from first to last; a code left out between
// them would pass as known.
bool KnownOp(uint32_t op) { return op >= kFirstHostOp && op <= kLastHostOp; }

// `payload` may be null when `size` is 0. The header comes by value, so callers can move theirs in
// and the frame grows in the same buffer.
std::vector<uint8_t> Frame(std::vector<uint8_t> header, const void* payload, uint32_t size) {
    const uint8_t* bytes = static_cast<const uint8_t*>(payload);
    if (size) header.insert(header.end(), bytes, bytes + size);
    return header;
}

// Reads `size` bytes of payload; a zero-sized payload reads nothing.
bool ReadPayload(const ReadExact& read, uint32_t size, std::vector<uint8_t>* payload) {
    payload->assign(size, 0);
    return size == 0 || read(payload->data(), size);
}

// Texts of a ScannerLoad: a path or a name, or the simulator's identity with its scenario path.
const uint32_t kMaxLoadText = 4096;

// Reads forward through a vector it does not own, which must outlive it. m_at never passes the
// end, so the subtractions below cannot wrap. After a false the position may lie behind a length
// already read, so decoding must be given up.
class LoadReader {
public:
    explicit LoadReader(const std::vector<uint8_t>& bytes) : m_bytes(bytes) {}
    bool U32(uint32_t* v) {
        if (m_bytes.size() - m_at < 4) return false;
        *v = Get32(m_bytes.data() + m_at);
        m_at += 4;
        return true;
    }
    bool Text(std::string* s) {
        uint32_t n = 0;
        // The length comes from the stream, so it is held against the limit and the bytes left
        // before anything is copied.
        if (!U32(&n) || n > kMaxLoadText || m_bytes.size() - m_at < n) return false;
        s->assign(reinterpret_cast<const char*>(m_bytes.data() + m_at), n);
        m_at += n;
        return true;
    }
    bool AtEnd() const { return m_at == m_bytes.size(); }

private:
    const std::vector<uint8_t>& m_bytes;
    size_t m_at = 0;
};

void PutText(std::vector<uint8_t>* out, const std::string& s) {
    // Cut to the limit LoadReader::Text accepts, so that a long text arrives shortened instead of
    // making the whole answer unreadable.
    const uint32_t n = s.size() > kMaxLoadText ? kMaxLoadText : static_cast<uint32_t>(s.size());
    Put32(out, n);
    out->insert(out->end(), s.begin(), s.begin() + n);
}

}  // namespace

const char* HostOpName(HostOp op) {
    switch (op) {
    case HostOp::Load: return "Load";
    case HostOp::Open: return "PVLX_Open";
    case HostOp::ParamSet: return "PVLX_ParamSet";
    case HostOp::ScanID: return "PVLX_ScanID";
    case HostOp::ScanScale: return "PVLX_ScanScale";
    case HostOp::Scan: return "PVLX_Scan";
    case HostOp::ScanSts: return "PVLX_ScanSts";
    case HostOp::GetID: return "PVLX_GetID";
    case HostOp::Get: return "PVLX_Get";
    case HostOp::Close: return "PVLX_Close";
    }
    return "?";
}

// The exact size ReadRequest demands. Records and the ID buffer are sent although the library
// fills them in, so that bytes it leaves alone come back with the caller's values. Get sends only
// the number of table bytes wanted.
uint32_t RequestPayloadBytes(HostOp op) {
    switch (op) {
    case HostOp::Open: return sizeof(PvlxOpenParam);
    case HostOp::ParamSet: return sizeof(PvlxScanParam);
    case HostOp::ScanID: return sizeof(PvlxScanIdParam);
    case HostOp::Scan: return sizeof(int32_t);
    case HostOp::ScanSts: return sizeof(ScanStatus);
    case HostOp::GetID: return kChartIdBufferSize;
    case HostOp::Get: return sizeof(int32_t);
    case HostOp::Load:
    case HostOp::ScanScale:
    case HostOp::Close: return 0;
    }
    return 0;
}

// For Load this is an upper limit, for the others the exact size. `tableBytes` counts only for
// Get: 1000 table bytes make 1004, with the size field in front.
uint32_t AnswerPayloadBytes(HostOp op, uint32_t tableBytes) {
    switch (op) {
    case HostOp::Load: return kMaxLoadAnswerBytes;
    case HostOp::Scan: return 0;
    case HostOp::Get: return sizeof(int32_t) + tableBytes;
    default: return RequestPayloadBytes(op);
    }
}

// `size` is not checked here; one that differs from RequestPayloadBytes(op) is refused by
// ReadRequest.
std::vector<uint8_t> EncodeRequest(HostOp op, const void* payload, uint32_t size) {
    std::vector<uint8_t> header;
    Put32(&header, static_cast<uint32_t>(op));
    Put32(&header, size);
    return Frame(std::move(header), payload, size);
}

// Broken means that the stream ended or failed, Bad that a header arrived but the request does not
// fit the rules. After Bad the rest of the frame may still be unread, so the stream cannot be used
// for a further request.
FrameRead ReadRequest(const ReadExact& read, HostRequest* request) {
    uint8_t header[kRequestHeaderBytes];
    if (!read(header, sizeof header)) return FrameRead::Broken;
    const uint32_t op = Get32(header);
    const uint32_t size = Get32(header + 4);
    if (!KnownOp(op)) return FrameRead::Bad;
    request->op = static_cast<HostOp>(op);
    if (size != RequestPayloadBytes(request->op)) return FrameRead::Bad;
    if (!ReadPayload(read, size, &request->payload)) return FrameRead::Broken;
    // This number later sizes the table buffer, so zero and negative values stop here.
    if (request->op == HostOp::Get && RequestedTableBytes(*request) <= 0) return FrameRead::Bad;
    return FrameRead::Ok;
}

std::vector<uint8_t> EncodeAnswer(HostOp op, int32_t code, const void* payload, uint32_t size) {
    std::vector<uint8_t> header;
    Put32(&header, static_cast<uint32_t>(op));
    // A negative code keeps its bits: -1 travels as FF FF FF FF and ReadAnswer turns it back into
    // -1.
    Put32(&header, static_cast<uint32_t>(code));
    Put32(&header, size);
    return Frame(std::move(header), payload, size);
}

// `op` and `tableBytes` must be those of the request just sent, since the answer is judged by
// them. `answer` is left as it was when the header is refused.
FrameRead ReadAnswer(const ReadExact& read, HostOp op, uint32_t tableBytes, HostAnswer* answer) {
    uint8_t header[kAnswerHeaderBytes];
    if (!read(header, sizeof header)) return FrameRead::Broken;
    const uint32_t got = Get32(header);
    const uint32_t size = Get32(header + 8);
    // An answer to another request, or of another size than the program's record: the
    // host is not the one the program talks to, or it is broken.
    if (got != static_cast<uint32_t>(op)) return FrameRead::Bad;
    const uint32_t expected = AnswerPayloadBytes(op, tableBytes);
    // Load's answer grows with its texts, so only its limit can be checked; another operation's
    // answer must match to the byte.
    if (op == HostOp::Load ? size > expected : size != expected) return FrameRead::Bad;
    answer->op = op;
    answer->code = static_cast<int32_t>(Get32(header + 4));
    if (!ReadPayload(read, size, &answer->payload)) return FrameRead::Broken;
    return FrameRead::Ok;
}

// 0 stands for a request that is not a Get or has no proper size field, so a caller needs no check
// of its own before asking.
int32_t RequestedTableBytes(const HostRequest& request) {
    if (request.op != HostOp::Get || request.payload.size() != sizeof(int32_t)) return 0;
    return static_cast<int32_t>(Get32(request.payload.data()));
}

// The order of the fields is the format: DecodeScannerLoad reads them in the same order, and a
// change here needs the same change there.
std::vector<uint8_t> EncodeScannerLoad(const ScannerLoad& load) {
    std::vector<uint8_t> out;
    // Three flags share one number: loaded and fresh without the DLL mark gives 3, all three give
    // 7.
    Put32(&out, (load.ok ? 1u : 0u) | (load.fresh ? 2u : 0u) | (load.image.dll ? 4u : 0u));
    PutText(&out, load.path);
    PutText(&out, load.simulator);
    PutText(&out, load.missing);
    // Names beyond the ninth are dropped, because the decoder refuses a larger count.
    const size_t absent = load.absent.size() > 9 ? 9 : load.absent.size();
    Put32(&out, static_cast<uint32_t>(absent));
    for (size_t i = 0; i < absent; ++i) PutText(&out, load.absent[i]);
    Put32(&out, static_cast<uint32_t>(load.lastError));
    PutText(&out, load.version);
    Put32(&out, static_cast<uint32_t>(load.image.kind));
    Put32(&out, load.image.machine);
    Put32(&out, static_cast<uint32_t>(load.image.bits));
    Put32(&out, static_cast<uint32_t>(load.fileError));
    return out;
}

// Fills a local object and copies it only at the end, so `*load` is unchanged when the bytes are
// refused.
bool DecodeScannerLoad(const std::vector<uint8_t>& bytes, ScannerLoad* load) {
    LoadReader r(bytes);
    ScannerLoad l;
    uint32_t flags = 0, absent = 0, kind = 0, machine = 0, bits = 0, lastError = 0, fileError = 0;
    // Flags above 7 would hold a bit that the encoder does not set.
    if (!r.U32(&flags) || flags > 7 || !r.Text(&l.path) || !r.Text(&l.simulator) || !r.Text(&l.missing) ||
        !r.U32(&absent) || absent > 9)
        return false;
    for (uint32_t i = 0; i < absent; ++i) {
        std::string name;
        if (!r.Text(&name)) return false;
        l.absent.push_back(name);
    }
    // Bytes left over are refused too: they would mean that the two sides disagree about the
    // fields.
    if (!r.U32(&lastError) || !r.Text(&l.version) || !r.U32(&kind) || !r.U32(&machine) || !r.U32(&bits) ||
        !r.U32(&fileError) || !r.AtEnd())
        return false;
    // Checked before the casts below narrow the values: a machine of 0x1014C would otherwise pass
    // as 0x014C.
    if (kind > static_cast<uint32_t>(PeKind::Pe) || machine > 0xFFFF || (bits != 0 && bits != 32 && bits != 64))
        return false;
    l.lastError = lastError;
    l.fileError = fileError;
    l.ok = (flags & 1) != 0;
    l.fresh = (flags & 2) != 0;
    l.image.dll = (flags & 4) != 0;
    l.image.kind = static_cast<PeKind>(kind);
    l.image.machine = static_cast<uint16_t>(machine);
    l.image.bits = static_cast<int>(bits);
    *load = l;
    return true;
}

namespace {

// The ID buffer of the host: a library that writes past the program's buffer writes into
// room of its own here, and only the program's kChartIdBufferSize bytes go back.
const size_t kHostIdBufferSize = 4096;

// Needs a payload of exactly sizeof(Record), which ReadRequest has ensured, and a Record that can
// be copied byte by byte. The copy gives the library a properly aligned object, and the whole
// record goes back whatever the code, with the library's changes in it.
template <typename Record>
std::vector<uint8_t> CallWithRecord(const HostRequest& request, int (*call)(IScannerLib&, Record*),
                                    IScannerLib& lib) {
    Record record;
    std::memcpy(&record, request.payload.data(), sizeof record);
    const int code = call(lib, &record);
    return EncodeAnswer(request.op, code, &record, sizeof record);
}

}  // namespace

// Serves until the stream ends or something fails. A Close request is answered like the others and
// does not end the loop, and leaving the loop makes no Close call here.
ServeEnd ServeHostRequests(IScannerLib& lib, const ReadExact& read, const WriteAll& write) {
    for (;;) {
        HostRequest request;
        const FrameRead got = ReadRequest(read, &request);
        if (got == FrameRead::Broken) return ServeEnd::Closed;
        if (got == FrameRead::Bad) return ServeEnd::BadRequest;
        std::vector<uint8_t> answer;
        bool loadFailed = false;
        switch (request.op) {
        case HostOp::Load: {
            const ScannerLoad load = lib.Load();
            const std::vector<uint8_t> bytes = EncodeScannerLoad(load);
            // The code is 0 even for a failed load; success is told by the flag inside the
            // payload.
            answer = EncodeAnswer(request.op, 0, bytes.data(), static_cast<uint32_t>(bytes.size()));
            loadFailed = !load.ok;
            break;
        }
        case HostOp::Open:
            answer = CallWithRecord<PvlxOpenParam>(request, [](IScannerLib& l, PvlxOpenParam* p) { return l.Open(p); },
                                                   lib);
            break;
        case HostOp::ParamSet:
            answer = CallWithRecord<PvlxScanParam>(
                request, [](IScannerLib& l, PvlxScanParam* p) { return l.ParamSet(p); }, lib);
            break;
        case HostOp::ScanID:
            answer = CallWithRecord<PvlxScanIdParam>(
                request, [](IScannerLib& l, PvlxScanIdParam* p) { return l.ScanID(p); }, lib);
            break;
        case HostOp::ScanSts:
            answer =
                CallWithRecord<ScanStatus>(request, [](IScannerLib& l, ScanStatus* s) { return l.ScanSts(s); }, lib);
            break;
        case HostOp::ScanScale: answer = EncodeAnswer(request.op, lib.ScanScale(), nullptr, 0); break;
        case HostOp::Scan: {
            int32_t param = 0;
            std::memcpy(&param, request.payload.data(), sizeof param);
            answer = EncodeAnswer(request.op, lib.Scan(param), nullptr, 0);
            break;
        }
        case HostOp::GetID: {
            std::vector<char> id(kHostIdBufferSize, 0);
            std::memcpy(id.data(), request.payload.data(), static_cast<size_t>(kChartIdBufferSize));
            const int code = lib.GetID(id.data());
            // What the library wrote beyond kChartIdBufferSize stays behind in `id`.
            answer = EncodeAnswer(request.op, code, id.data(), kChartIdBufferSize);
            break;
        }
        case HostOp::Get: {
            const int32_t size = RequestedTableBytes(request);
            std::vector<uint8_t> payload;
            try {
                payload.assign(sizeof(int32_t) + static_cast<size_t>(size), 0);
            } catch (const std::bad_alloc&) {
                // Ends without an answer, so the calling side gets no code for this request.
                return ServeEnd::NoMemory;
            }
            // The library writes straight into the answer, behind the four bytes kept for the
            // size, which saves a second table buffer.
            TableData data = {payload.data() + sizeof(int32_t), size};
            const int code = lib.Get(&data);
            // The size goes back as the library left it, while the payload keeps the requested
            // length: if 1000 bytes were asked for and DataSize is now 600, the answer still has
            // 1004 bytes and begins with 600.
            std::memcpy(payload.data(), &data.DataSize, sizeof(int32_t));
            answer = EncodeAnswer(request.op, code, payload.data(), static_cast<uint32_t>(payload.size()));
            break;
        }
        case HostOp::Close: answer = EncodeAnswer(request.op, lib.Close(), nullptr, 0); break;
        }
        if (!write(answer.data(), answer.size())) return ServeEnd::WriteFailed;
        // Tested after the write, so that the calling side still learns why the load failed.
        if (loadFailed) return ServeEnd::LoadFailed;
    }
}

namespace {

// "<name>=<decimal>" at `*at`, followed by a blank or the end; moves past it.
bool TakeHandleArgument(const char** at, const char* name, uintptr_t* value) {
    const size_t n = std::strlen(name);
    if (std::strncmp(*at, name, n) != 0) return false;
    const char* p = *at + n;
    // At least one digit must follow the name, which also rules out signs and blanks.
    if (*p < '0' || *p > '9') return false;
    unsigned long long v = 0;
    int digits = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        // Nineteen digits reach at most 9999999999999999999, which fits in 64 bits, so `v` cannot
        // overflow.
        if (++digits > 19) return false;
        v = v * 10 + static_cast<unsigned>(*p - '0');
    }
    if (*p != '\0' && *p != ' ') return false;
    // Zero is not a usable handle. In a 32-bit build values above 4294967295 are refused here
    // instead of being cut by the cast.
    if (v == 0 || v > static_cast<unsigned long long>(UINTPTR_MAX)) return false;
    *value = static_cast<uintptr_t>(v);
    while (*p == ' ') ++p;
    *at = p;
    return true;
}

}  // namespace

// Skips the program's name, up to the closing quote or the first blank, and then wants both
// arguments in this order and nothing after them but blanks. "C:\a b\h.exe" in quotes, then
// /in=120 /out=124, gives 120 and 124. `*in` may already be set when the second argument fails, so
// use the values only after true.
bool ParseHostArguments(const char* commandLine, uintptr_t* in, uintptr_t* out) {
    if (!commandLine) return false;
    const char* p = commandLine;
    if (*p == '"') {
        const char* close = std::strchr(p + 1, '"');
        if (!close) return false;
        p = close + 1;
    } else {
        while (*p && *p != ' ') ++p;
    }
    if (*p != ' ') return false;
    while (*p == ' ') ++p;
    return TakeHandleArgument(&p, "/in=", in) && TakeHandleArgument(&p, "/out=", out) && *p == '\0';
}

namespace {

// The most one ReadFile or WriteFile of a pipe is asked to move.
const size_t kPipeChunk = 0x100000;

// Moves all `size` bytes at `at` in calls of `move(at, chunk, &moved)`; false when one
// fails or moves nothing.
template <typename Byte, typename Move>
bool MoveAll(Byte* at, size_t size, const Move& move) {
    // A pipe may hand over less than was asked for, so the rest is requested again from where the
    // last call stopped. A size of 0 succeeds without a call.
    while (size > 0) {
        DWORD moved = 0;
        // The limit is applied before the cast, so a large size is not cut to 32 bits: 0x280000
        // bytes are asked for as 0x100000, 0x100000 and 0x80000. A call that moves nothing counts
        // as failed, or the loop might never end.
        if (!move(at, static_cast<DWORD>(size > kPipeChunk ? kPipeChunk : size), &moved) || moved == 0) return false;
        at += moved;
        size -= moved;
    }
    return true;
}

}  // namespace

// The function returned holds the handle's value without owning it: the caller keeps the pipe open
// while the function is in use and closes it afterwards. Once the writing end is closed and the
// pipe is empty, ReadFile fails, and ServeHostRequests ends as Closed.
ReadExact PipeReader(HANDLE pipe) {
    return [pipe](void* data, size_t size) {
        return MoveAll(static_cast<char*>(data), size, [pipe](char* at, DWORD chunk, DWORD* got) {
            return ::ReadFile(pipe, at, chunk, got, nullptr) != FALSE;
        });
    };
}

// The handle is borrowed here as well. A true result means that WriteFile took all the bytes, not
// that the other side has read them.
WriteAll PipeWriter(HANDLE pipe) {
    return [pipe](const void* data, size_t size) {
        return MoveAll(static_cast<const char*>(data), size, [pipe](const char* at, DWORD chunk, DWORD* done) {
            return ::WriteFile(pipe, at, chunk, done, nullptr) != FALSE;
        });
    };
}
