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
    BlockDevice(dos::ReadableFile& image, BlockMap map) : image_(image), map_(std::move(map)) {}

    // Reads 512 bytes into `into`. A block the image left out holds the format pattern, as it did
    // on the disk; bytes past the end of the image file read as zeros.
    void read(std::uint32_t block, unsigned char* into) const;
    // Reads `count` blocks from `first` on, one after another into `into`: with one request where
    // the image keeps them in a row.
    void read(std::uint32_t first, std::uint32_t count, unsigned char* into) const;

  private:
    dos::ReadableFile& image_;
    BlockMap map_;
};

}  // namespace wavecopy::disk
