#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <span>

#include "console/RuntimeError.h"
#include "console/Text.h"
#include "disk/EnsoniqDisk.h"
#include "dos/FileSystem.h"

namespace wavecopy {

// The only door to the image file: 2-byte records by number or as the next one, and the header
// rule. An image that holds a real Ensoniq disk is read through the disk's file system: its
// directories list the instruments, and once one is selected the records address that file's
// bytes, from its first byte, wherever its blocks lie.
class ImageReader {
  public:
    static constexpr std::size_t recordSize = 2;

    explicit ImageReader(dos::FileSystem& fileSystem);
    // A reader of files opened elsewhere: only open(file) opens it.
    ImageReader();
    ~ImageReader();
    ImageReader(const ImageReader&) = delete;
    ImageReader& operator=(const ImageReader&) = delete;

    void open(const Text& name);
    // Reads from a file its caller opened (the batch mode's copy of an image in memory).
    void open(std::unique_ptr<dos::ReadableFile> file);
    // 58 when a fixed-layout image begins "TDDF", otherwise 0; 0 on a real disk, whose offsets
    // count from the first byte of a file.
    double readHeaderBase();
    void readRecord(std::int32_t recordNumber);
    void readNext();
    // Reads `count` records from `firstRecord` on into `into` (2 bytes each) with as few requests
    // as the file allows, as if each were read in turn: bytes at or past the end read as zeros,
    // and the last of them is the record read last.
    void readRecords(std::int32_t firstRecord, std::size_t count, unsigned char* into);
    void close();

    // The disk inside the open image, or null for an image of the fixed layout.
    disk::EnsoniqDisk* realDisk() { return disk_.get(); }
    // Why the image's container cannot hold a disk; empty when it can, or holds none.
    const std::string& containerDamage() const { return containerDamage_; }
    // From here on the records address `file`, a file of the real disk (record 1 is its first two
    // bytes), until another is selected or the image is closed.
    void selectFile(std::unique_ptr<dos::ReadableFile> file);

    bool isOpen() const { return image_ != nullptr; }
    const Text& recordBuffer() const { return recordBuffer_; }  // exactly 2 bytes
    std::int32_t currentRecord() const { return currentRecord_; }

  private:
    void readFrom(dos::ReadableFile& file);

    dos::FileSystem* fileSystem_ = nullptr;
    std::unique_ptr<dos::ReadableFile> image_;
    std::unique_ptr<disk::EnsoniqDisk> disk_;
    std::string containerDamage_;
    std::unique_ptr<dos::ReadableFile> selectedFile_;
    dos::ReadableFile* file_ = nullptr;  // what the records address: the image or a selected file
    std::span<const unsigned char> memory_;  // the file's bytes when it is held in memory
    Text recordBuffer_ = Text(recordSize, '\0');
    std::int32_t currentRecord_ = 0;
};

// Inline, for the writer's loop reads every sample word through them.
inline void ImageReader::readRecord(std::int32_t recordNumber) {
    if (recordNumber < 1) {
        raise(ErrorCode::badRecordNumber);
    }
    if (!file_) {
        raise(ErrorCode::badFileNameOrNumber);
    }
    // Record n starts at byte 2 * (n - 1), which fits in 32 unsigned bits for every valid n.
    const std::uint32_t position = 2u * (static_cast<std::uint32_t>(recordNumber) - 1u);
    unsigned char bytes[recordSize] = {0, 0};
    if (memory_.data() == nullptr) {
        file_->readAt(position, bytes, recordSize);
    } else if (position + 1 < memory_.size()) {
        bytes[0] = memory_[position];
        bytes[1] = memory_[position + 1];
    } else if (position < memory_.size()) {
        bytes[0] = memory_[position];
    }
    recordBuffer_[0] = static_cast<char>(bytes[0]);
    recordBuffer_[1] = static_cast<char>(bytes[1]);
    currentRecord_ = recordNumber;
}

inline void ImageReader::readNext() {
    if (currentRecord_ == std::numeric_limits<std::int32_t>::max()) {
        raise(ErrorCode::badRecordNumber);
    }
    readRecord(currentRecord_ + 1);
}

}  // namespace wavecopy
