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
    if (image_) {
        raise(ErrorCode::fileAlreadyOpen);
    }
    if (fileSystem_ == nullptr) {
        raise(ErrorCode::badFileNameOrNumber);
    }
    open(fileSystem_->openImage(completeFileName(*fileSystem_, name)));
}

void ImageReader::open(std::unique_ptr<dos::ReadableFile> file) {
    if (image_) {
        raise(ErrorCode::fileAlreadyOpen);
    }
    // A read that fails while the disk is looked for leaves the reader closed.
    std::string damage;
    std::unique_ptr<disk::EnsoniqDisk> found = disk::EnsoniqDisk::find(*file, damage);
    image_ = std::move(file);
    disk_ = std::move(found);
    containerDamage_ = std::move(damage);
    readFrom(*image_);
}

void ImageReader::selectFile(std::unique_ptr<dos::ReadableFile> file) {
    selectedFile_ = std::move(file);
    readFrom(*selectedFile_);
}

void ImageReader::readFrom(dos::ReadableFile& file) {
    file_ = &file;
    memory_ = file.heldInMemory();
    currentRecord_ = 0;
    recordBuffer_ = Text(recordSize, '\0');
}

double ImageReader::readHeaderBase() {
    if (disk_) {
        return 0;
    }
    readNext();
    Text firstBytes = recordBuffer_;
    readNext();
    firstBytes += recordBuffer_;
    return firstBytes == headerMark ? headerImageBase : 0;
}

void ImageReader::close() {
    memory_ = {};
    file_ = nullptr;
    selectedFile_.reset();
    disk_.reset();
    containerDamage_.clear();
    image_.reset();
}

}  // namespace wavecopy
