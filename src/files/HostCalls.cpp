#include "files/HostCalls.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <string>

namespace wavecopy::host {

namespace {

struct Injection {
    int error = 0;
    int callsToSkip = 0;
    int count = 0;
};

constexpr std::size_t callKinds = static_cast<std::size_t>(HostCall::fileSystemStatus) + 1;
std::array<Injection, callKinds> injections{};
std::array<std::atomic<std::size_t>, callKinds> counts{};
// The batch run's workers make their calls at once: a call is counted without a lock, and the lock
// is taken only while some failure is injected.
std::atomic<int> activeInjections{0};
std::mutex injectionsMutex;

// True when this call is to fail instead of being made; errno is set then.
bool failsHere(HostCall call) {
    const auto kind = static_cast<std::size_t>(call);
    counts[kind].fetch_add(1, std::memory_order_relaxed);
    if (activeInjections.load(std::memory_order_acquire) == 0) {
        return false;
    }
    const std::lock_guard lock(injectionsMutex);
    Injection& injection = injections[kind];
    if (injection.count == 0) {
        return false;
    }
    if (injection.callsToSkip > 0) {
        --injection.callsToSkip;
        return false;
    }
    if (--injection.count == 0) {
        activeInjections.fetch_sub(1, std::memory_order_release);
    }
    errno = injection.error;
    return true;
}

// Makes the call again for as long as a signal cuts it short.
template <typename Call>
auto retriedWhileInterrupted(Call call) {
    decltype(call()) result;
    do {
        result = call();
    } while (result < 0 && errno == EINTR);
    return result;
}

}  // namespace

void injectFailure(HostCall call, int error, int callsToSkip, int count) {
    const std::lock_guard lock(injectionsMutex);
    Injection& injection = injections[static_cast<std::size_t>(call)];
    activeInjections.fetch_add((count > 0 ? 1 : 0) - (injection.count > 0 ? 1 : 0),
                               std::memory_order_release);
    injection = Injection{error, callsToSkip, count};
}

void clearInjectedFailure() {
    const std::lock_guard lock(injectionsMutex);
    injections.fill(Injection{});
    activeInjections.store(0, std::memory_order_release);
}

std::size_t callCount(HostCall call) {
    return counts[static_cast<std::size_t>(call)].load(std::memory_order_relaxed);
}

void resetCallCounts() {
    for (std::atomic<std::size_t>& count : counts) {
        count.store(0, std::memory_order_relaxed);
    }
}

namespace calls {

int openDirectory(const char* path) {
    if (failsHere(HostCall::openDirectory)) {
        return -1;
    }
    return ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

int openDirectoryAt(int directory, const char* name) {
    if (failsHere(HostCall::openDirectory)) {
        return -1;
    }
    return ::openat(directory, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

int openFileAt(int directory, const char* name, int flags, mode_t mode) {
    if (failsHere(HostCall::openFile)) {
        return -1;
    }
    return retriedWhileInterrupted(
        [&] { return ::openat(directory, name, flags | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode); });
}

int openUnnamedFile(int directory, mode_t mode) {
    if (failsHere(HostCall::openUnnamed)) {
        return -1;
    }
    return retriedWhileInterrupted(
        [&] { return ::openat(directory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode); });
}

int statAt(int directory, const char* name, struct stat& status) {
    if (failsHere(HostCall::statEntry)) {
        return -1;
    }
    return ::fstatat(directory, name, &status, AT_SYMLINK_NOFOLLOW);
}

int statFile(int fd, struct stat& status) {
    if (failsHere(HostCall::statEntry)) {
        return -1;
    }
    return ::fstat(fd, &status);
}

int statPath(const char* path, struct stat& status) {
    if (failsHere(HostCall::statEntry)) {
        return -1;
    }
    return ::stat(path, &status);
}

int statFileSystem(int fd, struct statvfs& status) {
    if (failsHere(HostCall::fileSystemStatus)) {
        return -1;
    }
    return ::fstatvfs(fd, &status);
}

ssize_t readAt(int fd, void* into, std::size_t count, off_t offset) {
    if (failsHere(HostCall::read)) {
        return -1;
    }
    return retriedWhileInterrupted([&] { return ::pread(fd, into, count, offset); });
}

ssize_t write(int fd, const void* bytes, std::size_t count) {
    if (failsHere(HostCall::write)) {
        return -1;
    }
    return retriedWhileInterrupted([&] { return ::write(fd, bytes, count); });
}

int sync(int fd) {
    if (failsHere(HostCall::sync)) {
        return -1;
    }
    return retriedWhileInterrupted([&] { return ::fsync(fd); });
}

int linkUnnamed(int fd, int directory, const char* name) {
    if (failsHere(HostCall::name)) {
        return -1;
    }
    // AT_EMPTY_PATH would need CAP_DAC_READ_SEARCH; the descriptor's /proc link needs nothing.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, self.c_str(), directory, name, AT_SYMLINK_FOLLOW);
}

int renameNoReplace(int directory, const char* from, const char* to) {
    if (failsHere(HostCall::name)) {
        return -1;
    }
    return ::renameat2(directory, from, directory, to, RENAME_NOREPLACE);
}

int linkName(int directory, const char* from, const char* to) {
    if (failsHere(HostCall::link)) {
        return -1;
    }
    return ::linkat(directory, from, directory, to, 0);
}

int renameReplacing(int directory, const char* from, const char* to) {
    if (failsHere(HostCall::replace)) {
        return -1;
    }
    return ::renameat(directory, from, directory, to);
}

int removeAt(int directory, const char* name) {
    return ::unlinkat(directory, name, 0);
}

int makeDirectoryAt(int directory, const char* name, mode_t mode) {
    if (failsHere(HostCall::makeDirectory)) {
        return -1;
    }
    return ::mkdirat(directory, name, mode);
}

int close(int fd) {
    if (failsHere(HostCall::close)) {
        ::close(fd);
        return -1;
    }
    return ::close(fd);
}

ssize_t readDirectory(int fd, void* into, std::size_t count) {
    if (failsHere(HostCall::readDirectory)) {
        return -1;
    }
    return retriedWhileInterrupted([&] { return ::getdents64(fd, into, count); });
}

}  // namespace calls

}  // namespace wavecopy::host
