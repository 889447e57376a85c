#include "host/PosixOutputFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "host/HostCalls.h"
#include "host/HostErrors.h"

namespace wavecopy::host {

std::vector<std::string> PosixOutputFolder::entryNames() {
    // A directory stream of its own, so the folder's descriptor keeps its position and its flags.
    const int copy = calls::openDirectoryAt(folder_.get(), ".");
    if (copy < 0) {
        raiseHostError(errno, HostOperation::list);
    }
    DIR* stream = ::fdopendir(copy);
    if (stream == nullptr) {
        const int error = errno;
        ::close(copy);
        raiseHostError(error, HostOperation::list);
    }
    const std::unique_ptr<DIR, int (*)(DIR*)> streamGuard(stream, &::closedir);
    std::vector<std::string> names;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(stream);
        if (entry == nullptr) {
            if (errno != 0) {
                raiseHostError(errno, HostOperation::list);
            }
            return names;
        }
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            names.emplace_back(name);
        }
    }
}

std::unique_ptr<dos::WritableFile> PosixOutputFolder::createNew(const Text& name) {
    Descriptor file(
        calls::openFileAt(folder_.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666));
    if (!file) {
        raiseHostError(errno, HostOperation::createOutput);
    }
    return std::make_unique<PosixWritableFile>(std::move(file));
}

}  // namespace wavecopy::host
