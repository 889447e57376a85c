#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "dos/FileSystem.h"

namespace wavecopy::disk {

// A file read a page of 4 KiB at a time where it is asked for, each page read once and kept: a
// listing of an image asks for a few bytes here and there (a directory, the tables, the wave
// headers), never for the whole image.
class PagedFile final : public dos::ReadableFile {
  public:
    explicit PagedFile(std::unique_ptr<dos::ReadableFile> file)
        : file_(std::move(file)), size_(file_->size()) {}

    std::size_t readAt(std::uint64_t offset, unsigned char* into, std::size_t count) override;
    std::uint64_t size() override { return size_; }

  private:
    static constexpr std::size_t pageSize = 4096;
    const std::vector<unsigned char>& page(std::uint64_t index);

    std::unique_ptr<dos::ReadableFile> file_;
    std::uint64_t size_;
    std::unordered_map<std::uint64_t, std::vector<unsigned char>> pages_;
};

}  // namespace wavecopy::disk
