#pragma once

#include <utility>
#include <vector>

#include "dos/FileSystem.h"

namespace wavecopy {

// An image file copied into memory: the record reader reads it as it reads the file itself, bytes
// past the end of the copy being absent.
class MemoryImageFile final : public dos::ReadableFile {
  public:
    explicit MemoryImageFile(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}

    std::size_t readAt(std::uint64_t offset, unsigned char* into, std::size_t count) override;
    std::span<const unsigned char> heldInMemory() const override { return bytes_; }

  private:
    std::vector<unsigned char> bytes_;
};

}  // namespace wavecopy
