/*
 * Hands out 2-byte records from one current source: the opened image, or a file selected from the
 * disk found in it. Opening and selecting both end in readFrom, which points file_ and memory_ at
 * the source and sets the record counter back to 0. Block reads leave the buffer and counter as
 * single reads would, so the two can be mixed.
 */
#include "image/ImageReader.h"

#include <algorithm>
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
    // Destroys the file selected before, to which file_ and memory_ may still point, so readFrom
    // has to follow at once.
    selectedFile_ = std::move(file);
    readFrom(*selectedFile_);
}

void ImageReader::readFrom(dos::ReadableFile& file) {
    file_ = &file;
    memory_ = file.heldInMemory();
    currentRecord_ = 0;
    recordBuffer_ = Text(recordSize, '\0');
}

// Takes the next two records, so it sees bytes 0 to 3 only straight after opening; the counter
// then stands at 2.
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

void ImageReader::readRecords(std::int32_t firstRecord, std::size_t count, unsigned char* into) {
    if (count == 0) {
        return;
    }
    // Compared by subtraction, since adding could overflow: from record 2147483647 a count of 1
    // passes and a count of 2 raises.
    if (firstRecord < 1 ||
        count - 1 >
            static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() - firstRecord)) {
        raise(ErrorCode::badRecordNumber);
    }
    if (!file_) {
        raise(ErrorCode::badFileNameOrNumber);
    }
    const std::uint64_t position = 2 * (static_cast<std::uint64_t>(firstRecord) - 1);
    const std::size_t bytes = count * recordSize;
    std::size_t got = 0;
    if (memory_.data() == nullptr) {
        // A short read is the end of the file.
        while (got < bytes) {
            const std::size_t read = file_->readAt(position + got, into + got, bytes - got);
            if (read == 0) {
                break;
            }
            got += read;
        }
    } else if (position < memory_.size()) {
        // With 9 bytes in memory, 2 records from byte 6 on copy 3 bytes, and the fill below
        // supplies the fourth.
        got = std::min<std::uint64_t>(bytes, memory_.size() - position);
        std::copy_n(memory_.data() + position, got, into);
    }
    std::fill(into + got, into + bytes, 0);
    const auto last = static_cast<std::int32_t>(firstRecord + static_cast<std::int32_t>(count - 1));
    recordBuffer_[0] = static_cast<char>(into[bytes - 2]);
    recordBuffer_[1] = static_cast<char>(into[bytes - 1]);
    currentRecord_ = last;
}

void ImageReader::close() {
    // The pointers into the files go before the files, and the image goes last because the disk
    // was found in it.
    memory_ = {};
    file_ = nullptr;
    selectedFile_.reset();
    disk_.reset();
    containerDamage_.clear();
    image_.reset();
}

}  // namespace wavecopy
