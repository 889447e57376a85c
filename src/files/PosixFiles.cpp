#include "files/PosixFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "files/HostCalls.h"
#include "files/HostErrors.h"

namespace wavecopy::host {

Descriptor::~Descriptor() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

Descriptor::Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

int Descriptor::release() {
    return std::exchange(fd_, -1);
}

std::size_t PosixReadableFile::readAt(std::uint64_t offset, unsigned char* into,
                                      std::size_t count) {
    const ssize_t got = calls::readAt(file_.get(), into, count, static_cast<off_t>(offset));
    if (got < 0) {
        raiseHostError(errno, HostOperation::readImage);
    }
    return static_cast<std::size_t>(got);
}

std::uint64_t PosixReadableFile::size() {
    struct stat status {};
    if (calls::statFile(file_.get(), status) != 0) {
        raiseHostError(errno, HostOperation::readImage);
    }
    return static_cast<std::uint64_t>(std::max<off_t>(status.st_size, 0));
}

}  // namespace wavecopy::host
