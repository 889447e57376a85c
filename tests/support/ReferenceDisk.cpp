/*
 * Turns the bytes of a disk image into its instruments and their waves. decodeDisk finds the
 * container layout, checks the signatures, takes the block count from block 1 and walks the
 * directories; the FAT chain of an instrument entry becomes a file, which decodeWaves then parses.
 * Disk blocks are fetched through readBlock, which uses the BlockMap to find a block's place in
 * the image, so the file system code works with disk block numbers alone. joinParts decodes again
 * after joining files, and tx16wBody packs samples without touching a disk.
 */
#include "support/ReferenceDisk.h"

#include <algorithm>
#include <set>
#include <string_view>
#include <utility>

namespace wavecopy::reference {
namespace {

constexpr std::size_t blockBytes = 512;
constexpr std::uint32_t firstFatBlock = 5;
// Each entry takes 3 bytes, so 170 of them fill 510 bytes and leave the last two of the block for
// the "FB" signature.
constexpr std::uint32_t fatEntriesPerBlock = 170;
constexpr std::uint32_t rootDirectoryBlock = 3;
constexpr std::uint32_t directoryBlocks = 2;
constexpr int directoryEntries = 39;
constexpr std::size_t directoryEntryBytes = 26;
constexpr unsigned char subdirectoryEntry = 2;
constexpr unsigned char instrumentEntry = 3;
constexpr std::uint32_t endOfChain = 1;
constexpr std::uint32_t freeBlock = 0;
constexpr std::uint32_t badBlock = 2;
constexpr std::size_t waveTableAt = 136;
constexpr int waveSlots = 127;
constexpr std::size_t waveHeaderBytes = 288;
constexpr std::size_t nameLength = 12;
constexpr std::size_t gkhFirstTagAt = 8;
constexpr std::size_t gkhTagBytes = 10;
constexpr std::size_t gkhUsualDataOffset = 58;
constexpr std::size_t cdSectorBytes = 2352;
constexpr std::size_t cdSectorHeaderBytes = 16;
constexpr std::size_t cdBlocksPerSector = 4;
constexpr std::size_t gieblerHeaderBytes = 512;

// ---- Byte access: everything past the end of the bytes reads as zero -------------------------

unsigned char byteAt(const Bytes& bytes, std::uint64_t at) {
    return at < bytes.size() ? bytes[static_cast<std::size_t>(at)] : 0;
}

// The first byte ends up highest: 01 02 03 with width 3 gives 0x010203. Widths above 4 would push
// the leading bytes out of the 32-bit result.
std::uint32_t bigEndian(const Bytes& bytes, std::uint64_t at, int width) {
    std::uint32_t value = 0;
    for (int i = 0; i < width; ++i) {
        value = value << 8 | byteAt(bytes, at + static_cast<std::uint64_t>(i));
    }
    return value;
}

std::uint32_t littleEndian(const Bytes& bytes, std::uint64_t at, int width) {
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) {
        value = value << 8 | byteAt(bytes, at + static_cast<std::uint64_t>(i));
    }
    return value;
}

// A text without NUL characters cannot match past the end of the bytes, because the zeros read
// there differ from it.
bool holds(const Bytes& bytes, std::uint64_t at, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (byteAt(bytes, at + i) != static_cast<unsigned char>(text[i])) {
            return false;
        }
    }
    return true;
}

// Takes every stride-th byte and keeps spaces and NULs, so the result has exactly `length`
// characters.
std::string textAt(const Bytes& bytes, std::uint64_t at, std::size_t length, std::size_t stride) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
        text += static_cast<char>(byteAt(bytes, at + i * stride));
    }
    return text;
}

// ---- Containers: where disk block n lies in the image file ------------------------------------

struct BlockMap {
    Container container = Container::plain;
    std::uint64_t dataOffset = 0;  // plain and GKH: the file offset of block 0
    // Giebler: the index among the stored blocks, or nothing for a block left out.
    std::vector<std::optional<std::uint32_t>> stored;
};

// The usual data offset stands unless a tag starting with two 0x0B bytes is found; that tag's last
// four bytes then replace it.
std::optional<BlockMap> gkhMap(const Bytes& image) {
    if (!holds(image, 0, "TDDFI")) {
        return std::nullopt;
    }
    BlockMap map{Container::gkh, gkhUsualDataOffset, {}};
    const std::uint32_t tags = littleEndian(image, 6, 2);
    for (std::uint32_t tag = 0; tag < tags; ++tag) {
        const std::uint64_t at = gkhFirstTagAt + std::uint64_t{tag} * gkhTagBytes;
        // The tag bytes below are indexed directly, so a tag that does not fit whole ends the
        // search. The tag count comes from the image and may exceed what it holds.
        if (at + gkhTagBytes > image.size()) {
            break;
        }
        if (image[at] == 0x0B && image[at + 1] == 0x0B) {
            map.dataOffset = littleEndian(image, at + 6, 4);
            break;
        }
    }
    return map;
}

std::optional<BlockMap> gieblerMap(const Bytes& image) {
    // The size test must come first: it makes the direct indexing of the 512 header bytes below
    // valid.
    if (image.size() < gieblerHeaderBytes || !holds(image, 0, "\r\n") ||
        !holds(image, 0x4E, "\r\n") || image[0x31] == 0x1A) {
        return std::nullopt;
    }
    std::size_t mapAt = 0;
    std::size_t mapBytes = 0;
    // This byte selects the place and length of the block map: 200 bytes describe 1600 blocks, 400
    // bytes describe 3200. Both maps end inside the header, at 360 and 496.
    switch (image[0x1FF]) {
        case 0x03:
        case 0x07:
            mapAt = 0xA0;
            mapBytes = 200;
            break;
        case 0xCB:
        case 0xCC:
            mapAt = 0x60;
            mapBytes = 400;
            break;
        default:
            return std::nullopt;
    }
    if (!holds(image, mapAt - 3, "\r\n\x1A")) {
        return std::nullopt;
    }
    BlockMap map{Container::giebler, 0, {}};
    std::uint32_t storedBelow = 0;
    for (std::size_t block = 0; block < mapBytes * 8; ++block) {
        // Bits run from the highest down, and a set bit means left out. Block 10 is bit 5 of map
        // byte 1.
        const bool leftOut = (image[mapAt + block / 8] >> (7 - block % 8) & 1) != 0;
        if (leftOut) {
            map.stored.emplace_back();
        } else {
            // Only stored blocks advance the count. With block 1 left out and its neighbours
            // stored, block 2 gets index 1 and lies at 512 + 512 = 1024 in the image.
            map.stored.emplace_back(storedBelow++);
        }
    }
    return map;
}

bool hasCdSync(const Bytes& image) {
    if (byteAt(image, 0) != 0x00 || byteAt(image, 11) != 0x00) {
        return false;
    }
    for (std::uint64_t at = 1; at <= 10; ++at) {
        if (byteAt(image, at) != 0xFF) {
            return false;
        }
    }
    return true;
}

// Headers are tried before the fallback: an image that matches none of them counts as plain, and
// it is left to hasSignatures to reject it.
BlockMap blockMapOf(const Bytes& image) {
    if (auto map = gkhMap(image)) {
        return std::move(*map);
    }
    if (auto map = gieblerMap(image)) {
        return std::move(*map);
    }
    if (hasCdSync(image)) {
        return BlockMap{Container::cdMode1, 0, {}};
    }
    return BlockMap{Container::plain, 0, {}};
}

Bytes formatPattern() {
    Bytes block(blockBytes);
    for (std::size_t i = 0; i < blockBytes; ++i) {
        block[i] = i % 2 == 0 ? 0x6D : 0xB6;
    }
    return block;
}

Bytes readBlock(const Bytes& image, const BlockMap& map, std::uint32_t block) {
    std::uint64_t from = 0;
    switch (map.container) {
        case Container::plain:
        case Container::gkh:
            from = map.dataOffset + std::uint64_t{block} * blockBytes;
            break;
        case Container::cdMode1:
            // Four blocks share the 2048 data bytes of a 2352-byte sector. Block 5 is the second
            // one in sector 1: 2352 + 16 + 512 = 2880.
            from = block / cdBlocksPerSector * cdSectorBytes + cdSectorHeaderBytes +
                   block % cdBlocksPerSector * blockBytes;
            break;
        case Container::giebler:
            // A block left out of the image, or beyond the map, reads as the format pattern
            // instead of zeros.
            if (block >= map.stored.size() || !map.stored[block]) {
                return formatPattern();
            }
            from = gieblerHeaderBytes + std::uint64_t{*map.stored[block]} * blockBytes;
            break;
    }
    Bytes bytes(blockBytes);
    for (std::size_t i = 0; i < blockBytes; ++i) {
        // The result is a full 512 bytes even where the image is cut short; the rest is zero.
        bytes[i] = byteAt(image, from + i);
    }
    return bytes;
}

// ---- The disk's file system: FAT chains and directories ---------------------------------------

class FileSystem {
  public:
    // Data starts after the FAT, whose length is the block count divided by 170, rounded up: 1600
    // blocks need 10 FAT blocks, so data starts at 15. The sum is made in 64 bits because a
    // damaged count near the 32-bit maximum would wrap.
    FileSystem(const Bytes& image, BlockMap map, std::uint32_t blockCount)
        : image_(image),
          map_(std::move(map)),
          blockCount_(blockCount),
          dataStart_(firstFatBlock + static_cast<std::uint32_t>(
                                         (std::uint64_t{blockCount} + fatEntriesPerBlock - 1) /
                                         fatEntriesPerBlock)) {}

    Bytes block(std::uint32_t block) const { return readBlock(image_, map_, block); }

    // The blocks of the chain from `start`, at most `limit` of them. A chain that leaves the data
    // area, meets a free or bad entry or comes back to a block it has passed ends there.
    Bytes chain(std::uint32_t start, std::uint32_t limit) const {
        Bytes bytes;
        std::set<std::uint32_t> passed;
        std::uint32_t current = start;
        // The insert stands last so that only blocks in range are recorded; it fails on a repeated
        // block, which ends a looping chain. The size of the set also serves as the count of
        // blocks read.
        while (passed.size() < std::min(limit, blockCount_) && current >= dataStart_ &&
               current < blockCount_ && passed.insert(current).second) {
            const Bytes data = block(current);
            bytes.insert(bytes.end(), data.begin(), data.end());
            // The entry is looked up after the data is appended, so the block carrying the end
            // mark still belongs to the file.
            const std::uint32_t next = fatEntry(current);
            if (next == endOfChain || next == freeBlock || next == badBlock) {
                break;
            }
            current = next;
        }
        return bytes;
    }

  private:
    // Entry 200 is number 30 in the second FAT block: block 6, bytes 90 to 92.
    std::uint32_t fatEntry(std::uint32_t of) const {
        const Bytes fat = block(firstFatBlock + of / fatEntriesPerBlock);
        return bigEndian(fat, of % fatEntriesPerBlock * 3, 3);
    }

    // Held by reference, so the image must outlive this object.
    const Bytes& image_;
    BlockMap map_;
    std::uint32_t blockCount_;
    std::uint32_t dataStart_;
};

// Used for folder paths only; instrument names keep their padding.
std::string trimmed(std::string name) {
    while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) {
        name.pop_back();
    }
    return name;
}

// A directory whose walk is under way. `next` is the entry to read when the walk comes back to it
// from a subdirectory.
struct OpenDirectory {
    Bytes bytes;
    std::string folder;
    int next = 0;
};

// Walks the directory tree depth first, with its own stack so that no disk can exhaust the call
// stack; each directory is entered once, whatever links point at it.
std::vector<Instrument> instrumentsOf(const FileSystem& disk) {
    // The root has fixed blocks and is read directly: chain() would return nothing for it, since
    // they lie below the data area.
    Bytes root = disk.block(rootDirectoryBlock);
    const Bytes second = disk.block(rootDirectoryBlock + 1);
    root.insert(root.end(), second.begin(), second.end());

    std::vector<Instrument> instruments;
    std::set<std::uint32_t> entered{rootDirectoryBlock};
    std::vector<OpenDirectory> open{{std::move(root), "/", 0}};
    while (!open.empty()) {
        OpenDirectory& directory = open.back();
        if (directory.next == directoryEntries) {
            open.pop_back();
            continue;
        }
        // Advanced before a subdirectory is pushed, so the walk resumes with the following entry.
        // The push may move the stack's elements, so `directory` must not be used after it.
        const int index = directory.next++;
        const std::size_t at = index * directoryEntryBytes;
        // A directory shorter than 39 entries reads as type 0 past its end, and such entries are
        // skipped.
        const unsigned char type = byteAt(directory.bytes, at + 1);
        const std::string name = textAt(directory.bytes, at + 2, nameLength, 1);
        const std::uint32_t start = bigEndian(directory.bytes, at + 18, 4);
        if (type == instrumentEntry) {
            Instrument instrument;
            instrument.folder = directory.folder;
            instrument.entryIndex = index;
            instrument.name = name;
            instrument.part = byteAt(directory.bytes, at + 22);
            instrument.file = disk.chain(start, UINT32_MAX);
            instrument.waves = decodeWaves(instrument.file);
            instruments.push_back(std::move(instrument));
        } else if (type == subdirectoryEntry && entered.insert(start).second) {
            std::string folder = directory.folder + trimmed(name) + "/";
            open.push_back({disk.chain(start, directoryBlocks), std::move(folder), 0});
        }
    }
    return instruments;
}

// The blocks are read through the map, so this also tests whether the chosen layout puts them in
// the right place.
bool hasSignatures(const Bytes& image, const BlockMap& map) {
    return holds(readBlock(image, map, 1), 38, "ID") && holds(readBlock(image, map, 2), 28, "OS") &&
           holds(readBlock(image, map, 4), 510, "DR") && holds(readBlock(image, map, 5), 510, "FB");
}

}  // namespace

// The second byte and the low nibble of the fourth are ignored. Bytes 34 00 01 20 give 65536 +
// 8192 + 832 = 0x12340.
std::uint32_t packedSize(const Bytes& bytes, std::size_t at) {
    return byteAt(bytes, at + 2) * 65536u + (byteAt(bytes, at + 3) & 0xF0) * 256 +
           byteAt(bytes, at) * 16;
}

// The byte order differs from packedSize: here the first byte is above the third. Bytes 12 00 34
// 00 give 0x1234 * 16 = 0x12340, and a fourth byte of 0x10 would add 0x100000.
std::uint32_t packedOffset(const Bytes& bytes, std::size_t at) {
    return (byteAt(bytes, at) * 256 + byteAt(bytes, at + 2)) * 16 +
           (byteAt(bytes, at + 3) >> 4) * 1048576;
}

std::optional<Disk> decodeDisk(const Bytes& image) {
    BlockMap map = blockMapOf(image);
    if (!hasSignatures(image, map)) {
        return std::nullopt;
    }
    Disk disk;
    disk.container = map.container;
    // Must be read before the next statement, which moves the map away.
    disk.blockCount = bigEndian(readBlock(image, map, 1), 14, 4);
    disk.instruments = instrumentsOf(FileSystem(image, std::move(map), disk.blockCount));
    return disk;
}

std::vector<Wave> decodeWaves(const Bytes& instrumentFile) {
    std::vector<Wave> waves;
    for (int slot = 1; slot <= waveSlots; ++slot) {
        const std::uint32_t offset = packedOffset(instrumentFile, waveTableAt + 4 * (slot - 1));
        if (offset == 0) {
            continue;
        }
        Wave wave;
        wave.slot = slot;
        wave.offset = offset;
        wave.name = textAt(instrumentFile, std::uint64_t{offset} + 10, nameLength, 2);
        wave.packedSize = packedSize(instrumentFile, offset);
        // The subtraction is unsigned, so a size below 288 would wrap to a huge count. A size of
        // 16672 leaves 16384 bytes, or 8192 samples.
        wave.dataBytes = wave.packedSize >= waveHeaderBytes ? wave.packedSize - waveHeaderBytes : 0;
        wave.copyOf = byteAt(instrumentFile, std::uint64_t{offset} + 34);
        wave.rateCode = byteAt(instrumentFile, std::uint64_t{offset} + 272);
        const std::uint64_t dataAt = std::uint64_t{offset} + waveHeaderBytes;
        wave.samples.reserve(wave.dataBytes / 2);
        // The count comes from the wave's size field, not from the file's length, so a truncated
        // file gives trailing zero samples.
        for (std::uint32_t word = 0; word < wave.dataBytes / 2; ++word) {
            wave.samples.push_back(
                static_cast<std::int16_t>(bigEndian(instrumentFile, dataAt + 2 * word, 2)));
        }
        waves.push_back(std::move(wave));
    }
    return waves;
}

std::optional<Instrument> joinParts(const std::vector<Instrument>& parts) {
    // The parts may come in any order; where two have the same number, the first one is used.
    const auto partNumbered = [&parts](int number) {
        return std::find_if(parts.begin(), parts.end(),
                            [number](const Instrument& part) { return part.part == number; });
    };
    const auto first = partNumbered(1);
    if (first == parts.end()) {
        return std::nullopt;
    }
    Instrument joined;
    joined.folder = first->folder;
    joined.entryIndex = first->entryIndex;
    joined.name = first->name;
    // Parts 1, 2 and 4 give a file of 1 and 2 only.
    for (std::size_t number = 1; number <= parts.size(); ++number) {
        const auto part = partNumbered(static_cast<int>(number));
        if (part == parts.end()) {
            break;
        }
        joined.file.insert(joined.file.end(), part->file.begin(), part->file.end());
    }
    // Decoding waits for the whole file because the offsets in the wave table, which sits near the
    // start of part 1, may point into later parts.
    joined.waves = decodeWaves(joined.file);
    return joined;
}

Bytes tx16wBody(const std::vector<std::int16_t>& words) {
    Bytes body;
    body.reserve((words.size() + 1) / 2 * 3);
    for (std::size_t i = 0; i < words.size(); i += 2) {
        // The cast to unsigned keeps a negative sample's sign bits out of the shift. Words 0x1234
        // and 0x5678 become 0x123 and 0x567, stored as 12 37 56: the middle byte holds both low
        // nibbles, the first sample's on top.
        const unsigned a = static_cast<std::uint16_t>(words[i]) >> 4;
        const unsigned b = i + 1 < words.size() ? static_cast<std::uint16_t>(words[i + 1]) >> 4 : 0;
        body.push_back(static_cast<unsigned char>(a >> 4));
        body.push_back(static_cast<unsigned char>((a & 0xF) << 4 | (b & 0xF)));
        body.push_back(static_cast<unsigned char>(b >> 4));
    }
    return body;
}

}  // namespace wavecopy::reference
