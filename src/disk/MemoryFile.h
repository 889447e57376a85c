#pragma once

#include <utility>
#include <vector>

#include "dos/FileSystem.h"

namespace wavecopy::disk {

// A file's bytes copied into memory (an image, or a file of a disk read through its chain): read
// as the file itself, bytes past the end of the copy being absent.
class MemoryFile final : public dos::ReadableFile {
  public:
    explicit MemoryFile(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}

    std::size_t readAt(std::uint64_t offset, unsigned char* into, std::size_t count) override;
    std::uint64_t size() override { return bytes_.size(); }
    std::span<const unsigned char> heldInMemory() const override { return bytes_; }

  private:
    std::vector<unsigned char> bytes_;
};

}  // namespace wavecopy::disk
