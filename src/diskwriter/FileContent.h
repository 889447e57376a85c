#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace wavecopy::diskwriter {

// The bytes of a file to be put on a disk, asked for only when its blocks are written, so that a
// hard disk's worth of files need not be held at once.
class FileContent {
  public:
    virtual ~FileContent() = default;
    // Copies `count` bytes of the file from `offset` on into `into`; bytes past its end read as 0.
    // The writer asks for the blocks of a file in order, from its first to its last.
    virtual void copyOut(std::uint64_t offset, unsigned char* into, std::size_t count) const = 0;
};

// A file's bytes held in memory, shared rather than copied.
std::shared_ptr<const FileContent> heldBytes(
    std::shared_ptr<const std::vector<std::uint8_t>> bytes);

}  // namespace wavecopy::diskwriter
