/*
 * Serves reads at any byte offset of a chained file by copying pieces out of a small ring of kept
 * blocks.
 */
#include "disk/ChainedFile.h"

#include <algorithm>

#include "disk/BlockDevice.h"

namespace wavecopy::disk {

std::size_t ChainedFile::readAt(std::uint64_t offset, unsigned char* into, std::size_t count) {
    const std::uint64_t end = std::min<std::uint64_t>(offset + count, size());
    std::size_t done = 0;
    for (std::uint64_t at = offset; at < end;) {
        const HeldBlock& held = block(static_cast<std::size_t>(at / blockSize));
        const auto within = static_cast<std::size_t>(at % blockSize);
        // Offset 500 and count 600 give pieces of 12, 512 and 76 bytes, provided the file reaches
        // that far.
        const auto taken =
            static_cast<std::size_t>(std::min<std::uint64_t>(blockSize - within, end - at));
        std::copy_n(held.bytes.data() + within, taken, into + done);
        done += taken;
        at += taken;
    }
    return done;
}

const ChainedFile::HeldBlock& ChainedFile::block(std::size_t index) {
    for (const HeldBlock& held : held_) {
        if (held.index == index) {
            return held;
        }
    }
    HeldBlock& replaced = held_[nextReplaced_];
    nextReplaced_ = (nextReplaced_ + 1) % blocksKept;
    // Until the read succeeds the slot claims no block, so that a read that throws cannot leave
    // half-changed bytes under the old index.
    replaced.index = static_cast<std::size_t>(-1);
    device_.read(blocks_[index], replaced.bytes.data());
    replaced.index = index;
    return replaced;
}

}  // namespace wavecopy::disk
