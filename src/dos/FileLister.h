#pragma once

#include "console/Text.h"
#include "dos/NameCompletion.h"

namespace wavecopy {

class Console;
namespace dos {
class FileSystem;
}

// Lists the entries matching a file name or pattern, probes for an existing file on the hidden
// page, and completes every file name the program hands to the host.
class FileLister {
  public:
    FileLister(Console& console, dos::FileSystem& fileSystem);

    CompletedPath completePath(const Text& fileSpec);
    void list(const Text& fileSpec);
    void probe(const Text& name);

  private:
    Console& console_;
    dos::FileSystem& fileSystem_;
};

}  // namespace wavecopy
