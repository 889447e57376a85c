#include "files/PosixHostPaths.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "console/RuntimeError.h"
#include "files/HostCalls.h"
#include "files/HostErrors.h"
#include "files/PosixFiles.h"
#include "files/PosixOutputFolder.h"

namespace wavecopy::host {

namespace {

// A FIFO, a device or a socket named as an image is no file of bytes that stay put: a FIFO or a
// terminal would be read as empty or wait for a writer, a device read to no end.
[[noreturn]] void raiseNotARegularFile() {
    throw RuntimeError{ErrorCode::pathFileAccessError, 0, 0, "not a regular file"};
}

void refuseAllButRegularFiles(const struct stat& status) {
    if (S_ISDIR(status.st_mode)) {
        raiseHostError(EISDIR, HostOperation::readImage);
    }
    if (!S_ISREG(status.st_mode)) {
        raiseNotARegularFile();
    }
}

// The path is looked at before its open, so that no device is opened and no socket refuses the
// open in words of its own; the open file is looked at again, in case the path changed meanwhile.
// Non-blocking, so that not even that open waits for the writer of a FIFO.
Descriptor openForReading(const std::string& path, struct stat& status) {
    if (calls::statPath(path.c_str(), status) != 0) {
        raiseHostError(errno, HostOperation::openImage);
    }
    refuseAllButRegularFiles(status);
    Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!file) {
        raiseHostError(errno, HostOperation::openImage);
    }
    if (calls::statFile(file.get(), status) != 0) {
        raiseHostError(errno, HostOperation::openImage);
    }
    refuseAllButRegularFiles(status);
    return file;
}

}  // namespace

std::unique_ptr<dos::ReadableFile> PosixHostPaths::openImage(const std::string& path) {
    struct stat status {};
    return std::make_unique<PosixReadableFile>(openForReading(path, status));
}

std::unique_ptr<dos::OutputFolder> PosixHostPaths::openFolder(const std::string& path) {
    Descriptor folder(calls::openDirectory(path.c_str()));
    if (!folder) {
        raiseHostError(errno, HostOperation::list);
    }
    return std::make_unique<PosixOutputFolder>(std::move(folder));
}

}  // namespace wavecopy::host
