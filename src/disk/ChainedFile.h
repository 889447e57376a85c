#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "disk/DiskLayout.h"
#include "dos/FileSystem.h"

namespace wavecopy::disk {

class BlockDevice;

// A file of the disk read through its chain: byte n of the file is byte n mod 512 of its
// (n div 512)-th block. It keeps the 16 blocks read last, so that reads that walk the file ask the
// image once a block, and a listing that reads a wave's header for its name and then for its rate
// and loop reads its block once.
class ChainedFile final : public dos::ReadableFile {
  public:
    ChainedFile(const BlockDevice& device, std::vector<std::uint32_t> blocks)
        : device_(device), blocks_(std::move(blocks)) {}

    std::size_t readAt(std::uint64_t offset, unsigned char* into, std::size_t count) override;
    std::uint64_t size() override { return std::uint64_t{blocks_.size()} * blockSize; }

  private:
    static constexpr std::size_t blocksKept = 16;
    struct HeldBlock {
        std::size_t index = static_cast<std::size_t>(-1);
        std::array<unsigned char, blockSize> bytes{};
    };
    // The file's `index`-th block, read unless it is kept; the one kept longest makes room.
    const HeldBlock& block(std::size_t index);

    const BlockDevice& device_;
    std::vector<std::uint32_t> blocks_;
    std::array<HeldBlock, blocksKept> held_{};
    std::size_t nextReplaced_ = 0;
};

}  // namespace wavecopy::disk
