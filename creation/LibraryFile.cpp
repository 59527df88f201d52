#include "creation/LibraryFile.h"

#include <algorithm>
#include <cstring>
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
const size_t kSectionCountField = 2;
const size_t kOptionalHeaderSizeField = 16;
const size_t kCharacteristicsField = 18;
const uint16_t kMagicPe32 = 0x10B;
const uint16_t kMagicPe32Plus = 0x20B;
// In the optional header: the size of the headers (the file's first bytes, mapped as they
// lie), and the number of data directories, which follow it.
const size_t kHeadersSizeField = 60;
const size_t kDirectoryCountPe32 = 92;
const size_t kDirectoryCountPe32Plus = 108;
const size_t kDirectorySize = 8;
const size_t kSectionHeaderSize = 40;
// The export directory: the number of names at 24, the RVA of their RVAs at 32.
const size_t kExportDirectorySize = 40;
const size_t kExportNameCountField = 24;
const size_t kExportNamesField = 32;
// The data directories read: the export table and the resources.
const size_t kExportDirectory = 0;
const size_t kResourceDirectory = 2;
// The resource directory: its header (the number of named entries at 12, of numbered ones
// at 14, the entries of 8 bytes after it), the mark of an entry that leads to a directory,
// a leaf's data entry (RVA, size), the version resource's type and its fixed information.
const size_t kResourceDirectorySize = 16;
const uint32_t kResourceSubdirectory = 0x80000000u;
const size_t kResourceDataEntrySize = 16;
const int kVersionResourceType = 16;
const uint32_t kFixedFileInfoSignature = 0xFEEF04BDu;
const size_t kFixedFileInfoSize = 52;
// No operation's name is near as long; a longer name is not read.
const size_t kMaxExportName = 1024;
// Larger than any library a linker makes for this purpose; a larger file is not read.
const uint64_t kMaxDllFile = uint64_t{256} * 1024 * 1024;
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

// Where the bytes of an RVA lie in the file.
struct Section {
    uint64_t rva = 0;
    uint64_t size = 0;  // of its data in the file that the image maps
    uint64_t offset = 0;
};

class ImageLayout {
public:
    ImageLayout(size_t fileSize, uint64_t headersSize) : m_fileSize(fileSize) {
        Section headers;
        headers.size = std::min<uint64_t>(headersSize, fileSize);
        m_sections.push_back(headers);
    }
    void Add(uint32_t rva, uint32_t virtualSize, uint32_t rawSize, uint32_t rawOffset) {
        Section section;
        section.rva = rva;
        // A section maps its raw data up to its virtual size; what lies beyond the file is not read.
        section.size = virtualSize ? std::min(virtualSize, rawSize) : rawSize;
        section.offset = rawOffset;
        if (section.offset >= m_fileSize) return;
        section.size = std::min<uint64_t>(section.size, m_fileSize - section.offset);
        m_sections.push_back(section);
    }
    // The file offset of `length` bytes at `rva`, and how many bytes of the same section
    // follow it (`room`); false when they do not lie whole in one section's data.
    bool Find(uint32_t rva, uint64_t length, size_t* offset, size_t* room) const {
        for (const Section& s : m_sections) {
            if (rva < s.rva || rva - s.rva >= s.size || s.size - (rva - s.rva) < length) continue;
            *offset = static_cast<size_t>(s.offset + (rva - s.rva));
            *room = static_cast<size_t>(s.size - (rva - s.rva));
            return true;
        }
        return false;
    }

private:
    size_t m_fileSize;
    std::vector<Section> m_sections;
};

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
    image.dll = (Read16(fileHeader + kCharacteristicsField) & IMAGE_FILE_DLL) != 0;
    size_t optionalSize = Read16(fileHeader + kOptionalHeaderSizeField);
    size_t optional = pe + 4 + kFileHeaderSize;
    if (optionalSize >= 2 && size - optional >= 2) {
        uint16_t magic = Read16(data + optional);
        if (magic == kMagicPe32) image.bits = 32;
        if (magic == kMagicPe32Plus) image.bits = 64;
    }
    return image;
}

namespace {

void ReadExports(const unsigned char* data, const ImageLayout& layout, uint32_t rva, DllFile* dll) {
    size_t directory = 0, room = 0;
    if (!layout.Find(rva, kExportDirectorySize, &directory, &room)) return;
    const uint32_t nameCount = Read32(data + directory + kExportNameCountField);
    size_t names = 0;
    if (!layout.Find(Read32(data + directory + kExportNamesField), uint64_t{nameCount} * 4, &names, &room)) return;
    for (uint32_t i = 0; i < nameCount; ++i) {
        size_t name = 0;
        if (!layout.Find(Read32(data + names + size_t{i} * 4), 1, &name, &room)) continue;
        const size_t limit = std::min(room, kMaxExportName + 1);
        const void* end = std::memchr(data + name, 0, limit);
        if (!end) continue;
        dll->exports.emplace_back(reinterpret_cast<const char*>(data + name),
                                  static_cast<const unsigned char*>(end) - (data + name));
    }
}

// The entry of the resource directory at `offset` (from the resources' start `base`) with
// the number `id`, or its first entry when `id` is negative. `leaf`: the entry must lead to
// data, else to a directory. Its offset goes to `*target`.
bool ResourceEntry(const unsigned char* data, const ImageLayout& layout, uint32_t base, uint32_t offset, int id,
                   bool leaf, uint32_t* target) {
    size_t at = 0, room = 0;
    if (!layout.Find(static_cast<uint32_t>(base + uint64_t{offset}), kResourceDirectorySize, &at, &room)) return false;
    const uint32_t count = uint32_t{Read16(data + at + 12)} + Read16(data + at + 14);
    size_t entries = 0;
    if (!layout.Find(static_cast<uint32_t>(base + uint64_t{offset} + kResourceDirectorySize), uint64_t{count} * 8,
                     &entries, &room))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t name = Read32(data + entries + size_t{i} * 8);
        const uint32_t to = Read32(data + entries + size_t{i} * 8 + 4);
        if (id >= 0 && name != static_cast<uint32_t>(id)) continue;
        if (((to & kResourceSubdirectory) != 0) == leaf) return false;
        *target = to & ~kResourceSubdirectory;
        return true;
    }
    return false;
}

// The fixed file information of the first version resource: type, name, language.
void ReadVersion(const unsigned char* data, const ImageLayout& layout, uint32_t base, DllFile* dll) {
    uint32_t names = 0, languages = 0, leaf = 0;
    if (!ResourceEntry(data, layout, base, 0, kVersionResourceType, false, &names) ||
        !ResourceEntry(data, layout, base, names, -1, false, &languages) ||
        !ResourceEntry(data, layout, base, languages, -1, true, &leaf))
        return;
    size_t entry = 0, room = 0;
    if (!layout.Find(static_cast<uint32_t>(base + uint64_t{leaf}), kResourceDataEntrySize, &entry, &room)) return;
    const uint32_t length = Read32(data + entry + 4);
    size_t info = 0;
    if (!layout.Find(Read32(data + entry), length, &info, &room)) return;
    // The fixed information follows the block's header and key, aligned to four bytes.
    for (size_t at = 0; length >= kFixedFileInfoSize && at <= length - kFixedFileInfoSize; at += 4) {
        if (Read32(data + info + at) != kFixedFileInfoSignature) continue;
        dll->hasVersion = true;
        dll->versionMS = Read32(data + info + at + 8);
        dll->versionLS = Read32(data + info + at + 12);
        return;
    }
}

}  // namespace

DllFile ParseDllFile(const unsigned char* data, size_t size) {
    DllFile dll;
    dll.image = ParsePeHeader(data, size);
    if (dll.image.kind != PeKind::Pe) return dll;
    // ParsePeHeader found the whole file header inside the file.
    const size_t fileHeader = static_cast<size_t>(Read32(data + kPeOffsetField)) + 4;
    const size_t optional = fileHeader + kFileHeaderSize;
    const size_t optionalSize = Read16(data + fileHeader + kOptionalHeaderSizeField);
    if (optionalSize > size - optional || optionalSize < 2) return dll;
    const unsigned char* header = data + optional;
    const uint16_t magic = Read16(header);
    const size_t countField = magic == kMagicPe32 ? kDirectoryCountPe32 : magic == kMagicPe32Plus ? kDirectoryCountPe32Plus : 0;
    if (countField == 0 || optionalSize < countField + 4) return dll;
    // The directories the header holds and the file has room for.
    const size_t directories = std::min<size_t>(Read32(header + countField), (optionalSize - countField - 4) / kDirectorySize);
    auto directoryRva = [&](size_t index) {
        return index < directories ? Read32(header + countField + 4 + index * kDirectorySize) : 0;
    };

    ImageLayout layout(size, Read32(header + kHeadersSizeField));
    const size_t sections = optional + optionalSize;
    const size_t sectionCount = Read16(data + fileHeader + kSectionCountField);
    if (sectionCount > (size - sections) / kSectionHeaderSize) return dll;
    for (size_t i = 0; i < sectionCount; ++i) {
        const unsigned char* s = data + sections + i * kSectionHeaderSize;
        layout.Add(Read32(s + 12), Read32(s + 8), Read32(s + 16), Read32(s + 20));
    }
    if (uint32_t rva = directoryRva(kExportDirectory)) ReadExports(data, layout, rva, &dll);
    if (uint32_t rva = directoryRva(kResourceDirectory)) ReadVersion(data, layout, rva, &dll);
    return dll;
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

DllFile ReadDllFile(const std::string& path, DWORD* error) {
    *error = 0;
    fw::Handle file(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size = {};
    if (!file || !::GetFileSizeEx(file, &size)) {
        *error = ::GetLastError();
        return DllFile();
    }
    if (static_cast<uint64_t>(size.QuadPart) > kMaxDllFile) {
        *error = ERROR_FILE_TOO_LARGE;
        return DllFile();
    }
    std::vector<unsigned char> bytes(static_cast<size_t>(size.QuadPart));
    size_t have = 0;
    while (have < bytes.size()) {
        DWORD got = 0;
        if (!::ReadFile(file, bytes.data() + have, static_cast<DWORD>(bytes.size() - have), &got, nullptr)) {
            *error = ::GetLastError();
            return DllFile();
        }
        if (got == 0) break;  // cut short while read: what was read is the file
        have += got;
    }
    return ParseDllFile(bytes.data(), have);
}

std::string ReadFileVersionText(const std::string& path) {
    DWORD ms = 0, ls = 0;
    if (!ReadFileVersion(path.c_str(), &ms, &ls)) return std::string();
    return FormatFileVersion(ms, ls);
}
