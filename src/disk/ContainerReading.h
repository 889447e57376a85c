#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "console/Text.h"
#include "disk/BlockMap.h"

namespace wavecopy::dos {
class ReadableFile;
}

namespace wavecopy::disk {

// The one file of a container that holds a single file of a disk rather than the disk (an EFE
// file): the facts its directory entry had, and its blocks, from the map's block 0 on.
struct LoneFile {
    std::uint8_t type = 0;
    Text name;  // 12 bytes as stored
    std::uint16_t sizeBlocks = 0;
    std::uint16_t contiguousBlocks = 0;
    std::uint16_t startBlock = 0;  // where it lay on the disk it came from
    std::uint8_t part = 0;         // of a file saved over several disks; 0 for a whole file
    // The blocks read as the file: as many as the container gives it and holds whole.
    std::uint32_t blocks = 0;
    // Why the file has fewer blocks than the container gives it; empty when it has them all.
    std::string damage;
    // Why the file is not read as an instrument (it is a song, say); empty for an instrument.
    std::string refusal;
};

// The kind of image a file is, told from its first bytes as the imaging tools write them, and
// where its blocks lie.
struct ContainerReading {
    BlockMap map = BlockMap::sequential(BlockMap::Container::plain, 0);
    // Why the container cannot hold a disk (its data would lie past the end of the file, say);
    // empty when it is sound.
    std::string damage;
    // Set when the container holds one file instead of a disk.
    std::optional<LoneFile> loneFile;
};

// Bids in the order the imaging tools are told apart: a GKH tag list, an EFE file's header, a
// Giebler header, a CD-ROM sector's sync, and otherwise blocks from the first byte.
ContainerReading readContainer(dos::ReadableFile& file);

}  // namespace wavecopy::disk
