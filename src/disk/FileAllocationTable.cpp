#include "disk/FileAllocationTable.h"

#include <algorithm>

#include "disk/BigEndian.h"
#include "disk/BlockDevice.h"

namespace wavecopy::disk {

std::uint32_t FileAllocationTable::entryOf(std::uint32_t block) {
    const std::uint32_t fatBlock = firstFatBlock + block / fatEntriesPerBlock;
    auto found = blocks_.find(fatBlock);
    if (found == blocks_.end()) {
        if (blocks_.size() == blocksKept) {
            blocks_.clear();
        }
        found = blocks_.emplace(fatBlock, std::array<unsigned char, blockSize>{}).first;
        device_.read(fatBlock, found->second.data());
    }
    const unsigned char* entry = found->second.data() + block % fatEntriesPerBlock * fatEntrySize;
    return bigEndian24(entry);
}

void FileAllocationTable::hold(std::uint32_t fatBlock, const unsigned char* bytes) {
    // A block held already is overwritten.
    std::array<unsigned char, blockSize>& held = blocks_[fatBlock];
    std::copy_n(bytes, blockSize, held.begin());
}

}  // namespace wavecopy::disk
