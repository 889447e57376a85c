#include "files/NewFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <utility>

#include "console/RuntimeError.h"
#include "files/HiddenFileRemoval.h"
#include "files/HostCalls.h"
#include "files/HostErrors.h"
#include "files/NamingRefusals.h"
#include "signals/EndingSignals.h"

namespace wavecopy::host {

namespace {

constexpr mode_t newFileMode = 0666;  // less the umask, as for any created file

// Some file systems refuse a write to a full disk with an errno of their own (fusefat: EPERM), so
// the room the file system reports tells what the failure was. One that counts no blocks may count
// its free room as files instead (fusefat counts its clusters there).
bool fileSystemIsFull(int fd) {
    struct statvfs status {};
    if (calls::statFileSystem(fd, status) != 0) {
        return false;
    }
    if (status.f_blocks > 0) {
        return status.f_bavail == 0;
    }
    return status.f_files > 0 && status.f_favail == 0;
}

// The errno of a refused write, sync or close in the file system `fd` lies in: a full disk
// whatever the file system called it.
int writeFailure(int error, int fd) {
    const bool saysFull = error == ENOSPC || error == EDQUOT || error == EFBIG;
    return !saysFull && fileSystemIsFull(fd) ? ENOSPC : error;
}

// renameat2 refused the flag itself: a file system without RENAME_NOREPLACE (EINVAL, as every
// FUSE file system served by libfuse 2), or a kernel without renameat2.
bool refusesNoReplace(int error) {
    return error == EINVAL || error == ENOSYS;
}

// linkat refused because the file system has no second names for a file (FAT).
bool hasNoLinks(int error) {
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS;
}

class NewFile final : public dos::WritableFile {
  public:
    // `hiddenName` is empty for an unnamed file.
    NewFile(std::shared_ptr<const Descriptor> directory, Descriptor file, std::string hostName,
            std::string hiddenName, std::unique_ptr<HiddenFileRemoval> removal, NameSync nameSync)
        : directory_(std::move(directory)),
          file_(std::move(file)),
          hostName_(std::move(hostName)),
          hiddenName_(std::move(hiddenName)),
          removal_(std::move(removal)),
          nameSync_(nameSync) {}
    ~NewFile() override { discard(); }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    void write(const unsigned char* bytes, std::size_t count) override;
    void close() override;

  private:
    [[noreturn]] void discardAndRaise(int error, HostOperation operation);
    // Tells a full disk first, while the file still takes its room.
    [[noreturn]] void discardAndRaiseWriteFailure(int error);
    void discard();
    void giveName();
    void nameHiddenFile();
    void dropHiddenName();
    void renameOntoPlaceholder();

    std::shared_ptr<const Descriptor> directory_;
    Descriptor file_;
    std::string hostName_;
    std::string hiddenName_;
    std::unique_ptr<HiddenFileRemoval> removal_;
    const NameSync nameSync_;
};

void NewFile::write(const unsigned char* bytes, std::size_t count) {
    if (!file_) {
        raise(ErrorCode::badFileNameOrNumber);
    }
    while (count > 0) {
        const ssize_t put = calls::write(file_.get(), bytes, count);
        if (put <= 0) {
            discardAndRaiseWriteFailure(put < 0 ? errno : ENOSPC);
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
        discardAndRaiseWriteFailure(errno);
    }
    giveName();
    if (nameSync_ == NameSync::byFile) {
        syncNames(*directory_);
    }
}

void NewFile::giveName() {
    if (hiddenName_.empty()) {
        if (calls::linkUnnamed(file_.get(), directory_->get(), hostName_.c_str()) != 0) {
            discardAndRaise(errno, HostOperation::createOutput);
        }
        if (calls::close(file_.release()) != 0) {
            const int error = writeFailure(errno, directory_->get());
            calls::removeAt(directory_->get(), hostName_.c_str());
            raiseHostError(error, HostOperation::writeOutput);
        }
        return;
    }
    if (calls::close(file_.release()) != 0) {
        discardAndRaiseWriteFailure(errno);
    }
    nameHiddenFile();
}

// The hidden file is whole and synced. Each naming below takes the name only from nobody: the
// first that the file system has is used, and a refusal of one is kept for its later files.
void NewFile::nameHiddenFile() {
    struct stat directory {};
    if (calls::statFile(directory_->get(), directory) != 0) {
        discardAndRaise(errno, HostOperation::createOutput);
    }
    NamingRefusals& refusals = namingRefusalsOf(directory.st_dev);
    if (!refusals.noReplaceRename) {
        if (calls::renameNoReplace(directory_->get(), hiddenName_.c_str(), hostName_.c_str()) ==
            0) {
            hiddenName_.clear();
            removal_.reset();
            return;
        }
        if (!refusesNoReplace(errno)) {
            discardAndRaise(errno, HostOperation::createOutput);
        }
        refusals.noReplaceRename = true;
    }
    if (!refusals.links) {
        if (calls::linkName(directory_->get(), hiddenName_.c_str(), hostName_.c_str()) == 0) {
            dropHiddenName();
            return;
        }
        if (!hasNoLinks(errno)) {
            discardAndRaise(errno, HostOperation::createOutput);
        }
        refusals.links = true;
    }
    renameOntoPlaceholder();
}

// The file has both names now; the hidden one goes. Should it stay, the name goes again instead,
// so that no hidden file outlives a failure.
void NewFile::dropHiddenName() {
    if (calls::removeAt(directory_->get(), hiddenName_.c_str()) != 0) {
        const int error = errno;
        calls::removeAt(directory_->get(), hostName_.c_str());
        discardAndRaise(error, HostOperation::createOutput);
    }
    hiddenName_.clear();
    removal_.reset();
}

// Neither RENAME_NOREPLACE nor links (FAT through FUSE): the name is first taken by an empty file
// of this process's own, created O_EXCL so that nothing of that name is ever replaced, and the
// whole hidden file is then renamed onto that placeholder and onto nothing else. The ending
// signals are held while a step changes what a signal has to remove, so that a signal never finds
// the placeholder made but not yet known, nor removes the name once it holds the whole file.
void NewFile::renameOntoPlaceholder() {
    const int directory = directory_->get();
    Descriptor placeholder;
    std::unique_ptr<HiddenFileRemoval> placeholderRemoval;
    try {
        const EndingSignalsHeld held;
        auto removal = std::make_unique<HiddenFileRemoval>(directory, hostName_);
        placeholder = Descriptor(calls::openFileAt(directory, hostName_.c_str(),
                                                   O_WRONLY | O_CREAT | O_EXCL, newFileMode));
        if (!placeholder) {
            raiseHostError(errno, HostOperation::createOutput);
        }
        placeholderRemoval = std::move(removal);
    } catch (const RuntimeError&) {
        discard();
        throw;
    }

    const EndingSignalsHeld held;
    // The name must still lead to that placeholder: one removed and made anew by another process
    // meanwhile is that process's file, and stays as it is.
    struct stat made {};
    struct stat named {};
    if (calls::statFile(placeholder.get(), made) != 0 ||
        calls::statAt(directory, hostName_.c_str(), named) != 0) {
        const int error = errno;
        calls::removeAt(directory, hostName_.c_str());
        placeholderRemoval.reset();
        discardAndRaise(error, HostOperation::createOutput);
    }
    if (named.st_dev != made.st_dev || named.st_ino != made.st_ino || named.st_size != 0) {
        placeholderRemoval.reset();
        discardAndRaise(EEXIST, HostOperation::createOutput);
    }
    placeholder = Descriptor();
    if (calls::renameReplacing(directory, hiddenName_.c_str(), hostName_.c_str()) != 0) {
        const int error = errno;
        calls::removeAt(directory, hostName_.c_str());
        placeholderRemoval.reset();
        discardAndRaise(error, HostOperation::createOutput);
    }
    placeholderRemoval.reset();
    hiddenName_.clear();
    removal_.reset();
}

void NewFile::discardAndRaise(int error, HostOperation operation) {
    discard();
    raiseHostError(error, operation);
}

void NewFile::discardAndRaiseWriteFailure(int error) {
    const int failure = writeFailure(error, directory_->get());
    discardAndRaise(failure, HostOperation::writeOutput);
}

void NewFile::discard() {
    file_ = Descriptor();
    if (!hiddenName_.empty()) {
        calls::removeAt(directory_->get(), hiddenName_.c_str());
        hiddenName_.clear();
    }
    removal_.reset();
}

// The name no listing shows: a dot first, and this process and a count to keep it apart.
std::string hiddenNameFor(const std::string& hostName) {
    static std::atomic<unsigned> made = 0;
    return "." + hostName + "." + std::to_string(::getpid()) + "." + std::to_string(++made);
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

void syncNames(const Descriptor& directory) {
    if (calls::sync(directory.get()) != 0) {
        // The files are whole and named; only their entries may not have reached the disk yet.
        raiseHostError(errno, HostOperation::writeOutput);
    }
}

std::unique_ptr<dos::WritableFile> createNewFile(std::shared_ptr<const Descriptor> directory,
                                                 const std::string& hostName, NameSync nameSync) {
    if (unnamedFilesCanBeNamed()) {
        const int unnamed = calls::openUnnamedFile(directory->get(), newFileMode);
        if (unnamed >= 0) {
            return std::make_unique<NewFile>(std::move(directory), Descriptor(unnamed), hostName,
                                             std::string(), nullptr, nameSync);
        }
        if (!noUnnamedFiles(errno)) {
            raiseHostError(errno, HostOperation::createOutput);
        }
    }

    std::string hiddenName = hiddenNameFor(hostName);
    // Pending before the file exists, so that no signal finds it made but not yet known.
    auto removal = std::make_unique<HiddenFileRemoval>(directory->get(), hiddenName);
    const int hidden = calls::openFileAt(directory->get(), hiddenName.c_str(),
                                         O_WRONLY | O_CREAT | O_EXCL, newFileMode);
    if (hidden < 0) {
        raiseHostError(errno, HostOperation::createOutput);
    }
    return std::make_unique<NewFile>(std::move(directory), Descriptor(hidden), hostName,
                                     std::move(hiddenName), std::move(removal), nameSync);
}

}  // namespace wavecopy::host
