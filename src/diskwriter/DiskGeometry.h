#pragma once

#include <cstdint>

namespace wavecopy::diskwriter {

// The sizes of the sampler's own floppies, in blocks.
inline constexpr std::uint32_t doubleDensityBlocks = 1600;
inline constexpr std::uint32_t highDensityBlocks = 3200;
// A FAT entry names a block in 3 bytes, so no disk reaches this many blocks.
inline constexpr std::uint32_t blockLimit = 0x1000000;

// What the ID block says of the medium: sectors per track, heads and tracks.
struct DiskGeometry {
    std::uint16_t sectorsPerTrack = 0;
    std::uint16_t heads = 0;
    std::uint16_t tracks = 0;
};

// A DD floppy has 80 tracks of 10 sectors on both sides, an HD floppy 20 sectors; a larger disk
// gets as many tracks of 20 sectors as its blocks fill, so that the geometry multiplies out to
// its size where a 16-bit count allows.
DiskGeometry geometryFor(std::uint32_t blocks);

// Whether a disk of that many blocks can be formatted: its FAT blocks can name every block, and
// one block is left behind the FAT.
bool isFormattable(std::uint32_t blocks);

}  // namespace wavecopy::diskwriter
