// The shared-memory log buffer: layout, appending with rotation into numbered image files,
// loading images, joining a buffer another process keeps, and two processes at once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <aclapi.h>

#include "log/LogMem2.h"
#include "log_support.h"

using logtest::Exists;
using logtest::ReadAll;
using logtest::ScratchDir;

namespace {

// Copying avoids reading the header through a pointer that may not be aligned, as in the bytes of
// a std::string.
LogMemHeader HeaderOf(const void* bytes) {
    LogMemHeader h;
    std::memcpy(&h, bytes, sizeof h);
    return h;
}

std::string Header(DWORD magic, DWORD offset, DWORD capacity, DWORD pos, DWORD wraps) {
    LogMemHeader h{magic, offset, capacity, pos, wraps};
    return std::string(reinterpret_cast<const char*>(&h), sizeof h);
}

// An image file's bytes: header, data (padded with zeros to the capacity) and trailing bytes.
std::string Image(DWORD capacity, DWORD pos, DWORD wraps, const std::string& data, const std::string& tail = "") {
    // The header is 20 bytes, so Image(8, 8, 3, "1234567") gives 28 bytes. The padding supplies
    // the zero that ends the line.
    std::string bytes = Header(kLogMemMagic, kLogMemHeaderSize, capacity, pos, wraps) + data;
    bytes.resize(kLogMemHeaderSize + capacity, '\0');
    return bytes + tail;
}

// The zero that WriteLine stores after each line is not included, so a line of n characters takes
// n + 1 bytes in the buffer.
std::string Line(char c, size_t n) { return std::string(n, c); }

std::string DataArea(const std::string& image) {
    LogMemHeader h = HeaderOf(image.data());
    return image.substr(h.dwDataOffset, h.dwCapacity);
}

class LogMem : public ::testing::Test {
protected:
    // Number 1 is the newest saved filling; higher numbers are older.
    std::string Numbered(int n) const {
        char name[32];
        std::snprintf(name, sizeof name, "shared[%02d].img", n);
        return dir / name;
    }
    // Returns a copy, so a check sees the header as it was at that moment. The region must exist:
    // after Close or a failed Create there is nothing to copy.
    static LogMemHeader H(const CLogMem2& mem) { return HeaderOf(mem.GetRegion()); }
    static std::string Data(const CLogMem2& mem, size_t n) {
        return std::string(reinterpret_cast<const char*>(mem.GetRegion()) + H(mem).dwDataOffset, n);
    }

    // Members are initialised in the order they are declared, so dir must stay above image, which
    // is built from it.
    ScratchDir dir;
    // The name identifies objects visible to the whole machine. A fixed name could join the buffer
    // of another test run that is still going.
    std::string name = logtest::UniqueName("vrnlogtest");
    std::string image = dir / "shared.img";
};

}  // namespace

TEST(LogMemPattern, NumberedFileNamesCarryTheNumberBeforeTheExtension) {
    // Only a dot in the last part of the path starts the extension, and the last such dot counts.
    // Backslash, slash and colon all end the folder part, so the dot in logs.d is left alone.
    struct Case { const char* path; const char* pattern; } cases[] = {
        {"C:\\logs\\shared.img", "C:\\logs\\shared[%02d].img"},
        {"C:\\logs.d\\shared", "C:\\logs.d\\shared[%02d]"},
        {"C:\\logs\\a.b.c", "C:\\logs\\a.b[%02d].c"},
        {"C:shared.img", "C:shared[%02d].img"},
        {"shared", "shared[%02d]"},
        {"C:\\logs/x.img", "C:\\logs/x[%02d].img"},
        // A '%' of the path must not become a conversion of the pattern.
        {"C:\\100%\\%s.img", "C:\\100%%\\%%s[%02d].img"},
    };
    for (const auto& c : cases) {
        char pattern[MAX_PATH];
        EXPECT_TRUE(MakeNumberedFilePattern(c.path, pattern)) << c.path;
        EXPECT_STREQ(pattern, c.pattern) << c.path;
    }
    char pattern[MAX_PATH];
    EXPECT_FALSE(MakeNumberedFilePattern("", pattern));
    // The path has 3 + 252 + 4 = 259 characters and would fit MAX_PATH with its zero. The six
    // characters of [%02d] make it 265, so it is refused and the pattern is left empty instead of
    // cut.
    EXPECT_FALSE(MakeNumberedFilePattern(("C:\\" + std::string(252, 'x') + ".img").c_str(), pattern));
    EXPECT_STREQ(pattern, "");
}

TEST_F(LogMem, CreateMakesAZeroedRegionWithAFreshHeader) {
    CLogMem2 mem;
    ASSERT_EQ(mem.Create(64, image.c_str(), name.c_str(), 5), 0);
    ASSERT_NE(mem.GetRegion(), nullptr);
    // Compares the bytes as they lie in memory, lowest byte first, because the same bytes are
    // written to the image files.
    EXPECT_EQ(std::memcmp(mem.GetRegion(), "\x32\x47\x4F\x4C", 4), 0);
    LogMemHeader h = H(mem);
    EXPECT_EQ(h.dwDataOffset, 20u);
    EXPECT_EQ(h.dwCapacity, 64u);
    EXPECT_EQ(h.dwWritePos, 0u);
    EXPECT_EQ(h.dwWrapCount, 0u);
    // 20 bytes of header and 64 of data.
    EXPECT_EQ(mem.GetMappedSize(), 84u);
    EXPECT_EQ(Data(mem, 64), std::string(64, '\0'));
    EXPECT_EQ(mem.GetFilePattern(), dir / "shared[%02d].img");

    EXPECT_EQ(mem.WriteLine("abc"), 1);
    EXPECT_EQ(mem.WriteLine(""), 1);
    EXPECT_EQ(Data(mem, 6), std::string("abc\0\0\0", 6));
    // "abc" takes 4 bytes with its zero, and the empty line takes 1 for its zero alone, so the
    // position is 5.
    EXPECT_EQ(H(mem).dwWritePos, 5u);
    EXPECT_FALSE(Exists(image));  // the image file is only ever read

    mem.Close();
    EXPECT_EQ(mem.GetRegion(), nullptr);
    EXPECT_EQ(mem.GetMappedSize(), 0u);
    // A closed buffer drops lines and refuses the lock with an error value, so late callers need
    // no check of their own.
    EXPECT_EQ(mem.WriteLine("after close"), 0);
    EXPECT_EQ(mem.Lock(0), static_cast<DWORD>(-1));
}

TEST_F(LogMem, CapacityZeroFailsAndAMutexThatCannotBeMadeLeavesABufferWithoutRegion) {
    CLogMem2 mem;
    // A capacity of 0 is reported as 1. The mutex failure below returns 0 although there is no
    // region, so a result of 0 does not prove that the buffer works; GetRegion tells.
    EXPECT_EQ(mem.Create(0, image.c_str(), name.c_str(), 5), 1);
    EXPECT_EQ(mem.GetRegion(), nullptr);
    EXPECT_EQ(mem.WriteLine("dropped"), 0);

    // No object folder of that name: the mutex cannot be made. Create still reports 0.
    const char* unmakable = "no\\such\\folder";
    EXPECT_EQ(mem.Create(64, image.c_str(), unmakable, 5), 0);
    EXPECT_EQ(mem.GetRegion(), nullptr);
    EXPECT_EQ(mem.WriteLine("dropped"), 0);
    // Load reports the same mutex failure as 1, unlike Create.
    EXPECT_EQ(mem.Load(image.c_str(), unmakable, 5), 1);
}

// A name too long for the objects' names is refused: cut, it would name another
// program's buffer and mutex.
TEST_F(LogMem, ANameTooLongForTheObjectsIsRefusedNotCut) {
    CLogMem2 mem;
    const std::string tooLong = name + std::string(MAX_PATH, 'n');
    // The result is 0 with no region, as for a mutex that cannot be made.
    EXPECT_EQ(mem.Create(64, image.c_str(), tooLong.c_str(), 5), 0);
    EXPECT_EQ(mem.GetRegion(), nullptr);
    EXPECT_EQ(mem.WriteLine("dropped"), 0);
}

// The mutex and the mapping carry the access rules they were made with.
TEST_F(LogMem, MutexAndMappingAreMadeWithTheirAccessRules) {
    CLogMem2 mem;
    ASSERT_EQ(mem.Create(64, image.c_str(), name.c_str(), 5), 0);
    // Both objects are in the Global namespace, which sessions share. The mutex has the buffer's
    // name with Mutex added.
    struct Case { std::string object; const char* sddl; } cases[] = {
        {"Global\\" + name + "Mutex", kLogMutexSddl},
        {"Global\\" + name, kLogMappingSddl},
    };
    for (const Case& c : cases) {
        // This compares pointers, not text, which is enough because the case holds the constant
        // itself. READ_CONTROL is the right needed to read an object's access rules.
        HANDLE h = c.sddl == kLogMutexSddl ? ::OpenMutexA(READ_CONTROL, FALSE, c.object.c_str())
                                            : ::OpenFileMappingA(READ_CONTROL, FALSE, c.object.c_str());
        ASSERT_NE(h, nullptr) << c.object;
        PSECURITY_DESCRIPTOR sd = nullptr;
        PACL dacl = nullptr;
        // dacl points into the block returned in sd, so releasing sd releases both.
        ASSERT_EQ(::GetSecurityInfo(h, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                                    &sd),
                  static_cast<DWORD>(ERROR_SUCCESS))
            << c.object;
        char* text = nullptr;
        ASSERT_TRUE(::ConvertSecurityDescriptorToStringSecurityDescriptorA(sd, SDDL_REVISION_1,
                                                                           DACL_SECURITY_INFORMATION, &text, nullptr));
        EXPECT_EQ(logtest::AllowedAccess(text), logtest::AllowedAccess(c.sddl)) << c.object << " has " << text;
        ::LocalFree(text);
        ::LocalFree(sd);
        ::CloseHandle(h);
    }
}

TEST_F(LogMem, ALineThatExactlyFillsTheDataAreaCausesOneSave) {
    CLogMem2 mem;
    ASSERT_EQ(mem.Create(16, image.c_str(), name.c_str(), 5), 0);
    // 15 characters and the zero make 16, the whole capacity. The save happens in this call and
    // does not wait for the next line.
    ASSERT_EQ(mem.WriteLine(Line('a', 15).c_str()), 1);
    ASSERT_TRUE(Exists(Numbered(1)));
    EXPECT_FALSE(Exists(Numbered(2)));
    std::string saved = ReadAll(Numbered(1));
    ASSERT_EQ(saved.size(), 36u);
    LogMemHeader s = HeaderOf(saved.data());
    // The image is saved before the header moves on: the file has position 16 and wrap count 0,
    // while the region then has position 0 and wrap count 1.
    EXPECT_EQ(s.dwWritePos, 16u);
    EXPECT_EQ(s.dwWrapCount, 0u);
    EXPECT_EQ(DataArea(saved), Line('a', 15) + '\0');
    EXPECT_EQ(H(mem).dwWritePos, 0u);
    EXPECT_EQ(H(mem).dwWrapCount, 1u);

    ASSERT_EQ(mem.WriteLine("b"), 1);
    EXPECT_EQ(Data(mem, 3), std::string("b\0a", 3));  // old bytes stay until overwritten
    EXPECT_EQ(H(mem).dwWritePos, 2u);
}

TEST_F(LogMem, ALineLongerThanTheDataAreaCausesSeveralSaves) {
    CLogMem2 mem;
    ASSERT_EQ(mem.Create(8, image.c_str(), name.c_str(), 5), 0);
    // 20 characters and the zero are 21 bytes: two fillings of 8 and a rest of 5. When the second
    // filling is saved, the first moves from number 1 to number 2, so the higher number holds the
    // earlier text.
    ASSERT_EQ(mem.WriteLine("0123456789ABCDEFGHIJ"), 1);
    EXPECT_EQ(DataArea(ReadAll(Numbered(2))), "01234567");
    EXPECT_EQ(DataArea(ReadAll(Numbered(1))), "89ABCDEF");
    EXPECT_EQ(HeaderOf(ReadAll(Numbered(2)).data()).dwWrapCount, 0u);
    EXPECT_EQ(HeaderOf(ReadAll(Numbered(1)).data()).dwWrapCount, 1u);
    EXPECT_FALSE(Exists(Numbered(3)));
    EXPECT_EQ(H(mem).dwWritePos, 5u);
    EXPECT_EQ(H(mem).dwWrapCount, 2u);
    EXPECT_EQ(Data(mem, 5), std::string("GHIJ\0", 5));
}

TEST_F(LogMem, SixFillingsWithFiveGenerationsKeepTheNewestFive) {
    CLogMem2 mem;
    ASSERT_EQ(mem.Create(8, image.c_str(), name.c_str(), 5), 0);
    ASSERT_EQ(mem.WriteLine(Line('A', 7).c_str()), 1);
    EXPECT_TRUE(Exists(Numbered(1)));
    EXPECT_FALSE(Exists(Numbered(2)));
    // Each line is 7 characters and a zero, exactly one filling. With A before the loop, six
    // fillings meet five places.
    for (char c = 'B'; c <= 'F'; ++c) ASSERT_EQ(mem.WriteLine(Line(c, 7).c_str()), 1);
    for (int n = 1; n <= 5; ++n) {
        std::string saved = ReadAll(Numbered(n));
        ASSERT_EQ(saved.size(), 28u) << n;
        // File 1 holds F with wrap count 5, and file 5 holds B with wrap count 1. A, the oldest,
        // has been dropped.
        EXPECT_EQ(DataArea(saved), Line(static_cast<char>('A' + 6 - n), 7) + '\0') << n;
        EXPECT_EQ(HeaderOf(saved.data()).dwWrapCount, static_cast<DWORD>(6 - n)) << n;
        EXPECT_EQ(HeaderOf(saved.data()).dwWritePos, 8u) << n;
    }
    EXPECT_FALSE(Exists(Numbered(6)));
    EXPECT_EQ(H(mem).dwWrapCount, 6u);
}

TEST_F(LogMem, GenerationsZeroSaveNothingButCountAsUsual) {
    CLogMem2 mem;
    ASSERT_EQ(mem.Create(8, image.c_str(), name.c_str(), 0), 0);
    // The full buffer is still emptied three times, so the wrap count goes up although no file is
    // written.
    ASSERT_EQ(mem.WriteLine("0123456789ABCDEFGHIJKLMNO"), 1);  // 26 bytes: three fillings and 2
    EXPECT_EQ(H(mem).dwWrapCount, 3u);
    EXPECT_EQ(H(mem).dwWritePos, 2u);
    WIN32_FIND_DATAA fd;
    HANDLE h = ::FindFirstFileA((dir / "*").c_str(), &fd);
    int files = 0;
    if (h != INVALID_HANDLE_VALUE) {
        // The search also returns the entries for the folder itself and its parent. Both are
        // directories and add 0.
        do files += (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : 1;
        while (::FindNextFileA(h, &fd));
        ::FindClose(h);
    }
    EXPECT_EQ(files, 0);
}

TEST_F(LogMem, AFillingThatCannotBeSavedIsLostAndTheDataAreaReused) {
    std::string unwritable = dir / "missing\\shared.img";
    CLogMem2 mem;
    ASSERT_EQ(mem.Create(8, unwritable.c_str(), name.c_str(), 5), 0);
    EXPECT_EQ(mem.SaveTo(unwritable.c_str()), FALSE);
    // 11 bytes with the zero: the first 8 fill the area and are lost because the save fails. The
    // line still counts as written, and the last 3 bytes go to the start.
    ASSERT_EQ(mem.WriteLine("0123456789"), 1);
    EXPECT_EQ(H(mem).dwWrapCount, 1u);
    EXPECT_EQ(Data(mem, 3), std::string("89\0", 3));
    // The same buffer can be saved to a path that can be written, so the failed save did no
    // lasting harm.
    EXPECT_NE(mem.SaveTo(Numbered(9).c_str()), FALSE);
    EXPECT_EQ(ReadAll(Numbered(9)).size(), 28u);
}

TEST_F(LogMem, ALoadedImageContinuesAtItsWritePositionAndSavesAsManyBytesAsItHad) {
    // The file has 20 bytes of header, 32 of data and 8 after them, 60 in all. The trailing bytes
    // are mapped too and must come back unchanged in each save.
    const std::string bytes = Image(32, 10, 7, "0123456789", "TRAILER!");
    ASSERT_TRUE(logtest::WriteAll(image, bytes));
    CLogMem2 mem;
    ASSERT_EQ(mem.Load(image.c_str(), name.c_str(), 5), 0);
    EXPECT_EQ(mem.GetMappedSize(), 60u);
    EXPECT_EQ(H(mem).dwWritePos, 10u);
    ASSERT_EQ(mem.WriteLine(Line('x', 21).c_str()), 1);  // 10 + 22 fills the 32 bytes
    std::string saved = ReadAll(Numbered(1));
    ASSERT_EQ(saved.size(), 60u);
    EXPECT_EQ(DataArea(saved), "0123456789" + Line('x', 21) + '\0');
    // The data area ends at 20 + 32 = 52, where the trailing bytes begin.
    EXPECT_EQ(saved.substr(52), "TRAILER!");
    // The count goes on from the loaded 7: the saved file still has 7, and the region has 8 after
    // the save.
    EXPECT_EQ(HeaderOf(saved.data()).dwWrapCount, 7u);
    EXPECT_EQ(H(mem).dwWrapCount, 8u);
    EXPECT_EQ(ReadAll(image), bytes);  // the image itself is never written
}

TEST_F(LogMem, AnImageWhoseHeaderDoesNotFitItsFileIsRefusedAndDeleted) {
    // Where 8 data bytes follow the header, the file has 28 bytes, so a capacity of 9 at offset 20
    // is one too many. In the case that wraps around, 24 + 0xFFFFFFF8 is 16 in 32 bits and would
    // pass a simple sum check; the capacity has to be compared with what is left after the offset.
    struct Case { const char* what; std::string bytes; } cases[] = {
        {"text", "this is no image at all"},
        {"three bytes", "2GO"},
        {"magic only", Header(kLogMemMagic, 0, 0, 0, 0).substr(0, 4)},
        {"header cut short", Header(kLogMemMagic, 20, 8, 0, 0).substr(0, 19)},
        {"wrong magic", Header(0x4C4F4733, 20, 8, 0, 0) + Line('\0', 8)},
        {"data offset inside the header", Header(kLogMemMagic, 12, 8, 0, 0) + Line('\0', 8)},
        {"data offset beyond the file", Header(kLogMemMagic, 40, 1, 0, 0) + Line('\0', 8)},
        {"capacity 0", Header(kLogMemMagic, 20, 0, 0, 0) + Line('\0', 8)},
        {"capacity beyond the file", Header(kLogMemMagic, 20, 9, 0, 0) + Line('\0', 8)},
        {"capacity wrapping around", Header(kLogMemMagic, 24, 0xFFFFFFF8u, 0, 0) + Line('\0', 8)},
        {"write position beyond the capacity", Header(kLogMemMagic, 20, 8, 9, 0) + Line('\0', 8)},
        {"huge write position", Header(kLogMemMagic, 20, 8, 0xFFFFFFF0u, 0) + Line('\0', 8)},
    };
    for (const Case& c : cases) {
        // The image is written again for each case, because the refused one before it was deleted.
        ASSERT_TRUE(logtest::WriteAll(image, c.bytes)) << c.what;
        CLogMem2 mem;
        // 2 means an image that was refused and deleted; 1, used in the test for missing and empty
        // images, leaves the disk as it is.
        EXPECT_EQ(mem.Load(image.c_str(), name.c_str(), 5), 2) << c.what;
        EXPECT_FALSE(Exists(image)) << c.what;
        EXPECT_EQ(mem.GetRegion(), nullptr) << c.what;
        EXPECT_EQ(mem.WriteLine("dropped"), 0) << c.what;
    }
    // A full numbered file (write position at the capacity) is a valid image.
    ASSERT_TRUE(logtest::WriteAll(image, Image(8, 8, 3, "1234567")));
    CLogMem2 full;
    // Saved fillings look like this, with position 8 of 8, so a check that demands a position
    // below the capacity would delete good files.
    EXPECT_EQ(full.Load(image.c_str(), name.c_str(), 5), 0);
}

TEST_F(LogMem, AnEmptyOrMissingImageFailsWithoutDeletingAnything) {
    CLogMem2 mem;
    EXPECT_EQ(mem.Load(image.c_str(), name.c_str(), 5), 1);
    ASSERT_TRUE(logtest::WriteAll(image, ""));
    // An empty file gives the same result as a missing one and is kept, unlike a damaged image.
    EXPECT_EQ(mem.Load(image.c_str(), name.c_str(), 5), 1);
    EXPECT_TRUE(Exists(image));
    EXPECT_EQ(mem.GetRegion(), nullptr);
    EXPECT_EQ(mem.Load("", name.c_str(), 5), 1);
}

TEST_F(LogMem, JoiningAnExistingBufferNeitherResetsItNorOutgrowsIt) {
    CLogMem2 first;
    ASSERT_EQ(first.Create(100, image.c_str(), name.c_str(), 5), 0);
    ASSERT_EQ(first.WriteLine("abc"), 1);

    CLogMem2 second;  // asks for far more than the buffer has
    // The size asked for matters only to the one who makes the buffer. Writing with a capacity of
    // 5000 into this region would run past its 120 bytes.
    ASSERT_EQ(second.Create(5000, image.c_str(), name.c_str(), 5), 0);
    EXPECT_EQ(H(second).dwCapacity, 100u);
    EXPECT_EQ(H(second).dwWritePos, 4u);
    EXPECT_EQ(Data(second, 4), std::string("abc\0", 4));
    EXPECT_EQ(second.GetMappedSize(), 120u);

    // 205 bytes are two fillings of 100 and a rest of 5. The first filling starts with the 4 bytes
    // written through the other object.
    ASSERT_EQ(second.WriteLine(Line('z', 200).c_str()), 1);  // 4 + 201 bytes: two fillings
    EXPECT_EQ(ReadAll(Numbered(1)).size(), 120u);
    EXPECT_EQ(DataArea(ReadAll(Numbered(2))), "abc" + std::string(1, '\0') + Line('z', 96));
    EXPECT_EQ(H(first).dwWritePos, 5u);  // one region, seen by both
    EXPECT_EQ(H(first).dwWrapCount, 2u);

    // Loading an image while the buffer is kept elsewhere joins it and leaves the image alone.
    const std::string bytes = Image(32, 3, 0, "old");
    ASSERT_TRUE(logtest::WriteAll(image, bytes));
    CLogMem2 third;
    // Load returns 0 although the image was not used. The capacity of 100 and position of 5 show
    // that the shared buffer won over the image's 32 and 3.
    ASSERT_EQ(third.Load(image.c_str(), name.c_str(), 5), 0);
    EXPECT_EQ(H(third).dwCapacity, 100u);
    EXPECT_EQ(H(third).dwWritePos, 5u);
    EXPECT_EQ(ReadAll(image), bytes);
}

TEST_F(LogMem, AnExistingMappingWithoutAHeaderIsSetUpWithinItsView) {
    // Made by someone else, small and without a header.
    HANDLE raw = ::CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 64,
                                      ("Global\\" + name).c_str());
    ASSERT_NE(raw, nullptr);
    void* rawView = ::MapViewOfFile(raw, FILE_MAP_READ, 0, 0, 0);
    MEMORY_BASIC_INFORMATION info{};
    ASSERT_NE(::VirtualQuery(rawView, &info, sizeof info), 0u);
    // Views are made of whole pages, so this is larger than the 64 bytes asked for. It is the true
    // limit for a header set up in the view.
    const DWORD realSize = static_cast<DWORD>(info.RegionSize);

    CLogMem2 mem;
    ASSERT_EQ(mem.Create(100000, image.c_str(), name.c_str(), 5), 0);
    LogMemHeader h = H(mem);
    EXPECT_EQ(h.dwMagic, kLogMemMagic);
    // 100000 bytes were asked for, but header and data must stay inside the view.
    EXPECT_LE(h.dwDataOffset + h.dwCapacity, realSize);
    EXPECT_EQ(mem.GetMappedSize(), h.dwDataOffset + h.dwCapacity);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(mem.WriteLine(Line('q', 99).c_str()), 1);
    // 100 lines of 100 bytes with their zeros make 10000 bytes, and the division drops the part
    // that is not yet full. In a view of 4096 bytes with the data at 20, the capacity is 4076,
    // which gives 2 fillings.
    EXPECT_EQ(H(mem).dwWrapCount, 10000u / h.dwCapacity);
    EXPECT_EQ(ReadAll(Numbered(1)).size(), mem.GetMappedSize());
    ::UnmapViewOfFile(rawView);
    ::CloseHandle(raw);
}

TEST_F(LogMem, ADamagedSharedHeaderStopsAppendingRatherThanWritingOutsideTheRegion) {
    CLogMem2 mem;
    ASSERT_EQ(mem.Create(64, image.c_str(), name.c_str(), 5), 0);
    HANDLE raw = ::OpenFileMappingA(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, ("Global\\" + name).c_str());
    ASSERT_NE(raw, nullptr);
    // A second view of the same memory lets the test change the header behind the buffer's back,
    // as another process could.
    auto* other = static_cast<LogMemHeader*>(::MapViewOfFile(raw, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, 0));
    ASSERT_NE(other, nullptr);

    // In turn: a capacity far beyond the region, a data offset outside it, a position one past the
    // capacity, and a missing magic number.
    const LogMemHeader damaged[] = {
        {kLogMemMagic, 20, 0x7FFFFFF0u, 0x7FFFFF00u, 0},
        {kLogMemMagic, 0x10000000u, 64, 0, 0},
        {kLogMemMagic, 20, 64, 65, 0},
        {0, 20, 64, 0, 0},
    };
    for (const LogMemHeader& d : damaged) {
        *other = d;
        // The result is still 1 although the line is dropped, so callers do not learn of the
        // damage.
        EXPECT_EQ(mem.WriteLine("x"), 1);
        // The damaged header is left as found; it is neither repaired nor advanced.
        EXPECT_EQ(std::memcmp(other, &d, sizeof d), 0);
    }
    *other = LogMemHeader{kLogMemMagic, 20, 64, 0, 0};
    // The header is checked at each write and the buffer is not given up for good, so appending
    // goes on once the values fit again.
    EXPECT_EQ(mem.WriteLine("again"), 1);
    EXPECT_EQ(H(mem).dwWritePos, 6u);
    ::UnmapViewOfFile(other);
    ::CloseHandle(raw);
}

// Two real processes append to one buffer at once: the lines of each arrive whole, complete
// and in order in the byte stream formed by the numbered files (oldest first) and the region.
namespace {
const char kChildEnv[] = "VRN_LOGMEM_CHILD";
// The capacity is small enough for many rotations, while 64 generations keep every filling. The
// lines of both processes come to 91758 bytes with their zeros: 22 fillings and a rest.
const DWORD kSharedCapacity = 4096;
const int kSharedGenerations = 64;
const int kLinesPerProcess = 2000;

// For example, child and 25 give child:25:cc, since 25 % 23 is 2. The number shows a lost or
// misplaced line, and the changing length puts line ends at varying places in the buffer.
std::string ProcessLine(const char* who, int i) { return std::string(who) + ":" + std::to_string(i) + ":" + Line(who[0], i % 23); }

// An ASSERT leaves only the function it stands in and needs one that returns void, so a failure
// here ends this loop but not the calling test.
void AppendLines(CLogMem2& mem, const char* who) {
    for (int i = 0; i < kLinesPerProcess; ++i) ASSERT_EQ(mem.WriteLine(ProcessLine(who, i).c_str()), 1);
}
}  // namespace

// The second process's part; it runs only when started by the test below.
TEST(LogMemChild, AppendsToTheBufferItIsGiven) {
    // The variable is set by the test that starts this process. In a normal run it is missing and
    // the test skips itself.
    const char* job = std::getenv(kChildEnv);
    if (!job) GTEST_SKIP() << "runs only as the second process of a two-process test";
    std::string s = job;
    std::string name = s.substr(0, s.find('|')), image = s.substr(s.find('|') + 1);
    CLogMem2 mem;
    // 100 is asked for on purpose: the capacity of 4096 found next proves that the parent's buffer
    // was joined and no new one made.
    ASSERT_EQ(mem.Create(100, image.c_str(), name.c_str(), kSharedGenerations), 0);
    ASSERT_EQ(HeaderOf(mem.GetRegion()).dwCapacity, kSharedCapacity);
    // The parent made this event before starting the process. Signalling it after the join lets
    // both sides start appending at about the same time.
    HANDLE ready = ::OpenEventA(EVENT_MODIFY_STATE, FALSE, ("Global\\" + name + "Ready").c_str());
    ASSERT_NE(ready, nullptr);
    ::SetEvent(ready);
    ::CloseHandle(ready);
    AppendLines(mem, "child");
}

TEST_F(LogMem, TwoProcessesAppendingAtOnceTearAndLoseNoLine) {
    CLogMem2 mem;
    ASSERT_EQ(mem.Create(kSharedCapacity, image.c_str(), name.c_str(), kSharedGenerations), 0);
    // The event must exist before the child starts, because the child opens it by name and does
    // not create it. It is a manual-reset event and starts unsignalled.
    HANDLE ready = ::CreateEventA(nullptr, TRUE, FALSE, ("Global\\" + name + "Ready").c_str());
    ASSERT_NE(ready, nullptr);

    char exe[MAX_PATH];
    ::GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string command = "\"" + std::string(exe) + "\" --gtest_filter=LogMemChild.AppendsToTheBufferItIsGiven";
    ::SetEnvironmentVariableA(kChildEnv, (name + "|" + image).c_str());
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // The command line is passed as a writable buffer, as the function's parameter requires. With
    // no environment given, the child inherits this process's own, including the variable set just
    // above, which is removed again right afterwards.
    BOOL started = ::CreateProcessA(exe, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
    ::SetEnvironmentVariableA(kChildEnv, nullptr);
    ASSERT_TRUE(started);
    ::CloseHandle(pi.hThread);
    HANDLE waits[2] = {ready, pi.hProcess};
    // Waiting for the process as well ends the wait early if the child dies before it signals. If
    // both are signalled, the lower index is returned, so the event still counts.
    DWORD first = ::WaitForMultipleObjects(2, waits, FALSE, 120000);
    EXPECT_EQ(first, WAIT_OBJECT_0) << "the second process did not join";
    if (first == WAIT_OBJECT_0) AppendLines(mem, "parent");
    ASSERT_EQ(::WaitForSingleObject(pi.hProcess, 120000), WAIT_OBJECT_0);
    DWORD code = 1;
    ::GetExitCodeProcess(pi.hProcess, &code);
    ::CloseHandle(pi.hProcess);
    ::CloseHandle(ready);
    // gtest's exit code is 0 only when no test failed, so this brings the child's own checks into
    // this test.
    ASSERT_EQ(code, 0u) << "the second process failed";

    const LogMemHeader h = H(mem);
    // With fewer fillings than generations no numbered file was dropped, so the stream can be
    // complete. More than 10 makes sure that rotation took place while lines were being written.
    ASSERT_LT(h.dwWrapCount, static_cast<DWORD>(kSharedGenerations));
    ASSERT_GT(h.dwWrapCount, 10u);
    std::string stream;
    // The highest number is the oldest filling. File n must carry wrap count dwWrapCount - n: with
    // 22 fillings, file 22 has 0 and file 1 has 21.
    for (int n = static_cast<int>(h.dwWrapCount); n >= 1; --n) {
        std::string saved = ReadAll(Numbered(n));
        ASSERT_EQ(saved.size(), kSharedCapacity + 20) << n;
        ASSERT_EQ(HeaderOf(saved.data()).dwWrapCount, h.dwWrapCount - n) << n;
        stream += DataArea(saved);
    }
    // Bytes from the write position on are left from the filling before, which is already in the
    // stream, so the copy stops there.
    stream += Data(mem, h.dwWritePos);

    std::vector<std::string> parent, child;
    size_t begin = 0;
    // Lines may run across two files; they become whole again because the data areas were joined
    // before the split at the zeros.
    for (size_t end; (end = stream.find('\0', begin)) != std::string::npos; begin = end + 1) {
        std::string line = stream.substr(begin, end - begin);
        (line.rfind("parent:", 0) == 0 ? parent : child).push_back(line);
    }
    // After the last zero begin stands at the end of the stream, unless a line without its zero is
    // left over.
    EXPECT_EQ(begin, stream.size()) << "the stream ends inside a line";
    ASSERT_EQ(parent.size(), static_cast<size_t>(kLinesPerProcess));
    ASSERT_EQ(child.size(), static_cast<size_t>(kLinesPerProcess));
    // Each process's lines must be in order among themselves; how the two mix is left open. A torn
    // line would differ in text or change the counts checked above.
    for (int i = 0; i < kLinesPerProcess; ++i) {
        ASSERT_EQ(parent[i], ProcessLine("parent", i));
        ASSERT_EQ(child[i], ProcessLine("child", i));
    }
}
