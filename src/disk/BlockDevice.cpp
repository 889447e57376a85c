#include "disk/BlockDevice.h"

#include <algorithm>

#include "disk/DiskLayout.h"
#include "dos/FileSystem.h"

namespace wavecopy::disk {

BlockDevice::BlockDevice(dos::ReadableFile& image, BlockMap map)
    : image_(image), map_(std::move(map)), firstMissing_(map_.firstMissingBlock(image_.size())) {}

void BlockDevice::read(std::uint32_t block, unsigned char* into) const {
    const std::optional<std::uint64_t> offset = map_.offsetOf(block);
    if (!offset) {
        for (std::size_t i = 0; i < blockSize; ++i) {
            into[i] = formatPattern[i % 2];
        }
        return;
    }
    const std::size_t got = image_.readAt(*offset, into, blockSize);
    std::fill(into + got, into + blockSize, 0);
}

void BlockDevice::read(std::uint32_t first, std::uint32_t count, unsigned char* into) const {
    if (!map_.blocksInARow()) {
        for (std::uint32_t i = 0; i < count; ++i) {
            read(first + i, into + std::size_t{i} * blockSize);
        }
        return;
    }
    const std::size_t bytes = std::size_t{count} * blockSize;
    // The offset can be dereferenced unchecked, because the map gives one for every block of the
    // containers whose blocks lie in a row.
    const std::size_t got = image_.readAt(*map_.offsetOf(first), into, bytes);
    std::fill(into + got, into + bytes, 0);
}

}  // namespace wavecopy::disk
