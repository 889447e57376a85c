#include "disk/FileChain.h"

#include <unordered_set>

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

}  // namespace

FileChain followChain(FileAllocationTable& fat, std::uint32_t firstBlock,
                      std::uint32_t expectedBlocks, std::uint32_t diskBlocks) {
    FileChain chain;
    std::unordered_set<std::uint32_t> seen;
    const std::uint32_t dataStart = firstDataBlock(diskBlocks);
    std::uint32_t block = firstBlock;
    for (;;) {
        if (block < dataStart || block >= diskBlocks) {
            chain.damage = endedEarly(
                chain, expectedBlocks,
                "it points to block " + std::to_string(block) + ", outside the data area");
            return chain;
        }
        if (!seen.insert(block).second) {
            chain.damage = endedEarly(chain, expectedBlocks,
                                      "it comes back to block " + std::to_string(block));
            return chain;
        }
        chain.blocks.push_back(block);

        const std::uint32_t next = fat.entryOf(block);
        const bool complete = expectedBlocks != 0 && chain.blocks.size() == expectedBlocks;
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
        if (next == fatFree || next == fatBadBlock) {
            chain.damage =
                endedEarly(chain, expectedBlocks,
                           next == fatFree ? "a free block follows" : "a bad block follows");
            return chain;
        }
        block = next;
    }
}

}  // namespace wavecopy::disk
