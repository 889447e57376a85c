#include "host/PosixFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "console/RuntimeError.h"
#include "dos/DosNames.h"
#include "host/HostCalls.h"
#include "host/HostErrors.h"
#include "host/NewFile.h"
#include "host/PosixFiles.h"

namespace wavecopy::host {

namespace {

// An entry of a host directory that the program may see.
struct HostEntry {
    std::string hostName;
    Text dosName;
    mode_t mode = 0;
};

// A completed path taken apart: "A:\SUB\X.W99" is drive 'A', directories {"SUB"}, name "X.W99".
struct PathParts {
    char drive = 0;
    std::vector<Text> directories;
    Text name;
};

PathParts splitCompletedPath(const Text& path) {
    if (path.size() < 3 || path[1] != ':' || !dos::isSeparator(path[2])) {
        raise(ErrorCode::badFileName);
    }
    PathParts parts;
    parts.drive = dos::upperCase(path[0]);
    Text component;
    for (std::size_t i = 3; i < path.size(); ++i) {
        if (dos::isSeparator(path[i])) {
            parts.directories.push_back(component);
            component.clear();
        } else {
            component += path[i];
        }
    }
    parts.name = component;
    return parts;
}

std::uint8_t attributesOf(mode_t mode) {
    std::uint8_t attributes = S_ISDIR(mode) ? dos::attributeDirectory : 0;
    if ((mode & 0222) == 0) {
        attributes |= dos::attributeReadOnly;
    }
    return attributes;
}

// The visible entries of an open directory, ordered by upper-cased name (host name on a tie).
std::vector<HostEntry> readVisibleEntries(int directory, HostOperation operation) {
    const int copy = ::fcntl(directory, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) {
        raiseHostError(errno, operation);
    }
    DIR* stream = ::fdopendir(copy);
    if (stream == nullptr) {
        const int error = errno;
        ::close(copy);
        raiseHostError(error, operation);
    }
    std::unique_ptr<DIR, int (*)(DIR*)> streamGuard(stream, &::closedir);
    ::rewinddir(stream);

    std::vector<HostEntry> entries;
    for (;;) {
        if (calls::readDirectoryFails()) {
            raiseHostError(errno, operation);
        }
        errno = 0;
        const dirent* entry = ::readdir(stream);
        if (entry == nullptr) {
            if (errno != 0) {
                raiseHostError(errno, operation);
            }
            break;
        }
        HostEntry visible{entry->d_name, dos::upperCase(entry->d_name)};
        if (!dos::isDosName(visible.dosName)) {
            continue;
        }
        struct stat status {};
        if (calls::statAt(directory, entry->d_name, status) != 0) {
            if (errno == ENOENT) {
                continue;  // removed while the directory was read
            }
            raiseHostError(errno, operation);
        }
        if (!S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) {
            continue;
        }
        visible.mode = status.st_mode;
        entries.push_back(std::move(visible));
    }
    std::sort(entries.begin(), entries.end(), [](const HostEntry& a, const HostEntry& b) {
        return a.dosName != b.dosName ? a.dosName < b.dosName : a.hostName < b.hostName;
    });
    return entries;
}

// The entry a DOS name stands for: the one spelt exactly so, else the first that differs only in
// case.
const HostEntry* findEntry(const std::vector<HostEntry>& entries, const Text& dosName) {
    for (const HostEntry& entry : entries) {
        if (entry.hostName == dosName) {
            return &entry;
        }
    }
    for (const HostEntry& entry : entries) {
        if (entry.dosName == dosName) {
            return &entry;
        }
    }
    return nullptr;
}

Descriptor openRoot(const PosixFileSystem::DriveMap& drives, char drive, HostOperation operation) {
    const auto root = drives.find(dos::upperCase(drive));
    if (root == drives.end()) {
        raise(ErrorCode::deviceUnavailable);
    }
    const int fd = calls::openDirectory(root->second.c_str());
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            raise(ErrorCode::deviceUnavailable);
        }
        raiseHostError(errno, operation);
    }
    return Descriptor(fd);
}

// Opens each directory of the path in turn below the root; a missing one, or a file in its place,
// is ENOENT to the operation.
Descriptor walkDirectories(Descriptor root, const std::vector<Text>& directories,
                           HostOperation operation) {
    Descriptor current = std::move(root);
    for (const Text& component : directories) {
        const std::vector<HostEntry> entries = readVisibleEntries(current.get(), operation);
        const HostEntry* found = findEntry(entries, dos::shortenedDosName(component));
        if (found == nullptr || !S_ISDIR(found->mode)) {
            raiseHostError(ENOENT, operation);
        }
        const int fd = calls::openDirectoryAt(current.get(), found->hostName.c_str());
        if (fd < 0) {
            raiseHostError(errno, operation);
        }
        current = Descriptor(fd);
    }
    return current;
}

void requireRegularFile(const Descriptor& file, HostOperation operation) {
    struct stat status {};
    if (calls::statFile(file.get(), status) != 0) {
        raiseHostError(errno, operation);
    }
    if (!S_ISREG(status.st_mode)) {
        raiseHostError(EISDIR, operation);
    }
}

// Creates a missing image as an ordinary empty file and closes it again.
void createEmptyImage(const Descriptor& directory, const Text& dosName) {
    if (!dos::isDosName(dosName)) {
        raise(ErrorCode::pathFileAccessError);
    }
    const int fd =
        calls::openFileAt(directory.get(), dosName.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd < 0) {
        raiseHostError(errno, HostOperation::createImage);
    }
    if (calls::close(fd) != 0) {
        raiseHostError(errno, HostOperation::createImage);
    }
}

// Asks for read-write access, then write-only, then read-only; the file is never written.
std::unique_ptr<dos::ReadableFile> openThroughAccessChain(const Descriptor& directory,
                                                          const std::string& hostName) {
    int refusal = 0;
    for (const int access : {O_RDWR, O_WRONLY, O_RDONLY}) {
        const int fd = calls::openFileAt(directory.get(), hostName.c_str(), access | O_NONBLOCK);
        if (fd >= 0) {
            Descriptor file(fd);
            requireRegularFile(file, HostOperation::openImage);
            return std::make_unique<PosixReadableFile>(std::move(file));
        }
        refusal = errno;
    }
    raiseHostError(refusal, HostOperation::openImage);
}

}  // namespace

PosixFileSystem::PosixFileSystem(DriveMap drives, char currentDrive)
    : currentDrive_(dos::upperCase(currentDrive)) {
    for (auto& [letter, root] : drives) {
        drives_[dos::upperCase(letter)] = std::move(root);
    }
}

PosixFileSystem PosixFileSystem::fromEnvironment() {
    DriveMap drives;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string variable = std::string("WAVECOPY_DRIVE_") + letter;
        if (const char* root = std::getenv(variable.c_str()); root != nullptr && *root != '\0') {
            drives[letter] = root;
        }
    }
    if (drives.find('C') == drives.end()) {
        if (char* workingDirectory = ::getcwd(nullptr, 0); workingDirectory != nullptr) {
            drives['C'] = workingDirectory;
            std::free(workingDirectory);
        }
    }
    return PosixFileSystem(std::move(drives));
}

char PosixFileSystem::currentDrive() const {
    return currentDrive_;
}

Text PosixFileSystem::currentDirectory(char drive) {
    openRoot(drives_, drive, HostOperation::list);
    return Text();
}

std::vector<dos::DirectoryEntry> PosixFileSystem::listDirectory(const Text& completedDirectory) {
    PathParts parts = splitCompletedPath(completedDirectory);
    if (!parts.name.empty()) {
        parts.directories.push_back(parts.name);
    }
    const Descriptor directory =
        walkDirectories(openRoot(drives_, parts.drive, HostOperation::list), parts.directories,
                        HostOperation::list);

    std::vector<dos::DirectoryEntry> listed;
    if (!parts.directories.empty()) {
        for (const char* dots : {".", ".."}) {
            struct stat status {};
            if (calls::statAt(directory.get(), dots, status) != 0) {
                raiseHostError(errno, HostOperation::list);
            }
            listed.push_back({dots, attributesOf(status.st_mode)});
        }
    }
    for (const HostEntry& entry : readVisibleEntries(directory.get(), HostOperation::list)) {
        listed.push_back({entry.dosName, attributesOf(entry.mode)});
    }
    return listed;
}

std::uint64_t PosixFileSystem::freeBytes(char drive) {
    const Descriptor root = openRoot(drives_, drive, HostOperation::list);
    struct statvfs status {};
    if (calls::statFileSystem(root.get(), status) != 0) {
        raiseHostError(errno, HostOperation::list);
    }
    return static_cast<std::uint64_t>(status.f_bavail) * status.f_frsize;
}

std::unique_ptr<dos::ReadableFile> PosixFileSystem::openImage(const Text& completedPath) {
    const PathParts parts = splitCompletedPath(completedPath);
    const Descriptor directory =
        walkDirectories(openRoot(drives_, parts.drive, HostOperation::openImage), parts.directories,
                        HostOperation::openImage);
    if (parts.name.empty()) {
        raiseHostError(EISDIR, HostOperation::openImage);
    }
    const Text dosName = dos::shortenedDosName(parts.name);
    const HostEntry* found = nullptr;
    std::vector<HostEntry> entries = readVisibleEntries(directory.get(), HostOperation::openImage);
    found = findEntry(entries, dosName);
    if (found == nullptr) {
        createEmptyImage(directory, dosName);
        entries = readVisibleEntries(directory.get(), HostOperation::openImage);
        found = findEntry(entries, dosName);
        if (found == nullptr) {
            raise(ErrorCode::pathFileAccessError);
        }
    }
    return openThroughAccessChain(directory, found->hostName);
}

std::unique_ptr<dos::WritableFile> PosixFileSystem::createOutput(const Text& completedPath) {
    const PathParts parts = splitCompletedPath(completedPath);
    const Descriptor directory =
        walkDirectories(openRoot(drives_, parts.drive, HostOperation::createOutput),
                        parts.directories, HostOperation::createOutput);
    if (parts.name.empty()) {
        raiseHostError(EISDIR, HostOperation::createOutput);
    }
    const Text dosName = dos::shortenedDosName(parts.name);
    const std::vector<HostEntry> entries =
        readVisibleEntries(directory.get(), HostOperation::createOutput);
    // An existing file is never replaced, in whatever case its name is spelt: not one that a
    // failed probe counted as absent, nor one made since the probe.
    if (findEntry(entries, dosName) != nullptr || !dos::isDosName(dosName)) {
        raise(ErrorCode::pathFileAccessError);
    }
    return createNewFile(directory, dosName);
}

}  // namespace wavecopy::host
