#include "disk/ContainerReading.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "disk/BigEndian.h"
#include "disk/DiskLayout.h"
#include "disk/EfeLayout.h"
#include "disk/FileKinds.h"
#include "dos/FileSystem.h"

namespace wavecopy::disk {

namespace {

using Container = BlockMap::Container;

constexpr std::size_t headerBytes = 512;
using Header = std::array<unsigned char, headerBytes>;

// GKH: "TDDFI", a byte, the tag count (little-endian), then tags of 10 bytes from byte 8.
constexpr char gkhMark[] = "TDDFI";
constexpr std::size_t gkhTagCountOffset = 6;
constexpr std::size_t gkhFirstTag = 8;
constexpr std::size_t gkhTagSize = 10;
constexpr unsigned char gkhLocationTag = 0x0B;
// Without a location tag the data follow a header of five tags.
constexpr std::uint64_t gkhUsualDataOffset = 58;

// Giebler: CR LF, a description, CR LF at 0x4E, a label, CR LF 1A and the map of blocks left out.
constexpr std::size_t gieblerSecondLineEnd = 0x4E;
constexpr std::size_t gieblerKindByte = 0x1FF;
struct GieblerLayout {
    std::size_t mapOffset;
    std::size_t mapBytes;
};
constexpr GieblerLayout gieblerDoubleDensity{0xA0, 200};
constexpr GieblerLayout gieblerHighDensity{0x60, 400};

// The top byte is widened to unsigned before its shift, since as an int a value of 0x80 or more
// would be shifted into the sign bit.
std::uint32_t littleEndian32(const unsigned char* bytes) {
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

std::string hexByte(unsigned char byte) {
    static constexpr char digits[] = "0123456789ABCDEF";
    return std::string("0x") + digits[byte >> 4] + digits[byte & 15];
}

bool lineEndAt(const Header& header, std::size_t offset) {
    return header[offset] == '\r' && header[offset + 1] == '\n';
}

ContainerReading sound(BlockMap map) {
    return {std::move(map), {}, std::nullopt};
}

ContainerReading damaged(BlockMap map, std::string damage) {
    return {std::move(map), std::move(damage), std::nullopt};
}

ContainerReading readGkh(dos::ReadableFile& file, const Header& header, std::uint64_t fileSize) {
    const std::size_t tags = header[gkhTagCountOffset] | header[gkhTagCountOffset + 1] << 8;
    std::uint64_t dataOffset = gkhUsualDataOffset;
    std::array<unsigned char, gkhTagSize> tag{};
    for (std::size_t index = 0; index < tags; ++index) {
        // Tag 2 starts at 8 + 2 * 10 = 28, so the file needs at least 38 bytes to hold it. The
        // count is two bytes and can reach 65535, which is why each tag is checked against the
        // file's size before it is read.
        const std::uint64_t at = gkhFirstTag + index * gkhTagSize;
        if (at + gkhTagSize > fileSize) {
            return damaged(BlockMap::sequential(Container::gkh, dataOffset),
                           "its tag list runs past the end of the file");
        }
        file.readAt(at, tag.data(), tag.size());
        // The loop goes on after a match, so the last location tag in the list decides.
        if (tag[0] == gkhLocationTag && tag[1] == gkhLocationTag) {
            dataOffset = littleEndian32(&tag[6]);
        }
    }
    BlockMap map = BlockMap::sequential(Container::gkh, dataOffset);
    if (dataOffset >= fileSize) {
        return damaged(std::move(map),
                       "its disk data would start at byte " + std::to_string(dataOffset) +
                           ", past the end of the file (" + std::to_string(fileSize) + " bytes)");
    }
    return sound(std::move(map));
}

bool isEfe(const Header& header) {
    return hasEfeMarks(header.data());
}

// The file is the blocks behind the header, as many as the header gives (all the file holds when
// it gives none), and no more than the file holds whole.
ContainerReading readEfe(const Header& header, std::uint64_t fileSize) {
    LoneFile file;
    file.type = header[efeTypeOffset];
    file.name = Text(reinterpret_cast<const char*>(&header[efeNameOffset]), efeNameBytes);
    file.sizeBlocks = bigEndian16(&header[efeSizeOffset]);
    file.contiguousBlocks = bigEndian16(&header[efeContiguousOffset]);
    file.startBlock = bigEndian16(&header[efeStartBlockOffset]);
    file.part = header[efePartOffset];
    const std::uint64_t held = fileSize > headerBytes ? (fileSize - headerBytes) / blockSize : 0;
    if (file.sizeBlocks == 0) {
        file.blocks = static_cast<std::uint32_t>(std::min<std::uint64_t>(held, largestFileBlocks));
        if (file.blocks == 0) {
            file.damage = "the EFE file holds no block behind its header";
        }
    } else {
        file.blocks = static_cast<std::uint32_t>(std::min<std::uint64_t>(held, file.sizeBlocks));
        if (file.blocks < file.sizeBlocks) {
            file.damage = "the EFE file ends after " + std::to_string(file.blocks) + " of its " +
                          std::to_string(file.sizeBlocks) + " blocks";
        }
    }
    if (file.type != typeInstrument) {
        file.refusal = "an EFE file of " + fileKindName(file.type) + ", not an instrument";
    }
    ContainerReading reading = sound(BlockMap::sequential(Container::efe, headerBytes));
    reading.loneFile = std::move(file);
    return reading;
}

// A Giebler header's layout, told by its kind byte where the map's lead-in (CR LF 1A just before
// it) agrees; otherwise, as where a tool left the byte blank, by the lead-in alone.
struct GieblerHeader {
    const GieblerLayout* layout = nullptr;  // null: no Giebler header, or a damaged one
    bool damaged = false;                   // a Giebler kind byte, but no map leads in
};

GieblerHeader gieblerHeaderOf(const Header& header) {
    if (!lineEndAt(header, 0) || !lineEndAt(header, gieblerSecondLineEnd) ||
        header[efeEndOfText] == efeEndOfTextMark) {
        return {};
    }
    const auto leadsIn = [&header](const GieblerLayout& layout) {
        const std::size_t at = layout.mapOffset - 3;
        return lineEndAt(header, at) && header[at + 2] == 0x1A;
    };
    const unsigned char kind = header[gieblerKindByte];
    const bool highDensityKind = kind == 0xCB || kind == 0xCC;
    const bool knownKind = highDensityKind || kind == 0x03 || kind == 0x07;
    const GieblerLayout& told = highDensityKind ? gieblerHighDensity : gieblerDoubleDensity;
    const GieblerLayout& other = highDensityKind ? gieblerDoubleDensity : gieblerHighDensity;
    if (leadsIn(told)) {
        return {&told, false};
    }
    if (leadsIn(other)) {
        return {&other, false};
    }
    return {nullptr, knownKind};
}

// A map that lists more stored blocks than the file holds is an image cut short: the disk's own
// size tells of it, as of any other container's.
ContainerReading readGiebler(const Header& header, const GieblerLayout& layout) {
    std::vector<bool> leftOut(layout.mapBytes * 8);
    for (std::size_t block = 0; block < leftOut.size(); ++block) {
        // The first block's bit is the first byte's highest.
        leftOut[block] = (header[layout.mapOffset + block / 8] >> (7 - block % 8) & 1) != 0;
    }
    return sound(BlockMap::storedBlocks(leftOut, headerBytes));
}

bool cdSyncAt(const Header& header) {
    static constexpr unsigned char sync[12] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                               0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    return std::memcmp(header.data(), sync, sizeof sync) == 0;
}

}  // namespace

ContainerReading readContainer(dos::ReadableFile& file) {
    Header header{};
    file.readAt(0, header.data(), header.size());
    const std::uint64_t fileSize = file.size();

    if (std::memcmp(header.data(), gkhMark, std::strlen(gkhMark)) == 0) {
        return readGkh(file, header, fileSize);
    }
    if (isEfe(header)) {
        return readEfe(header, fileSize);
    }
    const GieblerHeader giebler = gieblerHeaderOf(header);
    if (giebler.layout != nullptr) {
        return readGiebler(header, *giebler.layout);
    }
    if (giebler.damaged) {
        return damaged(BlockMap::storedBlocks({}, headerBytes),
                       "its Giebler header (kind byte " + hexByte(header[gieblerKindByte]) +
                           ") has no map behind CR LF 1A, at 0xA0 or at 0x60");
    }
    // A CD-ROM image cut inside a sector holds the blocks before the cut, as any cut-short image.
    if (cdSyncAt(header)) {
        return sound(BlockMap::cdSectors());
    }
    return sound(BlockMap::sequential(Container::plain, 0));
}

}  // namespace wavecopy::disk
