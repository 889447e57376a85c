#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/Text.h"
#include "dos/FileSystem.h"

namespace wavecopy::dos {

// A directory named by a host path that receives new files: the batch mode's destination.
class OutputFolder {
  public:
    virtual ~OutputFolder() = default;
    // The names of all its entries, as the host spells them.
    virtual std::vector<std::string> entryNames() = 0;
    // A new file that takes `name` only when it is closed whole: it never replaces a file, and
    // dropped unclosed it leaves nothing behind.
    virtual std::unique_ptr<WritableFile> createNew(const Text& name) = 0;
    // The same for one of several new files whose names are made durable at once: its close()
    // names it but leaves the folder unsynced until syncNames().
    virtual std::unique_ptr<WritableFile> createNewNamedUnsynced(const Text& name) = 0;
    // Makes the names of the files closed so far last through a power loss.
    virtual void syncNames() = 0;

    // What a new run finds of an earlier one: entries are looked at by name only, never through a
    // link. The size of the regular file of that name; nothing for anything else or none there.
    virtual std::optional<std::uint64_t> regularFileSize(const Text& name) = 0;
    // Whether the regular file of that name holds exactly these bytes; false where it cannot be
    // read.
    virtual bool holdsExactly(const Text& name, const unsigned char* bytes, std::size_t count) = 0;
    // The same for bytes made piece by piece, `count` in all: `pieces` hands each to the callback
    // in turn. Here they are gathered whole; a host compares them as they come.
    using Piece = std::function<void(const unsigned char* bytes, std::size_t count)>;
    virtual bool holdsExactlyPieces(const Text& name, std::uint64_t count,
                                    const std::function<void(const Piece&)>& pieces) {
        std::vector<unsigned char> whole;
        pieces([&whole](const unsigned char* bytes, std::size_t size) {
            whole.insert(whole.end(), bytes, bytes + size);
        });
        return whole.size() == count && holdsExactly(name, whole.data(), whole.size());
    }
    // The directory of that name below this one; null where the entry is none (a file, a link)
    // or there is no entry. Raises for a directory that cannot be opened.
    virtual std::unique_ptr<OutputFolder> openFolder(const Text& name) = 0;
    // A new, empty directory of that name; an existing entry of the name raises EEXIST's refusal.
    virtual std::unique_ptr<OutputFolder> createFolder(const Text& name) = 0;
};

// Files named by host paths as the user gives them, outside the drives: the batch mode's images
// and its destination folder. Failures are raised as RuntimeError with the host's errno.
class HostPaths {
  public:
    virtual ~HostPaths() = default;
    // The file for positioned reads, of which only what is asked for is read.
    virtual std::unique_ptr<ReadableFile> openImage(const std::string& path) = 0;
    // Raises for a path that is missing or not a directory.
    virtual std::unique_ptr<OutputFolder> openFolder(const std::string& path) = 0;
};

}  // namespace wavecopy::dos
