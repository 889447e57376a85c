#include "files/PosixOutputFolder.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "files/DirectoryScan.h"
#include "files/HostCalls.h"
#include "files/NewFile.h"

namespace wavecopy::host {

namespace {

constexpr std::size_t comparedPiece = 64 * 1024;

}  // namespace

std::vector<std::string> PosixOutputFolder::entryNames() {
    std::vector<std::string> names;
    scanDirectory(folder_->get(), HostOperation::list,
                  [&names](std::string_view name, unsigned char) { names.emplace_back(name); });
    return names;
}

std::unique_ptr<dos::WritableFile> PosixOutputFolder::createNew(const Text& name) {
    return createNewFile(folder_, name);
}

std::unique_ptr<dos::WritableFile> PosixOutputFolder::createNewNamedUnsynced(const Text& name) {
    return createNewFile(folder_, name, NameSync::byCaller);
}

void PosixOutputFolder::syncNames() {
    host::syncNames(*folder_);
}

std::optional<std::uint64_t> PosixOutputFolder::regularFileSize(const Text& name) {
    struct stat status {};
    if (calls::statAt(folder_->get(), name.c_str(), status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(status.st_size);
}

bool PosixOutputFolder::holdsExactly(const Text& name, const unsigned char* bytes,
                                     std::size_t count) {
    return holdsExactlyPieces(name, count,
                              [bytes, count](const Piece& piece) { piece(bytes, count); });
}

bool PosixOutputFolder::holdsExactlyPieces(const Text& name, std::uint64_t count,
                                           const std::function<void(const Piece&)>& pieces) {
    // Non-blocking, so that a FIFO put there since the look at its size is not waited on.
    const Descriptor file(calls::openFileAt(folder_->get(), name.c_str(), O_RDONLY | O_NONBLOCK));
    struct stat status {};
    if (!file || calls::statFile(file.get(), status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<std::uint64_t>(status.st_size) != count) {
        return false;
    }
    // The pieces are made to the end all the same once one differs: what they cost is their
    // making, not the comparison.
    bool same = true;
    std::uint64_t compared = 0;
    std::array<unsigned char, comparedPiece> held{};
    pieces([&](const unsigned char* bytes, std::size_t size) {
        std::size_t done = 0;
        while (same && done < size) {
            const std::size_t wanted = std::min(held.size(), size - done);
            const ssize_t got =
                calls::readAt(file.get(), held.data(), wanted, static_cast<off_t>(compared));
            if (got <= 0 ||
                std::memcmp(held.data(), bytes + done, static_cast<std::size_t>(got)) != 0) {
                same = false;
                break;
            }
            done += static_cast<std::size_t>(got);
            compared += static_cast<std::uint64_t>(got);
        }
    });
    // A file grown since its size was read holds more than these bytes.
    unsigned char past = 0;
    return same && compared == count &&
           calls::readAt(file.get(), &past, 1, static_cast<off_t>(count)) == 0;
}

std::unique_ptr<dos::OutputFolder> PosixOutputFolder::openFolder(const Text& name) {
    Descriptor folder(calls::openDirectoryAt(folder_->get(), name.c_str()));
    if (!folder) {
        // ELOOP: a link, which is not followed.
        if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP) {
            return nullptr;
        }
        raiseHostError(errno, HostOperation::list);
    }
    return std::make_unique<PosixOutputFolder>(std::move(folder));
}

std::unique_ptr<dos::OutputFolder> PosixOutputFolder::createFolder(const Text& name) {
    if (calls::makeDirectoryAt(folder_->get(), name.c_str(), 0777) != 0) {
        raiseHostError(errno, HostOperation::createOutput);
    }
    Descriptor folder(calls::openDirectoryAt(folder_->get(), name.c_str()));
    if (!folder) {
        raiseHostError(errno, HostOperation::createOutput);
    }
    return std::make_unique<PosixOutputFolder>(std::move(folder));
}

}  // namespace wavecopy::host
