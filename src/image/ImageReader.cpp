#include "image/ImageReader.h"

#include <utility>

#include "console/RuntimeError.h"
#include "dos/FileSystem.h"
#include "dos/NameCompletion.h"

namespace wavecopy {

namespace {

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

void ImageReader::close() {
    memory_ = {};
    file_.reset();
}

}  // namespace wavecopy
