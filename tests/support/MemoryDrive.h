#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "dos/FileSystem.h"

namespace wavecopy::test {

// An in-memory stand-in for the host's drives: files by completed path ("A:\DISK1.GKH"), drive A
// current with its root as current directory. Records how output files are written, and can be
// told to run out of room.
class MemoryDrive : public dos::FileSystem {
  public:
    struct Output {
        std::vector<unsigned char> bytes;
        std::vector<std::size_t> writeSizes;  // one entry per write handed over
        int closes = 0;
        int discards = 0;  // let go without a close
    };

    void put(const Text& completedPath, std::vector<unsigned char> bytes);
    const Output* output(const Text& completedPath) const;
    // Output files accept this many bytes in all; a write beyond raises 61 after taking what fits.
    void limitSpace(std::size_t bytes) { spaceLeft_ = bytes; }
    std::size_t imageReads() const { return imageReads_; }
    // A read of an image that reaches byte `offset` or beyond raises `code`, as a failing disk
    // does there.
    void failImageReadsFrom(std::uint64_t offset, std::int16_t code) {
        failingFrom_ = offset;
        failingCode_ = code;
    }

    char currentDrive() const override { return 'A'; }
    bool hasDrive(char drive) override { return drive == 'A' || drive == 'B'; }
    Text currentDirectory(char drive) override;
    std::vector<dos::DirectoryEntry> listDirectory(const Text& completedDirectory,
                                                   std::span<const Text> patterns) override;
    using dos::FileSystem::listDirectory;
    std::uint64_t freeBytes(char drive) override;
    std::unique_ptr<dos::ReadableFile> openImage(const Text& completedPath) override;
    std::unique_ptr<dos::WritableFile> createOutput(const Text& completedPath) override;

  private:
    class Image;
    class OutputFile;

    std::map<Text, std::vector<unsigned char>> images_;
    std::map<Text, Output> outputs_;
    std::optional<std::size_t> spaceLeft_;
    std::size_t imageReads_ = 0;
    std::optional<std::uint64_t> failingFrom_;
    std::int16_t failingCode_ = 0;
};

}  // namespace wavecopy::test
