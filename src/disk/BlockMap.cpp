#include "disk/BlockMap.h"

#include "disk/DiskLayout.h"

namespace wavecopy::disk {

namespace {

// A Mode-1 sector: 12 bytes of sync, 4 of header, 2048 of data, 288 of error correction.
constexpr std::uint64_t cdSectorSize = 2352;
constexpr std::uint64_t cdSectorDataOffset = 16;
constexpr std::uint64_t blocksPerCdSector = 4;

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

}  // namespace wavecopy::disk
