#pragma once

#include <vector>

#include "console/Text.h"
#include "dos/FileSystem.h"
#include "dos/NameCompletion.h"

namespace wavecopy {

class Console;
// Lists the entries matching a file name or pattern, probes for an existing file on the hidden
// page, and completes every file name the program hands to the host.
class FileLister {
  public:
    FileLister(Console& console, dos::FileSystem& fileSystem);

    CompletedPath completePath(const Text& fileSpec);
    // A header line, the matching entries four to a line, the free space; raises 53 after the
    // header when nothing matches.
    void list(const Text& fileSpec);
    // Several listings from one search of the directory `prefix` names: each group (at least one)
    // of patterns (entry names, completed behind the prefix) that matches an entry gets a listing,
    // the groups in the order given, the entries of each in search order. When no group matches,
    // the first group's header shows and 53 is raised, as list() does.
    void listGroups(const Text& prefix, const std::vector<std::vector<Text>>& patternGroups);
    void probe(const Text& name);

  private:
    void show(const Text& header, const std::vector<dos::DirectoryEntry>& entries, char drive);

    Console& console_;
    dos::FileSystem& fileSystem_;
};

}  // namespace wavecopy
