#include "host/PosixOutputFolder.h"

#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "host/HostCalls.h"
#include "host/HostErrors.h"
#include "host/NewFile.h"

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
    return createNewFile(folder_, name);
}

}  // namespace wavecopy::host
