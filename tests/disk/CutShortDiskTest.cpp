// A disk whose image ends before the disk does: its files end before their first block the image
// lacks, and the image says how much of it is there.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../../tools/EnsoniqDiskWriter.h"
#include "disk/EnsoniqDisk.h"
#include "disk/MemoryFile.h"

namespace wavecopy::disk {
namespace {

using Bytes = std::vector<unsigned char>;

// The first `blocks` blocks of the disk, one after another, and `extra` bytes of the next.
Bytes plainPrefix(const ensoniq::Disk& disk, std::uint32_t blocks, std::size_t extra = 0) {
    Bytes bytes;
    for (std::uint32_t b = 0; b <= blocks && b < disk.blockCount(); ++b) {
        const ensoniq::Disk::Block block = disk.block(b);
        bytes.insert(bytes.end(), block.begin(), block.end());
    }
    bytes.resize(std::size_t{blocks} * 512 + extra);
    return bytes;
}

struct Opened {
    MemoryFile image;
    std::unique_ptr<EnsoniqDisk> disk;
    std::string damage;

    explicit Opened(Bytes bytes) : image(std::move(bytes)) {
        disk = EnsoniqDisk::find(image, damage);
    }
};

ensoniq::DiskFile numberedFile(const std::string& name, std::uint32_t blocks) {
    Bytes bytes(std::size_t{blocks} * 512);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<unsigned char>(i / 512 + 1);
    }
    return ensoniq::DiskFile::of(ensoniq::fileType::instrument, name, bytes);
}

// A file's later run may lie before the cut; the file still ends at its first block past it.
TEST(CutShortDisk, AFragmentedFileEndsAtItsFirstBlockPastTheEnd) {
    ensoniq::Disk disk(ensoniq::doubleDensityBlocks);
    disk.addFile("/", numberedFile("FRAGMENTS", 10), ensoniq::Placement::at({{300, 5}, {100, 5}}));
    const Opened opened(plainPrefix(disk, 302, 300));
    ASSERT_TRUE(opened.disk);
    EXPECT_EQ(opened.disk->blocksHeld(), 302u);
    EXPECT_EQ(opened.disk->cutShortText(), "the image ends after 302 of its 1,600 blocks");
    const FileChain chain = opened.disk->chainOf(opened.disk->instruments().at(0));
    EXPECT_EQ(chain.blocks, (std::vector<std::uint32_t>{300, 301}));
    EXPECT_TRUE(chain.pastImageEnd);
    EXPECT_EQ(chain.damage, "only 2 of its 10 blocks lie inside the image");
    const std::vector<unsigned char> bytes = opened.disk->readFile(chain);
    ASSERT_EQ(bytes.size(), 2 * 512u);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[1023], 2);
}

// A Giebler image keeps no copy of a blank block: one inside a file is there wherever the image
// ends, and the image ends at the first stored block it lacks.
TEST(CutShortDisk, AGieblerImageEndsAtItsFirstStoredBlockNotThere) {
    ensoniq::Disk disk(ensoniq::doubleDensityBlocks);
    Bytes bytes = *numberedFile("BLANK INSIDE", 5).bytes;
    for (std::size_t i = 2 * 512; i < 3 * 512; i += 2) {
        bytes[i] = 0x6D;
        bytes[i + 1] = 0xB6;
    }
    disk.addFile("/", ensoniq::DiskFile::of(ensoniq::fileType::instrument, "BLANK INSIDE", bytes),
                 ensoniq::Placement::at({{200, 5}}));
    const std::vector<bool> leftOut = ensoniq::gieblerLeftOut(disk);
    ASSERT_TRUE(leftOut[202]);
    std::size_t storedBelow = 0;
    for (std::uint32_t b = 0; b < 203; ++b) {
        storedBelow += leftOut[b] ? 0 : 1;
    }
    Bytes image = ensoniq::gieblerImage(disk);
    image.resize(512 + storedBelow * 512 + 100);  // inside block 203's copy

    const Opened opened(image);
    ASSERT_TRUE(opened.disk) << opened.damage;
    EXPECT_EQ(opened.disk->cutShortText(), "the image ends after 203 of its 1,600 blocks");
    const FileChain chain = opened.disk->chainOf(opened.disk->instruments().at(0));
    EXPECT_EQ(chain.blocks, (std::vector<std::uint32_t>{200, 201, 202}));
    EXPECT_EQ(chain.damage, "only 3 of its 5 blocks lie inside the image");
    const std::vector<unsigned char> read = opened.disk->readFile(chain);
    EXPECT_EQ(std::vector<unsigned char>(read.begin() + 1024, read.end()),
              std::vector<unsigned char>(bytes.begin() + 1024, bytes.begin() + 1536));
}

struct SystemCut {
    const char* where;
    std::uint32_t blocks;
    std::size_t extra;
    bool diskFound;
};

// The ID block gives the size; without it whole there is no disk to know. Where the root
// directory or the first FAT block is not there, the root is a folder past the end.
TEST(CutShortDisk, ACutInsideTheSystemBlocksLeavesTheRootUnread) {
    ensoniq::Disk disk(20000);
    disk.addFile("/", numberedFile("FIRST", 3));
    const std::vector<SystemCut> cuts = {{"inside the ID block", 1, 500, false},
                                         {"inside the OS block", 2, 10, true},
                                         {"inside the root directory", 4, 100, true},
                                         {"inside the first FAT block", 5, 0, true}};
    for (const SystemCut& cut : cuts) {
        const Opened opened(plainPrefix(disk, cut.blocks, cut.extra));
        ASSERT_EQ(opened.disk != nullptr, cut.diskFound) << cut.where;
        if (!opened.disk) {
            continue;
        }
        EXPECT_EQ(opened.disk->cutShortText(),
                  "the image ends after " + std::to_string(cut.blocks) + " of its 20,000 blocks")
            << cut.where;
        EXPECT_TRUE(opened.disk->instruments().empty()) << cut.where;
        EXPECT_EQ(opened.disk->foldersPastImageEnd(), std::vector<std::vector<Text>>(1))
            << cut.where;
    }
    // From block 6 on, the root is read and its file ends where the image does.
    const Opened opened(plainPrefix(disk, 1000));
    ASSERT_TRUE(opened.disk);
    EXPECT_EQ(opened.disk->cutShortText(), "the image ends after 1,000 of its 20,000 blocks");
    EXPECT_TRUE(opened.disk->foldersPastImageEnd().empty());
    ASSERT_EQ(opened.disk->instruments().size(), 1u);
    // The whole image tells nothing.
    const Opened whole(plainPrefix(disk, 20000));
    ASSERT_TRUE(whole.disk);
    EXPECT_EQ(whole.disk->cutShortText(), "");
}

}  // namespace
}  // namespace wavecopy::disk
