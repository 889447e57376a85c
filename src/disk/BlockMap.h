#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace wavecopy::disk {

// Where each block of the disk lies in the image file, for the kinds of image that hold one.
class BlockMap {
  public:
    enum class Container {
        plain,    // the blocks one after another from the first byte
        gkh,      // a "TDDFI" tag list in front of the blocks
        giebler,  // a 512-byte header whose map leaves unused blocks out
        cdMode1,  // CD-ROM sectors of 2352 bytes, four blocks in each
        efe,      // one file of a disk behind a 512-byte header, its blocks in a row
    };

    // The blocks one after another from `dataOffset` on.
    static BlockMap sequential(Container container, std::uint64_t dataOffset);
    static BlockMap cdSectors();
    // `leftOut[b]` tells whether the image left block b out; the others follow the header in
    // ascending order. Blocks beyond the map are left out too.
    static BlockMap storedBlocks(const std::vector<bool>& leftOut, std::uint64_t dataOffset);

    Container container() const { return container_; }
    // Whether block b + 1 always follows block b in the file, so that a run of blocks is one read.
    bool blocksInARow() const {
        return container_ == Container::plain || container_ == Container::gkh ||
               container_ == Container::efe;
    }
    // The file offset of the block's first byte; nothing for a block the image left out.
    std::optional<std::uint64_t> offsetOf(std::uint32_t block) const;
    // The first block a file of `fileBytes` bytes should hold and does not hold whole: where a
    // cut-short image ends. A block the map leaves out is never missing; where none is,
    // `noneMissing`.
    static constexpr std::uint32_t noneMissing = ~std::uint32_t{0};
    std::uint32_t firstMissingBlock(std::uint64_t fileBytes) const;

  private:
    explicit BlockMap(Container container) : container_(container) {}

    Container container_;
    std::uint64_t dataOffset_ = 0;
    static constexpr std::uint64_t notStored = ~std::uint64_t{0};
    std::vector<std::uint64_t> storedOffsets_;  // Giebler images only
};

}  // namespace wavecopy::disk
