#include "host/NewFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "console/RuntimeError.h"
#include "host/HiddenFileRemoval.h"
#include "host/HostCalls.h"
#include "host/HostErrors.h"

namespace wavecopy::host {

namespace {

constexpr mode_t newFileMode = 0666;  // less the umask, as for any created file

class NewFile final : public dos::WritableFile {
  public:
    // `hiddenName` is empty for an unnamed file.
    NewFile(Descriptor directory, Descriptor file, std::string hostName, std::string hiddenName,
            std::unique_ptr<HiddenFileRemoval> removal)
        : directory_(std::move(directory)),
          file_(std::move(file)),
          hostName_(std::move(hostName)),
          hiddenName_(std::move(hiddenName)),
          removal_(std::move(removal)) {}
    ~NewFile() override { discard(); }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    void write(const unsigned char* bytes, std::size_t count) override;
    void close() override;

  private:
    [[noreturn]] void discardAndRaise(int error, HostOperation operation);
    void discard();
    void giveName();

    Descriptor directory_;
    Descriptor file_;
    std::string hostName_;
    std::string hiddenName_;
    std::unique_ptr<HiddenFileRemoval> removal_;
};

void NewFile::write(const unsigned char* bytes, std::size_t count) {
    if (!file_) {
        raise(ErrorCode::badFileNameOrNumber);
    }
    while (count > 0) {
        const ssize_t put = calls::write(file_.get(), bytes, count);
        if (put <= 0) {
            discardAndRaise(put < 0 ? errno : ENOSPC, HostOperation::writeOutput);
        }
        bytes += put;
        count -= static_cast<std::size_t>(put);
    }
}

void NewFile::close() {
    if (!file_) {
        return;
    }
    if (calls::sync(file_.get()) != 0) {
        discardAndRaise(errno, HostOperation::writeOutput);
    }
    giveName();
    if (calls::sync(directory_.get()) != 0) {
        // The file is whole and named; only its entry may not have reached the disk yet.
        raiseHostError(errno, HostOperation::writeOutput);
    }
}

void NewFile::giveName() {
    if (hiddenName_.empty()) {
        if (calls::linkUnnamed(file_.get(), directory_.get(), hostName_.c_str()) != 0) {
            discardAndRaise(errno, HostOperation::createOutput);
        }
        if (calls::close(file_.release()) != 0) {
            const int error = errno;
            calls::removeAt(directory_.get(), hostName_.c_str());
            raiseHostError(error, HostOperation::writeOutput);
        }
        return;
    }
    if (calls::close(file_.release()) != 0) {
        discardAndRaise(errno, HostOperation::writeOutput);
    }
    if (calls::renameNoReplace(directory_.get(), hiddenName_.c_str(), hostName_.c_str()) != 0) {
        discardAndRaise(errno, HostOperation::createOutput);
    }
    hiddenName_.clear();
    removal_.reset();
}

void NewFile::discardAndRaise(int error, HostOperation operation) {
    discard();
    raiseHostError(error, operation);
}

void NewFile::discard() {
    file_ = Descriptor();
    if (!hiddenName_.empty()) {
        calls::removeAt(directory_.get(), hiddenName_.c_str());
        hiddenName_.clear();
    }
    removal_.reset();
}

// The name no listing shows: a dot first, and this process and a count to keep it apart.
std::string hiddenNameFor(const std::string& hostName) {
    static unsigned made = 0;
    return "." + hostName + "." + std::to_string(::getpid()) + "." + std::to_string(++made);
}

Descriptor duplicate(const Descriptor& directory) {
    const int fd = ::fcntl(directory.get(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        raiseHostError(errno, HostOperation::createOutput);
    }
    return Descriptor(fd);
}

// Whether the open refused O_TMPFILE itself: a file system without it, or a kernel older than it
// (which takes the flag for O_DIRECTORY).
bool noUnnamedFiles(int error) {
    return error == EOPNOTSUPP || error == EISDIR;
}

// An unnamed file is named through its /proc/self/fd link; without /proc (a bare chroot) it could
// never be named, so the hidden name serves there.
bool unnamedFilesCanBeNamed() {
    static const bool procMounted = ::access("/proc/self/fd", X_OK) == 0;
    return procMounted;
}

}  // namespace

std::unique_ptr<dos::WritableFile> createNewFile(const Descriptor& directory,
                                                 const std::string& hostName) {
    struct stat status {};
    if (calls::statAt(directory.get(), hostName.c_str(), status) == 0) {
        raiseHostError(EEXIST, HostOperation::createOutput);
    }
    if (errno != ENOENT) {
        raiseHostError(errno, HostOperation::createOutput);
    }
    Descriptor ownDirectory = duplicate(directory);

    if (unnamedFilesCanBeNamed()) {
        const int unnamed = calls::openUnnamedFile(ownDirectory.get(), newFileMode);
        if (unnamed >= 0) {
            return std::make_unique<NewFile>(std::move(ownDirectory), Descriptor(unnamed), hostName,
                                             std::string(), nullptr);
        }
        if (!noUnnamedFiles(errno)) {
            raiseHostError(errno, HostOperation::createOutput);
        }
    }

    std::string hiddenName = hiddenNameFor(hostName);
    // Pending before the file exists, so that no signal finds it made but not yet known.
    auto removal = std::make_unique<HiddenFileRemoval>(ownDirectory.get(), hiddenName);
    const int hidden = calls::openFileAt(ownDirectory.get(), hiddenName.c_str(),
                                         O_WRONLY | O_CREAT | O_EXCL, newFileMode);
    if (hidden < 0) {
        raiseHostError(errno, HostOperation::createOutput);
    }
    return std::make_unique<NewFile>(std::move(ownDirectory), Descriptor(hidden), hostName,
                                     std::move(hiddenName), std::move(removal));
}

}  // namespace wavecopy::host
