#pragma once

#include <memory>
#include <utility>

#include "dos/FileSystem.h"

namespace wavecopy::disk {

// One more reader of a file that others read too, on this thread or another. It suits a file whose
// reads keep no state of their own (an open host file read with pread, a copy in memory), so that
// each reader asks for what it needs where it needs it.
class SharedFile final : public dos::ReadableFile {
  public:
    explicit SharedFile(std::shared_ptr<dos::ReadableFile> file) : file_(std::move(file)) {}

    std::size_t readAt(std::uint64_t offset, unsigned char* into, std::size_t count) override {
        return file_->readAt(offset, into, count);
    }
    std::uint64_t size() override { return file_->size(); }
    std::span<const unsigned char> heldInMemory() const override { return file_->heldInMemory(); }

  private:
    std::shared_ptr<dos::ReadableFile> file_;
};

}  // namespace wavecopy::disk
