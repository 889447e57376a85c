#pragma once

#include <cstddef>

#include "session/Text.h"

namespace wavecopy {

class Console;
namespace host {
class FileSystem;
}

// A file specification completed to an absolute upper-case 8.3 path ("A:\SUB\X.W99").
struct CompletedPath {
    Text path;
    std::size_t lastComponent = 0;  // where the last component begins; it is empty at a separator
};

// Lists the entries matching a specification, probes for an existing file on the hidden page, and
// completes every file name the program hands to the host.
class FileLister {
public:
    FileLister(Console& console, host::FileSystem& fileSystem);

    CompletedPath completePath(const Text& specification);
    void list(const Text& specification);
    void probe(const Text& name);

private:
    Console& console_;
    host::FileSystem& fileSystem_;
};

}  // namespace wavecopy
