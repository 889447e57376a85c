#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "disk/MemoryFile.h"
#include "disk/PagedFile.h"

namespace wavecopy::disk {
namespace {

using Bytes = std::vector<unsigned char>;

// The bytes it holds, counting the reads asked of it.
class CountingFile final : public dos::ReadableFile {
  public:
    CountingFile(const Bytes& bytes, int& reads) : bytes_(bytes), reads_(reads) {}
    std::size_t readAt(std::uint64_t offset, unsigned char* into, std::size_t count) override {
        ++reads_;
        return bytes_.readAt(offset, into, count);
    }
    std::uint64_t size() override { return bytes_.size(); }

  private:
    MemoryFile bytes_;
    int& reads_;
};

TEST(PagedFile, ReadsWhatTheFileHoldsAPageAtATimeAndEachPageOnce) {
    Bytes bytes(10000);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<unsigned char>(i * 7);
    }
    int reads = 0;
    PagedFile file(std::make_unique<CountingFile>(bytes, reads));
    EXPECT_EQ(file.size(), 10000u);

    // Across the first page boundary, then within pages already read.
    Bytes got(200);
    ASSERT_EQ(file.readAt(4000, got.data(), got.size()), 200u);
    EXPECT_EQ(got, Bytes(bytes.begin() + 4000, bytes.begin() + 4200));
    ASSERT_EQ(file.readAt(10, got.data(), 2), 2u);
    EXPECT_EQ(got[0], bytes[10]);
    EXPECT_EQ(reads, 2);

    // The last page is short; past the end nothing is read.
    ASSERT_EQ(file.readAt(9990, got.data(), 100), 10u);
    EXPECT_EQ(Bytes(got.begin(), got.begin() + 10), Bytes(bytes.begin() + 9990, bytes.end()));
    EXPECT_EQ(file.readAt(10000, got.data(), 4), 0u);
    EXPECT_EQ(file.readAt(1u << 30, got.data(), 4), 0u);
    EXPECT_EQ(reads, 3);
}

// An image whose tables lie far apart: the pages last used are kept, the others read again.
TEST(PagedFile, KeepsOnlyThePagesLastUsed) {
    constexpr std::size_t pages = PagedFile::pagesKept + 1;
    const Bytes bytes(pages * PagedFile::pageSize, 0x5A);
    int reads = 0;
    PagedFile file(std::make_unique<CountingFile>(bytes, reads));
    unsigned char byte = 0;
    const auto readPage = [&](std::size_t index) {
        ASSERT_EQ(file.readAt(index * PagedFile::pageSize + 1, &byte, 1), 1u);
        EXPECT_EQ(byte, 0x5A);
    };

    for (std::size_t index = 0; index < PagedFile::pagesKept; ++index) {
        readPage(index);
    }
    readPage(0);  // page 0 is now the last used, page 1 the one used longest ago
    EXPECT_EQ(reads, static_cast<int>(PagedFile::pagesKept));
    readPage(pages - 1);
    readPage(0);
    EXPECT_EQ(reads, static_cast<int>(pages));
    readPage(1);
    EXPECT_EQ(reads, static_cast<int>(pages) + 1);
}

// A wave's samples are read in one request and do not push the tables' pages out.
TEST(PagedFile, ReadsManyPagesAtOnceStraightFromTheFile) {
    Bytes bytes(64 * PagedFile::pageSize);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<unsigned char>(i / 3);
    }
    int reads = 0;
    PagedFile file(std::make_unique<CountingFile>(bytes, reads));
    unsigned char byte = 0;
    ASSERT_EQ(file.readAt(0, &byte, 1), 1u);

    Bytes wave(PagedFile::directReadBytes * 3);
    ASSERT_EQ(file.readAt(5, wave.data(), wave.size()), wave.size());
    EXPECT_EQ(wave, Bytes(bytes.begin() + 5, bytes.begin() + 5 + static_cast<long>(wave.size())));
    EXPECT_EQ(reads, 2);
    ASSERT_EQ(file.readAt(1, &byte, 1), 1u);
    EXPECT_EQ(reads, 2);

    // Cut at the end of the file like any read.
    ASSERT_EQ(file.readAt(bytes.size() - 100, wave.data(), wave.size()), 100u);
    EXPECT_EQ(Bytes(wave.begin(), wave.begin() + 100), Bytes(bytes.end() - 100, bytes.end()));
}

}  // namespace
}  // namespace wavecopy::disk
