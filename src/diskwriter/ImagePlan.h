#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "diskwriter/FileContent.h"
#include "diskwriter/NewDisk.h"

namespace wavecopy::diskwriter {

// The files a directory holds besides the link to its parent; the root keeps to the same 38.
inline constexpr int filesPerDirectory = 38;

// A file or a folder to put on a new disk, as the input named it.
struct DiskItem {
    std::string source;  // where it came from, as the user named it, for what is told of it
    bool folder = false;
    std::string name;  // as the sampler shows it, without the spaces that pad it
    // A file's:
    std::uint8_t type = 0;
    std::uint8_t part = 0;  // of a file saved over several disks; 0 for a whole file
    std::uint32_t blocks = 0;
    std::shared_ptr<const FileContent> content;
    // A folder's, in the order they take its entries.
    std::vector<DiskItem> items;
};

struct ImageRefusal {
    std::string source;  // the file or folder refused
    std::string reason;
};

// A disk planned whole, or why it cannot be.
struct PlannedImage {
    std::unique_ptr<NewDisk> disk;  // null when refused
    ImageRefusal refusal;
    std::size_t files = 0;
    std::size_t folders = 0;
};

// Whether a directory entry of this type is a file (an instrument, a bank, a song, an OS…),
// rather than free, a subdirectory or the link to a parent.
bool isFileType(std::uint8_t type);

// What is wrong with a name for the sampler's display (empty when nothing is): 1 to 12
// characters of printable ASCII.
std::string nameFault(const std::string& name);

// "a DD floppy", "an HD floppy", "a hard disk of 20000 blocks".
std::string diskDescription(std::uint32_t blocks);

// Lays out `root` on a freshly formatted disk of `blocks` blocks, as the sampler
// fills an empty disk: each folder a subdirectory, each file in one run of blocks from the first
// free one, in the order given, depth first. Every name, kind, directory and size is judged, and
// the room counted, before anything is put on the disk: a plan refused puts nothing anywhere.
PlannedImage planImage(const std::vector<DiskItem>& root, std::uint32_t blocks);

}  // namespace wavecopy::diskwriter
