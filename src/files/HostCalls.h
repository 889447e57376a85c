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
    openFile,     // every open or create of a named file
    openUnnamed,  // an unnamed new file in a directory (O_TMPFILE)
    read,
    write,
    sync,
    name,     // giving a new file its name: linkat of the unnamed file, or renameat2
    link,     // a second name for a hidden file (linkat)
    replace,  // the hidden file renamed onto its own placeholder (renameat)
    close,
    makeDirectory,
    fileSystemStatus,
};

// Makes `count` calls of that kind fail with `error`, after `callsToSkip` of them have run. The
// failing calls are not made. One injection per kind of call, replaced by the next for that kind,
// process-wide; tests only.
void injectFailure(HostCall call, int error, int callsToSkip = 0, int count = 1);
void clearInjectedFailure();

// How many calls of that kind were asked for (made or failed by injection) since the last reset;
// tests only.
std::size_t callCount(HostCall call);
void resetCallCounts();

namespace calls {
int openDirectory(const char* path);
int openDirectoryAt(int directory, const char* name);
int openFileAt(int directory, const char* name, int flags, mode_t mode = 0);
// A new file for writing only in the directory, with no name until linkUnnamed gives it one.
int openUnnamedFile(int directory, mode_t mode);
int statAt(int directory, const char* name, struct stat& status);
int statFile(int fd, struct stat& status);
// Follows symbolic links, as the open of a path does.
int statPath(const char* path, struct stat& status);
int statFileSystem(int fd, struct statvfs& status);
ssize_t readAt(int fd, void* into, std::size_t count, off_t offset);
ssize_t write(int fd, const void* bytes, std::size_t count);
int sync(int fd);
// Links the unnamed file `fd` as `name` in the directory; fails with EEXIST rather than replace.
int linkUnnamed(int fd, int directory, const char* name);
// Renames within the directory; fails with EEXIST rather than replace.
int renameNoReplace(int directory, const char* from, const char* to);
// Links the file `from` also as `to` in the directory; fails with EEXIST rather than replace.
int linkName(int directory, const char* from, const char* to);
// Renames within the directory, replacing an entry `to`.
int renameReplacing(int directory, const char* from, const char* to);
int removeAt(int directory, const char* name);
// Fails with EEXIST for any entry of the name, a link among them.
int makeDirectoryAt(int directory, const char* name, mode_t mode);
// A failing close has still released the descriptor, as on Linux.
int close(int fd);
// The next batch of directory records (getdents64, struct dirent64 each); 0 at the end.
ssize_t readDirectory(int fd, void* into, std::size_t count);
}  // namespace calls

}  // namespace wavecopy::host
