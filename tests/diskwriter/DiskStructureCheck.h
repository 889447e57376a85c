#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wavecopy::testing {

// A file found on a disk by the structure check.
struct CheckedFile {
    std::string folder;  // "/" or "/DRUMS/KITS/"
    std::string name;    // the 12 bytes of its entry
    std::uint8_t type = 0;
    std::uint8_t part = 0;
    std::string bytes;  // its blocks through its chain
};

struct DiskStructure {
    std::vector<std::string> faults;  // empty for a disk as the sheet describes it
    std::uint32_t blocks = 0;
    std::uint32_t freeBlocks = 0;  // as the OS block says
    std::vector<CheckedFile> files;
    std::vector<std::string> folders;  // "/DRUMS/", in the order of a depth-first walk
};

// Judges a plain image against the layout of the sampler's disks as the format sheet gives it,
// written from the sheet alone and sharing no code with the program's writer or reader: block 0
// and the unused blocks hold the format pattern; the ID block's signature, geometry and size;
// the OS block's signature and a free count equal to the free entries of the data area; "DR"
// closing every directory and "FB" every FAT block; each directory's 39 entries (entry 0 of a
// subdirectory the link to its parent, free entries all zero); each file's chain as long as its
// size, its contiguous count the run from its first block, no block claimed twice, and every
// block of the data area either free or claimed.
DiskStructure checkDiskStructure(const std::string& image);

}  // namespace wavecopy::testing
