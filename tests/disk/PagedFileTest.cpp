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

}  // namespace
}  // namespace wavecopy::disk
