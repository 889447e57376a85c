#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>

#include "disk/DiskLayout.h"

namespace wavecopy::disk {

class BlockDevice;

// The disk's FAT: for every block, the next block of its file or a mark. Its blocks are read
// when a chain first needs them, so that a CD-ROM's long FAT is read only where files lie, and
// kept up to 1 MiB of them: a damaged chain that leaps over a hard disk's whole FAT costs no more.
class FileAllocationTable {
  public:
    static constexpr std::size_t blocksKept = 2048;

    explicit FileAllocationTable(const BlockDevice& device) : device_(device) {}

    // The entry of `block`, which must lie on the disk.
    std::uint32_t entryOf(std::uint32_t block);
    // Takes FAT block `fatBlock` as read already.
    void hold(std::uint32_t fatBlock, const unsigned char* bytes);

  private:
    const BlockDevice& device_;
    std::unordered_map<std::uint32_t, std::array<unsigned char, blockSize>> blocks_;
};

}  // namespace wavecopy::disk
