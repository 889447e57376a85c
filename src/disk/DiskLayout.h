#pragma once

#include <cstddef>
#include <cstdint>

namespace wavecopy::disk {

// The Ensoniq disk as the sampler formats it: 512-byte blocks, the ID, OS and directory blocks
// first, then the FAT, then the files.
inline constexpr std::size_t blockSize = 512;
inline constexpr std::uint32_t idBlock = 1;
inline constexpr std::uint32_t osBlock = 2;
inline constexpr std::uint32_t rootDirectoryBlock = 3;
inline constexpr std::uint32_t firstFatBlock = 5;
inline constexpr std::size_t fatEntriesPerBlock = 170;
inline constexpr std::size_t fatEntrySize = 3;

// A freshly formatted block holds these two bytes over and over; an image may leave such blocks
// out.
inline constexpr unsigned char formatPattern[2] = {0x6D, 0xB6};

// Where the ID block keeps the disk's size in blocks (big-endian, 32 bits).
inline constexpr std::size_t idBlockCountOffset = 14;

// The signatures that tell a formatted disk: "ID" in the ID block, "OS" in the OS block, and "DR"
// and "FB" closing each directory and each FAT block.
inline constexpr std::size_t idMarkOffset = 38;
inline constexpr std::size_t osMarkOffset = 28;
inline constexpr std::size_t closingMarkOffset = 510;

// A directory: two blocks holding 39 entries of 26 bytes, "DR" in its last two bytes.
inline constexpr std::size_t directoryBlocks = 2;
inline constexpr int directoryEntries = 39;
inline constexpr std::size_t directoryEntrySize = 26;
// An entry's fields: the type, the name, the size in blocks (for a subdirectory, the files it
// holds) and the blocks in a row from the first (big-endian, 16 bits each), the first block
// (32 bits) and the part number of a file saved over several disks.
inline constexpr std::size_t entryTypeOffset = 1;
inline constexpr std::size_t entryNameOffset = 2;
inline constexpr std::size_t entryNameBytes = 12;
inline constexpr std::size_t entrySizeOffset = 14;
inline constexpr std::size_t entryContiguousOffset = 16;
inline constexpr std::size_t entryFirstBlockOffset = 18;
inline constexpr std::size_t entryPartOffset = 22;

// The FAT's entry values that are no block number.
inline constexpr std::uint32_t fatFree = 0;
inline constexpr std::uint32_t fatEndOfFile = 1;
inline constexpr std::uint32_t fatBadBlock = 2;

// The directory's file types this program acts on: a free entry, a subdirectory and, in a
// subdirectory's entry 0, the link to its parent are no files; every other type is one.
inline constexpr std::uint8_t typeFree = 0;
inline constexpr std::uint8_t typeSubdirectory = 2;
inline constexpr std::uint8_t typeInstrument = 3;
inline constexpr std::uint8_t typeParentLink = 8;
inline constexpr bool isFileEntryType(std::uint8_t type) {
    return type != typeFree && type != typeSubdirectory && type != typeParentLink;
}

// Subdirectories nested deeper than this are not followed: a damaged disk may nest them forever.
inline constexpr int deepestFolder = 16;

// The most blocks a file can have: a directory entry counts them in 16 bits, and so does an
// instrument's own size in its bytes 40-41. A chain with no size to go by ends here.
inline constexpr std::uint32_t largestFileBlocks = 0xFFFF;

// The highest instrument number the menus take, a 16-bit choice; a disk numbering more
// instruments than this (in subdirectories of a hard disk) shows those below it only.
inline constexpr int highestInstrumentNumber = 32767;

// The largest disk taken for real, in blocks (16 GiB): an ID block claiming more is damaged.
inline constexpr std::uint32_t largestDisk = 1u << 25;

inline constexpr std::uint32_t fatBlocksFor(std::uint32_t diskBlocks) {
    return static_cast<std::uint32_t>((diskBlocks + fatEntriesPerBlock - 1) / fatEntriesPerBlock);
}

// The first block behind the FAT: files start here.
inline constexpr std::uint32_t firstDataBlock(std::uint32_t diskBlocks) {
    return firstFatBlock + fatBlocksFor(diskBlocks);
}

}  // namespace wavecopy::disk
