#pragma once

#include <utility>

#include "dos/FileSystem.h"

namespace wavecopy::host {

// Owns one host file descriptor and closes it when it goes.
class Descriptor {
  public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor();
    Descriptor(Descriptor&& other) noexcept;
    Descriptor& operator=(Descriptor&& other) noexcept;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }
    int release();
    explicit operator bool() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

// The open image: positioned reads only, never a write.
class PosixReadableFile final : public dos::ReadableFile {
  public:
    explicit PosixReadableFile(Descriptor file) : file_(std::move(file)) {}
    std::size_t readAt(std::uint64_t offset, unsigned char* into, std::size_t count) override;
    std::uint64_t size() override;

  private:
    Descriptor file_;
};

}  // namespace wavecopy::host
