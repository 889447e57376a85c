#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

#include "dos/FileSystem.h"

namespace wavecopy::disk {

// A file read a page of 4 KiB at a time where it is asked for: a listing or an export of an image
// asks for a few bytes here and there (a directory, the tables, the wave headers), never for the
// whole image, and asks for the same few often. The pages last used are kept, up to 4 MiB of them,
// so that an image whose tables are spread over 51 MB costs no more memory than a floppy's. A read
// of many pages at once (a wave's samples) goes straight to the file, past the pages kept.
class PagedFile final : public dos::ReadableFile {
  public:
    static constexpr std::size_t pageSize = 4096;
    static constexpr std::size_t pagesKept = 1024;
    static constexpr std::size_t directReadBytes = 4 * pageSize;

    explicit PagedFile(std::unique_ptr<dos::ReadableFile> file)
        : file_(std::move(file)), size_(file_->size()) {}

    std::size_t readAt(std::uint64_t offset, unsigned char* into, std::size_t count) override;
    std::uint64_t size() override { return size_; }

  private:
    struct Page {
        std::uint64_t index = 0;
        std::vector<unsigned char> bytes;
    };
    using Pages = std::list<Page>;

    std::size_t readFromFile(std::uint64_t offset, unsigned char* into, std::size_t count);
    const std::vector<unsigned char>& page(std::uint64_t index);

    std::unique_ptr<dos::ReadableFile> file_;
    std::uint64_t size_;
    Pages pages_;  // the last used first
    std::unordered_map<std::uint64_t, Pages::iterator> pageAt_;
};

}  // namespace wavecopy::disk
