#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wavecopy::disk {

class FileAllocationTable;

// A mark for every block of the disk, for walks that must not take a block twice; a walk clears
// the marks it set before it ends, so one set serves every walk of a disk.
class BlockMarks {
  public:
    explicit BlockMarks(std::uint32_t diskBlocks) : marks_(diskBlocks, false) {}
    // False when the block was marked already.
    bool mark(std::uint32_t block);
    void clear(const std::vector<std::uint32_t>& blocks);

  private:
    std::vector<bool> marks_;
};

// The blocks of one file in their order, as its FAT chain links them.
struct FileChain {
    std::vector<std::uint32_t> blocks;
    // What is wrong with the chain where it breaks off or runs on; empty for a whole file.
    std::string damage;
    // The file goes on past the end of a cut-short image: `blocks` are those before it.
    bool pastImageEnd = false;
};

// Follows the chain from `firstBlock` for a file the directory says is `expectedBlocks` long (0
// when nothing says). The chain ends at its end mark; where it breaks (a free or bad block, a
// block outside the data area, a block met before) or runs past the expected length, or past the
// largest file any directory can give when no length is expected, the file ends there and the
// damage is told. The walk never takes more steps than that, nor than the disk has blocks.
FileChain followChain(FileAllocationTable& fat, BlockMarks& marks, std::uint32_t firstBlock,
                      std::uint32_t expectedBlocks, std::uint32_t diskBlocks);

}  // namespace wavecopy::disk
