#pragma once

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>

#include <cstddef>

// The system calls of the host file system, each behind one wrapper so that a test can make a
// chosen call fail with a chosen errno while every other call runs for real.
namespace wavecopy::host {

enum class HostCall {
    openDirectory,  // a drive's root or a directory on a path
    readDirectory,
    statEntry,
    openFile,  // every open or create of a file
    read,
    write,
    close,
    fileSystemStatus,
};

// Makes `count` calls of that kind fail with `error`, after `callsToSkip` of them have run. The
// failing calls are not made. One injection at a time, process-wide; tests only.
void injectFailure(HostCall call, int error, int callsToSkip = 0, int count = 1);
void clearInjectedFailure();

namespace calls {
int openDirectory(const char* path);
int openDirectoryAt(int directory, const char* name);
int openFileAt(int directory, const char* name, int flags, mode_t mode = 0);
int statAt(int directory, const char* name, struct stat& status);
int statFile(int fd, struct stat& status);
int statFileSystem(int fd, struct statvfs& status);
ssize_t readAt(int fd, void* into, std::size_t count, off_t offset);
ssize_t write(int fd, const void* bytes, std::size_t count);
// A failing close has still released the descriptor, as on Linux.
int close(int fd);
// Whether the injection wants the next directory read to fail; sets errno when it does.
bool readDirectoryFails();
}  // namespace calls

}  // namespace wavecopy::host
