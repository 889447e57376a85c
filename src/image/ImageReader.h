#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <span>

#include "console/RuntimeError.h"
#include "console/Text.h"
#include "dos/FileSystem.h"

namespace wavecopy {

// The only door to the image file: 2-byte records by number or as the next one, and the header
// rule.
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
    double readHeaderBase();
    void readRecord(std::int32_t recordNumber);
    void readNext();
    void close();

    bool isOpen() const { return file_ != nullptr; }
    const Text& recordBuffer() const { return recordBuffer_; }  // exactly 2 bytes
    std::int32_t currentRecord() const { return currentRecord_; }

  private:
    dos::FileSystem* fileSystem_ = nullptr;
    std::unique_ptr<dos::ReadableFile> file_;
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
