#include "creation/LibraryFile.h"

#include <vector>

#include "folders/FileVersion.h"
#include "framework/Raii.h"
#include "framework/Text.h"

namespace {

// Where the DOS header keeps the offset of the PE header (e_lfanew).
const size_t kPeOffsetField = 0x3C;
// "PE\0\0", then the file header (20 bytes: machine first, size of the optional header at
// 16), then the optional header, whose first field tells PE32 from PE32+.
const size_t kFileHeaderSize = 20;
const size_t kOptionalHeaderSizeField = 16;
const uint16_t kMagicPe32 = 0x10B;
const uint16_t kMagicPe32Plus = 0x20B;
// Enough for the headers of any library a linker makes: the PE header follows the DOS stub.
const DWORD kHeadBytes = 4096;

uint16_t Read16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Read32(const unsigned char* p) { return Read16(p) | static_cast<uint32_t>(Read16(p + 2)) << 16; }

int BitsOfMachine(uint16_t machine) {
    switch (machine) {
    case IMAGE_FILE_MACHINE_I386:
    case IMAGE_FILE_MACHINE_ARMNT: return 32;
    case IMAGE_FILE_MACHINE_AMD64:
    case IMAGE_FILE_MACHINE_ARM64:
    case IMAGE_FILE_MACHINE_IA64: return 64;
    default: return 0;
    }
}

}  // namespace

PeImage ParsePeHeader(const unsigned char* data, size_t size) {
    PeImage image;
    image.kind = PeKind::NotPe;
    if (size < kPeOffsetField + 4 || data[0] != 'M' || data[1] != 'Z') return image;
    size_t pe = Read32(data + kPeOffsetField);
    if (pe > size || size - pe < 4 + kFileHeaderSize) return image;
    const unsigned char* p = data + pe;
    if (p[0] != 'P' || p[1] != 'E' || p[2] != 0 || p[3] != 0) return image;
    const unsigned char* fileHeader = p + 4;
    image.kind = PeKind::Pe;
    image.machine = Read16(fileHeader);
    image.bits = BitsOfMachine(image.machine);
    size_t optionalSize = Read16(fileHeader + kOptionalHeaderSizeField);
    size_t optional = pe + 4 + kFileHeaderSize;
    if (optionalSize >= 2 && size - optional >= 2) {
        uint16_t magic = Read16(data + optional);
        if (magic == kMagicPe32) image.bits = 32;
        if (magic == kMagicPe32Plus) image.bits = 64;
    }
    return image;
}

std::string MachineName(uint16_t machine) {
    switch (machine) {
    case IMAGE_FILE_MACHINE_I386: return "x86";
    case IMAGE_FILE_MACHINE_AMD64: return "x64";
    case IMAGE_FILE_MACHINE_ARM64: return "ARM64";
    case IMAGE_FILE_MACHINE_ARMNT: return "ARM";
    case IMAGE_FILE_MACHINE_IA64: return "IA64";
    default: return fw::Format("0x%04X", static_cast<unsigned>(machine));
    }
}

uint16_t ProgramMachine() {
#if defined(_M_ARM64) || defined(__aarch64__)
    return IMAGE_FILE_MACHINE_ARM64;
#elif defined(_WIN64)
    return IMAGE_FILE_MACHINE_AMD64;
#else
    return IMAGE_FILE_MACHINE_I386;
#endif
}

int ProgramBits() { return sizeof(void*) == 8 ? 64 : 32; }

std::string FormatFileVersion(DWORD ms, DWORD ls) {
    return fw::Format("%u.%u.%u.%u", static_cast<unsigned>(HIWORD(ms)), static_cast<unsigned>(LOWORD(ms)),
                      static_cast<unsigned>(HIWORD(ls)), static_cast<unsigned>(LOWORD(ls)));
}

PeImage ReadPeImage(const std::string& path, DWORD* error) {
    *error = 0;
    fw::Handle file(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        *error = ::GetLastError();
        return PeImage();
    }
    std::vector<unsigned char> head(kHeadBytes);
    DWORD got = 0;
    if (!::ReadFile(file, head.data(), kHeadBytes, &got, nullptr)) {
        *error = ::GetLastError();
        return PeImage();
    }
    return ParsePeHeader(head.data(), got);
}

std::string ReadFileVersionText(const std::string& path) {
    DWORD ms = 0, ls = 0;
    if (!ReadFileVersion(path.c_str(), &ms, &ls)) return std::string();
    return FormatFileVersion(ms, ls);
}
