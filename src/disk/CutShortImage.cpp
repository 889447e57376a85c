#include "disk/CutShortImage.h"

#include <algorithm>

#include "disk/BlockDevice.h"

namespace wavecopy::disk {

namespace {

// Counts of blocks run to millions on a hard disk: grouped by thousands, as people read them.
std::string groupedNumber(std::uint32_t value) {
    std::string digits = std::to_string(value);
    for (std::size_t at = digits.size(); at > 3; at -= 3) {
        digits.insert(at - 3, ",");
    }
    return digits;
}

}  // namespace

std::string imageEndText(std::uint32_t heldBlocks, std::uint32_t diskBlocks) {
    return "the image ends after " + groupedNumber(heldBlocks) + " of its " +
           groupedNumber(diskBlocks) + " blocks";
}

std::string folderPastImageEndText(const std::string& folderPath) {
    return "damaged directory: folder " + folderPath +
           " lies past the end of the image; its instruments cannot be read";
}

void endChainAtImageEnd(FileChain& chain, const BlockDevice& device, std::uint32_t expectedBlocks) {
    const auto missing =
        std::find_if(chain.blocks.begin(), chain.blocks.end(),
                     [&device](std::uint32_t block) { return !device.holds(block); });
    if (missing == chain.blocks.end()) {
        return;
    }
    chain.blocks.erase(missing, chain.blocks.end());
    chain.pastImageEnd = true;
    const std::string held =
        chain.blocks.empty() ? "none" : "only " + std::to_string(chain.blocks.size());
    const std::string of = expectedBlocks != 0
                               ? "of its " + std::to_string(expectedBlocks) + " blocks"
                               : "of its blocks";
    chain.damage = held + " " + of + " lie inside the image";
}

}  // namespace wavecopy::disk
