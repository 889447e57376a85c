#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "console/Text.h"

namespace wavecopy {

// The directory facts of a file of a disk, as an EFE file's header keeps them.
struct EfeFacts {
    std::uint8_t type = 0;
    Text name;  // 12 bytes as stored on the disk
    std::uint16_t sizeBlocks = 0;
    std::uint16_t contiguousBlocks = 0;
    // Where the file started on its disk; 0 where that lies beyond the header's 16 bits.
    std::uint16_t startBlock = 0;
    std::uint8_t part = 0;  // of a file saved over several disks; 0 for a whole file
};

// The words the header gives each kind of file ("Instrument", "Bank", "Song/Seq"), blank for a
// kind the disk utilities name no word for. Readers tell the kind by the type byte, not by them.
std::string_view efeTypeText(std::uint8_t type);

// The file as an EFE file: the 512-byte header, then `blocks`, the file's blocks as its chain
// holds them.
std::vector<unsigned char> efeFile(const EfeFacts& facts, const std::vector<unsigned char>& blocks);

}  // namespace wavecopy
