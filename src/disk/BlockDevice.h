#pragma once

#include <cstdint>

#include "disk/BlockMap.h"

namespace wavecopy::dos {
class ReadableFile;
}

namespace wavecopy::disk {

// The disk's blocks, wherever the image keeps them: every read of the disk goes through here.
class BlockDevice {
  public:
    BlockDevice(dos::ReadableFile& image, BlockMap map);

    // Reads 512 bytes into `into`. A block the image left out holds the format pattern, as it did
    // on the disk; bytes past the end of the image file read as zeros.
    void read(std::uint32_t block, unsigned char* into) const;
    // Reads `count` blocks from `first` on, one after another into `into`: with one request where
    // the image keeps them in a row.
    void read(std::uint32_t first, std::uint32_t count, unsigned char* into) const;

    // Whether the image holds the block whole, or left it out as blank: a block a cut-short
    // image ends before is not there, and nothing read from it is the disk's.
    bool holds(std::uint32_t block) const { return block < firstMissing_ || !map_.offsetOf(block); }
    // The first block the image ends before; BlockMap::noneMissing when it holds every block.
    std::uint32_t firstMissingBlock() const { return firstMissing_; }

  private:
    dos::ReadableFile& image_;
    BlockMap map_;
    std::uint32_t firstMissing_;
};

}  // namespace wavecopy::disk
