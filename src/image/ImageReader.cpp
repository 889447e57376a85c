#include "image/ImageReader.h"

#include <limits>
#include <utility>

#include "console/RuntimeError.h"
#include "dos/FileSystem.h"
#include "dos/NameCompletion.h"

namespace wavecopy {

namespace {

constexpr std::size_t recordSize = 2;
constexpr double headerImageBase = 58;
const Text headerMark = "TDDF";

}  // namespace

ImageReader::ImageReader(dos::FileSystem& fileSystem) : fileSystem_(&fileSystem) {}

ImageReader::ImageReader() = default;

ImageReader::~ImageReader() = default;

void ImageReader::open(const Text& name) {
    if (file_) {
        raise(ErrorCode::fileAlreadyOpen);
    }
    if (fileSystem_ == nullptr) {
        raise(ErrorCode::badFileNameOrNumber);
    }
    open(fileSystem_->openImage(completeFileName(*fileSystem_, name)));
}

void ImageReader::open(std::unique_ptr<dos::ReadableFile> file) {
    if (file_) {
        raise(ErrorCode::fileAlreadyOpen);
    }
    file_ = std::move(file);
    memory_ = file_->heldInMemory();
    currentRecord_ = 0;
    recordBuffer_ = Text(recordSize, '\0');
}

double ImageReader::readHeaderBase() {
    readNext();
    Text firstBytes = recordBuffer_;
    readNext();
    firstBytes += recordBuffer_;
    return firstBytes == headerMark ? headerImageBase : 0;
}

void ImageReader::readRecord(std::int32_t recordNumber) {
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

void ImageReader::readNext() {
    if (currentRecord_ == std::numeric_limits<std::int32_t>::max()) {
        raise(ErrorCode::badRecordNumber);
    }
    readRecord(currentRecord_ + 1);
}

void ImageReader::close() {
    memory_ = {};
    file_.reset();
}

}  // namespace wavecopy
