#include "disk/BlockMap.h"

#include <algorithm>

#include "disk/DiskLayout.h"

namespace wavecopy::disk {

namespace {

// A Mode-1 sector: 12 bytes of sync, 4 of header, 2048 of data, 288 of error correction.
constexpr std::uint64_t cdSectorSize = 2352;
constexpr std::uint64_t cdSectorDataOffset = 16;
constexpr std::uint64_t blocksPerCdSector = 4;

std::uint32_t blockNumber(std::uint64_t count) {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(count, BlockMap::noneMissing));
}

}  // namespace

BlockMap BlockMap::sequential(Container container, std::uint64_t dataOffset) {
    BlockMap map(container);
    map.dataOffset_ = dataOffset;
    return map;
}

BlockMap BlockMap::cdSectors() {
    return BlockMap(Container::cdMode1);
}

BlockMap BlockMap::storedBlocks(const std::vector<bool>& leftOut, std::uint64_t dataOffset) {
    BlockMap map(Container::giebler);
    map.storedOffsets_.reserve(leftOut.size());
    std::uint64_t next = dataOffset;
    // With data from byte 512 and only block 1 left out, blocks 0 to 2 get 512, the mark and 1024:
    // a block left out takes no room in the file.
    for (const bool out : leftOut) {
        map.storedOffsets_.push_back(out ? notStored : next);
        if (!out) {
            next += blockSize;
        }
    }
    return map;
}

std::optional<std::uint64_t> BlockMap::offsetOf(std::uint32_t block) const {
    switch (container_) {
        case Container::plain:
        case Container::gkh:
        case Container::efe:
            return dataOffset_ + std::uint64_t{block} * blockSize;
        case Container::cdMode1:
            return block / blocksPerCdSector * cdSectorSize + cdSectorDataOffset +
                   block % blocksPerCdSector * blockSize;
        case Container::giebler:
            if (block >= storedOffsets_.size() || storedOffsets_[block] == notStored) {
                return std::nullopt;
            }
            return storedOffsets_[block];
    }
    return std::nullopt;
}

std::uint32_t BlockMap::firstMissingBlock(std::uint64_t fileBytes) const {
    switch (container_) {
        case Container::plain:
        case Container::gkh:
        case Container::efe:
            return blockNumber(fileBytes > dataOffset_ ? (fileBytes - dataOffset_) / blockSize : 0);
        case Container::cdMode1: {
            // The sectors held whole, then the blocks whole inside the one the file ends in.
            const std::uint64_t inLastSector = fileBytes % cdSectorSize;
            const std::uint64_t wholeInLast =
                inLastSector > cdSectorDataOffset
                    ? std::min((inLastSector - cdSectorDataOffset) / blockSize, blocksPerCdSector)
                    : 0;
            return blockNumber(fileBytes / cdSectorSize * blocksPerCdSector + wholeInLast);
        }
        case Container::giebler:
            // The stored blocks follow one another in ascending order: the first one the file
            // does not hold whole is where it ends.
            for (std::size_t block = 0; block < storedOffsets_.size(); ++block) {
                const std::uint64_t offset = storedOffsets_[block];
                if (offset != notStored && offset + blockSize > fileBytes) {
                    return static_cast<std::uint32_t>(block);
                }
            }
            return noneMissing;
    }
    return noneMissing;
}

}  // namespace wavecopy::disk
