#include "files/PosixFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <optional>
#include <utility>

#include "console/RuntimeError.h"
#include "dos/DosNames.h"
#include "dos/NamePattern.h"
#include "files/DirectoryScan.h"
#include "files/HostCalls.h"
#include "files/HostErrors.h"
#include "files/NewFile.h"
#include "files/PosixFiles.h"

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

bool isVisibleKind(mode_t mode) {
    return S_ISREG(mode) || S_ISDIR(mode);
}

// Whether d_type rules an entry out before any stat: only regular files and directories are seen.
bool mayBeVisible(unsigned char type) {
    return type == DT_REG || type == DT_DIR || type == DT_UNKNOWN;
}

// The visible entries of an open directory whose upper-cased names `wanted` accepts, ordered by
// upper-cased name (host name on a tie). The directory is read once; only the entries wanted are
// stat'ed, so a listing costs one read of the directory and a stat per match.
std::vector<HostEntry> visibleEntries(int directory, const std::function<bool(const Text&)>& wanted,
                                      HostOperation operation) {
    std::vector<HostEntry> entries;
    Text dosName;
    scanDirectory(directory, operation, [&](std::string_view name, unsigned char type) {
        dosName.assign(name);
        for (char& c : dosName) {
            c = dos::upperCase(c);
        }
        if (!mayBeVisible(type) || !dos::isDosName(dosName) || !wanted(dosName)) {
            return;
        }
        HostEntry entry{std::string(name), dosName};
        struct stat status {};
        if (calls::statAt(directory, entry.hostName.c_str(), status) != 0) {
            if (errno == ENOENT) {
                return;  // removed while the directory was read
            }
            raiseHostError(errno, operation);
        }
        if (isVisibleKind(status.st_mode)) {
            entry.mode = status.st_mode;
            entries.push_back(std::move(entry));
        }
    });
    std::sort(entries.begin(), entries.end(), [](const HostEntry& a, const HostEntry& b) {
        return a.dosName != b.dosName ? a.dosName < b.dosName : a.hostName < b.hostName;
    });
    return entries;
}

// The first visible entry in order whose upper-cased name is the DOS name, found by one read of
// the directory: one spelt in another case where the name itself is not there.
std::optional<HostEntry> findOtherSpelling(int directory, const Text& dosName,
                                           HostOperation operation) {
    std::vector<HostEntry> spelt = visibleEntries(
        directory, [&dosName](const Text& name) { return name == dosName; }, operation);
    if (spelt.empty()) {
        return std::nullopt;
    }
    return std::move(spelt.front());
}

// The entry a DOS name stands for: the one spelt exactly so, found without reading the directory,
// else the first in order that differs only in case, found by one read of the directory.
std::optional<HostEntry> findEntry(int directory, const Text& dosName, HostOperation operation) {
    if (!dos::isDosName(dosName)) {
        return std::nullopt;
    }
    struct stat status {};
    if (calls::statAt(directory, dosName.c_str(), status) == 0) {
        if (isVisibleKind(status.st_mode)) {
            return HostEntry{dosName, dosName, status.st_mode};
        }
    } else if (errno != ENOENT) {
        raiseHostError(errno, operation);
    }
    return findOtherSpelling(directory, dosName, operation);
}

bool sameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Whether a directory's modification time will show the next entry made in it. File systems stamp
// changes with a coarse clock, so an entry made in the same tick as the last change may leave the
// time as it was; a directory changed a moment ago is read again instead of trusted.
bool timesWillShowAChange(const struct stat& directory) {
    constexpr long long settledNanoseconds = 100'000'000;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const auto nanoseconds = [](const timespec& t) {
        return static_cast<long long>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
    };
    return nanoseconds(now) - nanoseconds(directory.st_mtim) > settledNanoseconds;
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
        const std::optional<HostEntry> found =
            findEntry(current.get(), dos::shortenedDosName(component), operation);
        if (!found || !S_ISDIR(found->mode)) {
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

// Asks for read-write access, then write-only, then read-only; the file is never written. A file
// gone since it was looked up is not found, whatever access is asked.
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
        if (refusal == ENOENT) {
            raise(ErrorCode::fileNotFound);
        }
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

bool PosixFileSystem::hasDrive(char drive) {
    const auto root = drives_.find(dos::upperCase(drive));
    struct stat status {};
    return root != drives_.end() && ::stat(root->second.c_str(), &status) == 0 &&
           S_ISDIR(status.st_mode);
}

Text PosixFileSystem::currentDirectory(char drive) {
    openRoot(drives_, drive, HostOperation::list);
    return Text();
}

std::vector<dos::DirectoryEntry> PosixFileSystem::listDirectory(const Text& completedDirectory,
                                                                std::span<const Text> patterns) {
    PathParts parts = splitCompletedPath(completedDirectory);
    if (!parts.name.empty()) {
        parts.directories.push_back(parts.name);
    }
    const Descriptor directory =
        walkDirectories(openRoot(drives_, parts.drive, HostOperation::list), parts.directories,
                        HostOperation::list);

    lastAbsent_.reset();
    struct stat before {};
    const bool oneExactName = patterns.size() == 1 && dos::isDosName(patterns[0]);
    if (oneExactName && calls::statFile(directory.get(), before) != 0) {
        raiseHostError(errno, HostOperation::list);
    }

    const dos::NamePatterns wanted(patterns);
    std::vector<dos::DirectoryEntry> listed;
    if (!parts.directories.empty()) {
        for (const char* dots : {".", ".."}) {
            if (!wanted.matches(dots)) {
                continue;
            }
            struct stat status {};
            if (calls::statAt(directory.get(), dots, status) != 0) {
                raiseHostError(errno, HostOperation::list);
            }
            listed.push_back({dots, attributesOf(status.st_mode)});
        }
    }
    const auto matching = [&wanted](const Text& name) { return wanted.matches(name); };
    for (const HostEntry& entry : visibleEntries(directory.get(), matching, HostOperation::list)) {
        listed.push_back({entry.dosName, attributesOf(entry.mode)});
    }
    if (oneExactName && listed.empty() && timesWillShowAChange(before)) {
        lastAbsent_ = AbsentName{completedDirectory + dos::shortenedDosName(patterns[0]),
                                 before.st_dev, before.st_ino, before.st_mtim, before.st_ctim};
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
    // The name is looked up by the rule the listing matches it by, and an image that is not
    // there is never made: the original program created it empty and read that as an image.
    const std::optional<HostEntry> found =
        findEntry(directory.get(), dos::shortenedDosName(parts.name), HostOperation::openImage);
    if (!found) {
        raise(ErrorCode::fileNotFound);
    }
    return openThroughAccessChain(directory, found->hostName);
}

std::unique_ptr<dos::WritableFile> PosixFileSystem::createOutput(const Text& completedPath) {
    const PathParts parts = splitCompletedPath(completedPath);
    const auto directory = std::make_shared<const Descriptor>(
        walkDirectories(openRoot(drives_, parts.drive, HostOperation::createOutput),
                        parts.directories, HostOperation::createOutput));
    if (parts.name.empty()) {
        raiseHostError(EISDIR, HostOperation::createOutput);
    }
    const Text dosName = dos::shortenedDosName(parts.name);
    if (!dos::isDosName(dosName)) {
        raise(ErrorCode::pathFileAccessError);
    }
    // An existing file is never replaced, in whatever case its name is spelt, and is refused at
    // once: not one that a failed probe counted as absent, nor one made since the probe. Any entry
    // of the very name refuses it (a link too); one in another case needs a read of the folder
    // unless the probe's read of it still stands.
    struct stat status {};
    if (calls::statAt(directory->get(), dosName.c_str(), status) == 0) {
        raiseHostError(EEXIST, HostOperation::createOutput);
    }
    if (errno != ENOENT) {
        raiseHostError(errno, HostOperation::createOutput);
    }
    const Text searched =
        completedPath.substr(0, completedPath.size() - parts.name.size()) + dosName;
    if (!searchedAbsent(searched, directory->get()) &&
        findOtherSpelling(directory->get(), dosName, HostOperation::createOutput)) {
        raise(ErrorCode::pathFileAccessError);
    }
    return createNewFile(directory, dosName);
}

bool PosixFileSystem::searchedAbsent(const Text& completedPath, int directory) {
    const std::optional<AbsentName> absent = std::exchange(lastAbsent_, std::nullopt);
    struct stat now {};
    return absent && absent->completedPath == completedPath &&
           calls::statFile(directory, now) == 0 && now.st_dev == absent->device &&
           now.st_ino == absent->inode && sameTime(now.st_mtim, absent->modified) &&
           sameTime(now.st_ctim, absent->changed);
}

}  // namespace wavecopy::host
