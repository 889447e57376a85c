#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "disk/DiskLayout.h"
#include "dos/FileSystem.h"

namespace wavecopy::disk {

class BlockDevice;

// A file of the disk read through its chain: byte n of the file is byte n mod 512 of its
// (n div 512)-th block. It keeps the block read last, so that reads that walk the file ask the
// image once a block.
class ChainedFile final : public dos::ReadableFile {
  public:
    ChainedFile(const BlockDevice& device, std::vector<std::uint32_t> blocks)
        : device_(device), blocks_(std::move(blocks)) {}

    std::size_t readAt(std::uint64_t offset, unsigned char* into, std::size_t count) override;
    std::uint64_t size() override { return std::uint64_t{blocks_.size()} * blockSize; }

  private:
    const BlockDevice& device_;
    std::vector<std::uint32_t> blocks_;
    std::size_t heldIndex_ = static_cast<std::size_t>(-1);
    std::array<unsigned char, blockSize> held_{};
};

}  // namespace wavecopy::disk
