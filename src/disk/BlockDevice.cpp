#include "disk/BlockDevice.h"

#include <algorithm>

#include "disk/DiskLayout.h"
#include "dos/FileSystem.h"

namespace wavecopy::disk {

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

}  // namespace wavecopy::disk
