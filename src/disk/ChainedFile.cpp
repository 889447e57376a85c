#include "disk/ChainedFile.h"

#include <algorithm>

#include "disk/BlockDevice.h"

namespace wavecopy::disk {

std::size_t ChainedFile::readAt(std::uint64_t offset, unsigned char* into, std::size_t count) {
    const std::uint64_t end = std::min<std::uint64_t>(offset + count, size());
    std::size_t done = 0;
    for (std::uint64_t at = offset; at < end;) {
        const auto index = static_cast<std::size_t>(at / blockSize);
        if (index != heldIndex_) {
            device_.read(blocks_[index], held_.data());
            heldIndex_ = index;
        }
        const auto within = static_cast<std::size_t>(at % blockSize);
        const auto taken =
            static_cast<std::size_t>(std::min<std::uint64_t>(blockSize - within, end - at));
        std::copy_n(held_.data() + within, taken, into + done);
        done += taken;
        at += taken;
    }
    return done;
}

}  // namespace wavecopy::disk
