#pragma once

#include <cstddef>

#include "console/Text.h"

namespace wavecopy {

namespace dos {
class FileSystem;
}

// A file name or pattern completed to an absolute upper-case 8.3 path ("A:\SUB\X.W99").
struct CompletedPath {
    Text path;
    std::size_t lastComponent = 0;  // where the last component begins; it is empty at a separator
};

inline constexpr std::size_t completedPathLimit = 129;

// Completes a file name or pattern: drive, the drive's current directory, upper case, "." and "..",
// the
// '.' inserted before a ninth base-name character. Wildcards pass. Raises 64 for a name it refuses
// and 68 for a drive that does not exist.
CompletedPath completePath(dos::FileSystem& fileSystem, const Text& fileSpec);

// The completed path of a file to open or create: 52 for an empty name, 64 for a wildcard in the
// last component, else as completePath.
Text completeFileName(dos::FileSystem& fileSystem, const Text& name);

}  // namespace wavecopy
