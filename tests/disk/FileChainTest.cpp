/*
 * Follows files through a file allocation table with followChain and compares the blocks found and
 * the damage text. FatImage writes links into an image in memory, and its follow method sets up
 * the device, the table and the block marks and walks the chain twice. The table of cases gives
 * the linked blocks, the value behind the last one and the length expected; two further tests
 * cover a bad first block and a loop through the whole data area.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "disk/BlockDevice.h"
#include "disk/DiskLayout.h"
#include "disk/FileAllocationTable.h"
#include "disk/FileChain.h"
#include "disk/MemoryFile.h"

namespace wavecopy::disk {
namespace {

constexpr std::uint32_t diskBlocks = 1600;  // FAT blocks 5 to 14, data from block 15

// A disk image in memory holding only a FAT, each entry set as a case asks.
class FatImage {
  public:
    // The image stops where the data area starts, as a walk reads links and not the blocks'
    // contents.
    FatImage() : bytes_(firstDataBlock(diskBlocks) * blockSize, 0) {}
    void link(std::uint32_t block, std::uint32_t next) {
        // The block number is split into the FAT block that holds its entry and the entry's place
        // in that block, so no entry crosses a block boundary.
        const std::size_t at = (firstFatBlock + block / fatEntriesPerBlock) * blockSize +
                               block % fatEntriesPerBlock * fatEntrySize;
        // Entries are three bytes, high byte first: a link to block 70000 (0x011170) is stored as
        // 01 11 70.
        bytes_[at] = static_cast<unsigned char>(next >> 16);
        bytes_[at + 1] = static_cast<unsigned char>(next >> 8);
        bytes_[at + 2] = static_cast<unsigned char>(next);
    }
    // The list must not be empty, since back() is read. With a single block the loop does nothing
    // and that block gets `last` directly.
    void chain(const std::vector<std::uint32_t>& blocks, std::uint32_t last) {
        for (std::size_t i = 0; i + 1 < blocks.size(); ++i) {
            link(blocks[i], blocks[i + 1]);
        }
        link(blocks.back(), last);
    }
    FileChain follow(std::uint32_t first, std::uint32_t expected) {
        MemoryFile file(bytes_);
        BlockDevice device(file, BlockMap::sequential(BlockMap::Container::plain, 0));
        FileAllocationTable fat(device);
        // One set of marks serves both walks below; a mark left over from the first would make the
        // second take a block for a repeat.
        BlockMarks marks(diskBlocks);
        FileChain chain = followChain(fat, marks, first, expected, diskBlocks);
        // The marks are left clear for the next walk: the same chain again gives the same blocks.
        EXPECT_EQ(followChain(fat, marks, first, expected, diskBlocks).blocks, chain.blocks);
        return chain;
    }

  private:
    std::vector<unsigned char> bytes_;
};

struct ChainCase {
    // Becomes part of the test's name through the lambda at the end of the suite, so it must be
    // unique and made of letters and digits.
    const char* name;
    std::vector<std::uint32_t> linked;  // linked in this order, the last one to `last`
    std::uint32_t last;
    // The number of blocks the file should have. With 0 the length is unknown: the walk goes on
    // until the chain ends or breaks, and the damage text leaves out the "of N" part.
    std::uint32_t expected;
    // What the walk should return, which can be shorter than `linked`: with four blocks linked and
    // two expected, it stops after 15 and 16.
    std::vector<std::uint32_t> blocks;
    std::string damage;
};

class Chains : public testing::TestWithParam<ChainCase> {};

TEST_P(Chains, EndWhereTheFatEndsThemAndTellWhatBrokeThem) {
    const ChainCase& c = GetParam();
    FatImage image;
    image.chain(c.linked, c.last);
    const FileChain chain = image.follow(c.linked.front(), c.expected);
    EXPECT_EQ(chain.blocks, c.blocks);
    EXPECT_EQ(chain.damage, c.damage);
}

INSTANTIATE_TEST_SUITE_P(
    Files, Chains,
    testing::Values(
        ChainCase{"Contiguous", {15, 16, 17}, fatEndOfFile, 3, {15, 16, 17}, ""},
        // Two runs with another file's blocks between them, as after a deletion.
        ChainCase{"TwoRuns", {15, 16, 40, 41, 42}, fatEndOfFile, 5, {15, 16, 40, 41, 42}, ""},
        ChainCase{"SizeUnknown", {20, 21}, fatEndOfFile, 0, {20, 21}, ""},
        ChainCase{"EndsEarly",
                  {15, 16},
                  fatEndOfFile,
                  26,
                  {15, 16},
                  "its chain ends after 2 of 26 blocks"},
        ChainCase{"FreeBlockInside",
                  {15, 16},
                  fatFree,
                  4,
                  {15, 16},
                  "its chain ends after 2 of 4 blocks (a free block follows)"},
        ChainCase{"BadBlockInside",
                  {15},
                  fatBadBlock,
                  4,
                  {15},
                  "its chain ends after 1 of 4 blocks (a bad block follows)"},
        ChainCase{"PastTheDisk",
                  {15, 16},
                  70000,
                  4,
                  {15, 16},
                  "its chain ends after 2 of 4 blocks (it points to block 70000, outside the "
                  "data area)"},
        ChainCase{"IntoTheSystemBlocks",
                  {15},
                  3,
                  4,
                  {15},
                  "its chain ends after 1 of 4 blocks (it points to block 3, outside the data "
                  "area)"},
        ChainCase{"Loop",
                  {15, 16, 17},
                  16,
                  0,
                  {15, 16, 17},
                  "its chain ends after 3 blocks (it comes back to block 16)"},
        ChainCase{"LongerThanItsSize",
                  {15, 16, 17, 18},
                  fatEndOfFile,
                  2,
                  {15, 16},
                  "its chain runs on past its 2 blocks"}),
    [](const testing::TestParamInfo<ChainCase>& info) { return std::string(info.param.name); });

TEST(Chains, AFirstBlockOutsideTheDataAreaGivesAnEmptyFile) {
    FatImage image;
    const FileChain chain = image.follow(2, 1);
    EXPECT_TRUE(chain.blocks.empty());
    EXPECT_EQ(chain.damage,
              "its chain ends after 0 of 1 blocks (it points to block 2, outside the data area)");
}

// A loop back into the file without a size to stop at: the walk ends at the repeat, never hangs.
TEST(Chains, ALoopOverTheWholeDiskEndsWithinTheDisksBlocks) {
    FatImage image;
    std::vector<std::uint32_t> everyBlock;
    // Runs from block 15 to block 1599, so the chain has 1585 links and the last one leads back to
    // 15.
    for (std::uint32_t block = firstDataBlock(diskBlocks); block < diskBlocks; ++block) {
        everyBlock.push_back(block);
    }
    image.chain(everyBlock, everyBlock.front());
    const FileChain chain = image.follow(everyBlock.front(), 0);
    EXPECT_EQ(chain.blocks.size(), everyBlock.size());
    EXPECT_NE(chain.damage.find("comes back"), std::string::npos);
}

}  // namespace
}  // namespace wavecopy::disk
