#pragma once

#include <string>

#include "disk/BlockMap.h"

namespace wavecopy::dos {
class ReadableFile;
}

namespace wavecopy::disk {

// The kind of image a file is, told from its first bytes as the imaging tools write them, and
// where its blocks lie.
struct ContainerReading {
    BlockMap map = BlockMap::sequential(BlockMap::Container::plain, 0);
    // Why the container cannot hold a disk (its data would lie past the end of the file, say);
    // empty when it is sound.
    std::string damage;
};

// Bids in the order the imaging tools are told apart: a GKH tag list, a Giebler header, a CD-ROM
// sector's sync, and otherwise blocks from the first byte.
ContainerReading readContainer(dos::ReadableFile& file);

}  // namespace wavecopy::disk
