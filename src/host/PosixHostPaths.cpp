#include "host/PosixHostPaths.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "host/HostCalls.h"
#include "host/HostErrors.h"
#include "host/PosixFiles.h"
#include "host/PosixOutputFolder.h"

namespace wavecopy::host {

namespace {

// Non-blocking, so that a FIFO named as an image fails its read instead of waiting for a writer.
Descriptor openForReading(const std::string& path, struct stat& status) {
    Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!file) {
        raiseHostError(errno, HostOperation::openImage);
    }
    if (calls::statFile(file.get(), status) != 0) {
        raiseHostError(errno, HostOperation::openImage);
    }
    if (S_ISDIR(status.st_mode)) {
        raiseHostError(EISDIR, HostOperation::readImage);
    }
    return file;
}

}  // namespace

std::unique_ptr<dos::ReadableFile> PosixHostPaths::openImage(const std::string& path) {
    struct stat status {};
    return std::make_unique<PosixReadableFile>(openForReading(path, status));
}

std::vector<unsigned char> PosixHostPaths::readWholeFile(const std::string& path,
                                                         std::size_t limit) {
    struct stat status {};
    const Descriptor file = openForReading(path, status);
    const auto size = std::min(static_cast<std::size_t>(std::max<off_t>(status.st_size, 0)), limit);
    std::vector<unsigned char> bytes(size);
    std::size_t got = 0;
    while (got < size) {
        const ssize_t count =
            calls::readAt(file.get(), bytes.data() + got, size - got, static_cast<off_t>(got));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            raiseHostError(errno, HostOperation::readImage);
        }
        if (count == 0) {
            break;
        }
        got += static_cast<std::size_t>(count);
    }
    bytes.resize(got);
    return bytes;
}

std::unique_ptr<dos::OutputFolder> PosixHostPaths::openFolder(const std::string& path) {
    Descriptor folder(calls::openDirectory(path.c_str()));
    if (!folder) {
        raiseHostError(errno, HostOperation::list);
    }
    return std::make_unique<PosixOutputFolder>(std::move(folder));
}

}  // namespace wavecopy::host
