#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "disk/DiskLayout.h"
#include "diskwriter/FileContent.h"
#include "diskwriter/FreeRuns.h"

namespace wavecopy::diskwriter {

// A name in a directory entry: 12 bytes, padded with spaces.
inline constexpr std::size_t entryNameLength = disk::entryNameBytes;

// Consecutive blocks of one file.
struct BlockRun {
    std::uint32_t start = 0;
    std::uint32_t count = 0;
    friend bool operator==(const BlockRun&, const BlockRun&) = default;
};

// What a directory entry holds (bytes 1 to 25); the name is padded with spaces to 12 bytes.
struct EntryFields {
    std::uint8_t type = 0;
    std::string name;
    std::uint16_t size = 0;        // blocks; files held, for a subdirectory
    std::uint16_t contiguous = 0;  // blocks in a row from the first
    std::uint32_t first = 0;
    std::uint8_t part = 0;  // of a file saved over several disks
    std::uint16_t multiSize = 0;
};

// A disk as the sampler formats it and fills it, held as what was put on it and rendered a block
// at a time: block 0 and every unused block the format pattern, the ID block with the geometry
// and the block count, the OS block with the count of free blocks, the directories with their
// "DR" marks, the FAT with its "FB" marks and the system blocks' entries, and the files' blocks.
// The FAT keeps the free count and the free runs, so that every change to it shows in both.
//
// The calls take what fits: the planner (or a test fixture) has checked names, entries and room
// before it puts anything here.
class NewDisk {
  public:
    using Entry = std::array<std::uint8_t, disk::directoryEntrySize>;

    // A freshly formatted disk of `blocks` blocks (isFormattable).
    explicit NewDisk(std::uint32_t blocks);

    std::uint32_t blockCount() const { return blocks_; }
    std::uint32_t firstDataBlock() const { return disk::firstDataBlock(blocks_); }
    // Blocks whose FAT entry is 0, as the OS block counts them.
    std::uint32_t freeBlocks() const { return freeCount_; }

    // The label in ID block bytes 31-37 (at most 7 characters), flagged by 0xFF in byte 30.
    void setLabel(const std::string& label) { label_ = label; }

    std::uint32_t fatEntry(std::uint32_t block) const;
    // The one place the FAT changes; any value a FAT entry holds (below 2^24).
    void setFatEntry(std::uint32_t block, std::uint32_t value);
    // The first `count` free blocks in a row from `from` on.
    std::optional<std::uint32_t> firstFit(std::uint32_t count, std::uint32_t from) const {
        return freeRuns_.firstFit(count, from);
    }

    bool isDirectory(std::uint32_t firstBlock) const { return directories_.contains(firstBlock); }
    const Entry& entry(std::uint32_t directory, int index) const {
        return directories_.at(directory).entries.at(static_cast<std::size_t>(index));
    }
    void putEntry(std::uint32_t directory, int index, const EntryFields& fields);

    // A file in entry `index` of `directory` on free `runs`: its entry (size, contiguous count of
    // the first run, first block), its FAT chain through the runs, its bytes, and one more file
    // counted in the subdirectory's entry in its parent.
    void putFile(std::uint32_t directory, int index, const EntryFields& kindNameAndPart,
                 const std::vector<BlockRun>& runs, std::shared_ptr<const FileContent> content);
    // A subdirectory named `name` in entry `index` of `parent`, on the two free blocks from
    // `start` on. Its entry 0 links back to the parent: the start field names the parent's
    // directory, the contiguous field this directory's entry in it.
    void putSubdirectory(std::uint32_t parent, int index, const std::string& name,
                         std::uint32_t start);

    // Block `block` as it is written, into 512 bytes at `out`.
    void render(std::uint32_t block, unsigned char* out) const;

  private:
    struct Directory {
        std::array<Entry, disk::directoryEntries> entries{};
        std::uint32_t parent = 0;  // first block of the parent; 0 for the root
        int entryInParent = 0;
    };
    struct Extent {
        std::uint32_t count = 0;
        std::shared_ptr<const FileContent> content;
        std::uint64_t offset = 0;  // of the run's first block in the file
    };

    void chain(const std::vector<BlockRun>& runs);
    void countNewFile(std::uint32_t directory);
    void renderIdBlock(unsigned char* out) const;
    void renderOsBlock(unsigned char* out) const;
    bool renderDirectory(std::uint32_t block, unsigned char* out) const;
    bool renderFileBlock(std::uint32_t block, unsigned char* out) const;

    std::uint32_t blocks_;
    std::vector<std::uint8_t> fat_;  // the FAT blocks as they are written, "FB" and all
    std::map<std::uint32_t, Directory> directories_;  // by first block; the root at 3
    std::map<std::uint32_t, Extent> extents_;         // by first block of each run
    FreeRuns freeRuns_;                               // of the data area
    std::uint32_t freeCount_;
    std::string label_;
};

}  // namespace wavecopy::diskwriter
