#include "disk/FileChain.h"

#include "disk/DiskLayout.h"
#include "disk/FileAllocationTable.h"

namespace wavecopy::disk {

namespace {

std::string endedEarly(const FileChain& chain, std::uint32_t expectedBlocks,
                       const std::string& why) {
    std::string text = "its chain ends after " + std::to_string(chain.blocks.size());
    if (expectedBlocks != 0) {
        text += " of " + std::to_string(expectedBlocks);
    }
    text += " blocks";
    return why.empty() ? text : text + " (" + why + ")";
}

FileChain walk(FileAllocationTable& fat, BlockMarks& marks, std::uint32_t firstBlock,
               std::uint32_t expectedBlocks, std::uint32_t diskBlocks) {
    FileChain chain;
    const std::uint32_t dataStart = firstDataBlock(diskBlocks);
    std::uint32_t block = firstBlock;
    for (;;) {
        if (block < dataStart || block >= diskBlocks) {
            chain.damage = endedEarly(
                chain, expectedBlocks,
                "it points to block " + std::to_string(block) + ", outside the data area");
            return chain;
        }
        if (!marks.mark(block)) {
            chain.damage = endedEarly(chain, expectedBlocks,
                                      "it comes back to block " + std::to_string(block));
            return chain;
        }
        chain.blocks.push_back(block);

        const std::uint32_t next = fat.entryOf(block);
        const bool complete = expectedBlocks != 0 && chain.blocks.size() == expectedBlocks;
        const bool atLargest = expectedBlocks == 0 && chain.blocks.size() == largestFileBlocks;
        if (next == fatEndOfFile) {
            if (expectedBlocks != 0 && !complete) {
                chain.damage = endedEarly(chain, expectedBlocks, "");
            }
            return chain;
        }
        if (complete) {
            chain.damage =
                "its chain runs on past its " + std::to_string(expectedBlocks) + " blocks";
            return chain;
        }
        if (atLargest) {
            chain.damage = "its chain runs on past " + std::to_string(largestFileBlocks) +
                           " blocks, more than any file has";
            return chain;
        }
        if (next == fatFree || next == fatBadBlock) {
            chain.damage =
                endedEarly(chain, expectedBlocks,
                           next == fatFree ? "a free block follows" : "a bad block follows");
            return chain;
        }
        block = next;
    }
}

}  // namespace

bool BlockMarks::mark(std::uint32_t block) {
    if (marks_[block]) {
        return false;
    }
    marks_[block] = true;
    return true;
}

void BlockMarks::clear(const std::vector<std::uint32_t>& blocks) {
    for (const std::uint32_t block : blocks) {
        marks_[block] = false;
    }
}

FileChain followChain(FileAllocationTable& fat, BlockMarks& marks, std::uint32_t firstBlock,
                      std::uint32_t expectedBlocks, std::uint32_t diskBlocks) {
    FileChain chain = walk(fat, marks, firstBlock, expectedBlocks, diskBlocks);
    // Only this chain's blocks are reset, so the cost follows the file's length and not the
    // disk's.
    marks.clear(chain.blocks);
    return chain;
}

}  // namespace wavecopy::disk
