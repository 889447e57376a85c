#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "console/Text.h"

namespace wavecopy {

namespace dos {
class FileSystem;
class ReadableFile;
}  // namespace dos

// The only door to the image file: 2-byte records by number or as the next one, and the header
// rule.
class ImageReader {
  public:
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
    Text recordBuffer_ = Text(2, '\0');
    std::int32_t currentRecord_ = 0;
};

}  // namespace wavecopy
