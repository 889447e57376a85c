#pragma once

// The files a disk is kept in on a PC: a plain 1:1 image, a GKH (a tagged "TDDFI" header in front
// of the blocks), a Giebler .EDE / .EDA (a 512-byte header with a map of the blank blocks it
// leaves out) and a Mode-1 CD image (four blocks in each 2352-byte sector). Each writer hands its
// bytes to a sink a block or a header at a time, so that a large disk streams to a file. An EFE
// file holds one file of a disk instead of the disk, behind a 512-byte header.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "EnsoniqBytes.h"
#include "EnsoniqDisk.h"
#include "disk/EfeLayout.h"

namespace wavecopy::ensoniq {

using ByteSink = std::function<void(const std::uint8_t* bytes, std::size_t size)>;

inline ByteSink streamSink(std::ostream& out) {
    return [&out](const std::uint8_t* bytes, std::size_t size) {
        out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    };
}

inline Bytes collected(const std::function<void(const ByteSink&)>& write) {
    Bytes all;
    write([&all](const std::uint8_t* bytes, std::size_t size) {
        all.insert(all.end(), bytes, bytes + size);
    });
    return all;
}

inline void writePlain(const Disk& disk, const ByteSink& sink) {
    Disk::Block block;
    for (std::uint32_t b = 0; b < disk.blockCount(); ++b) {
        disk.render(b, block.data());
        sink(block.data(), block.size());
    }
}
inline Bytes plainImage(const Disk& disk) {
    return collected([&disk](const ByteSink& sink) { writePlain(disk, sink); });
}

// --- GKH ---------------------------------------------------------------------------------------

namespace gkh {
inline constexpr std::size_t tagsOffset = 8;
inline constexpr std::size_t tagSize = 10;
inline constexpr std::uint8_t locationTag = 0x0B;
inline constexpr std::uint8_t authorTag = 0x14;
inline constexpr std::uint8_t subjectTag = 0x15;
// Tags whose meaning no reader knows; they fill the usual header to five tags and are skipped.
inline constexpr std::array<std::uint8_t, 3> otherTags{0x0C, 0x0D, 0x0E};
using Tag = std::array<std::uint8_t, tagSize>;
inline constexpr Tag formatTag{0x01, 0x04, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00};
inline constexpr Tag imageTypeTag{0x0A, 0x05, 0x50, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00};
}  // namespace gkh

// With author or subject text the header holds their tags and, behind the tags, the texts, so
// that the disk starts where the location tag says, not at 58. Without the location tag the
// header keeps five tags and the disk follows at 58, where readers then look for it.
struct GkhOptions {
    std::string author;
    std::string subject;
    bool locationTag = true;
};

inline Bytes gkhHeader(const Disk& disk, const GkhOptions& options) {
    std::vector<gkh::Tag> tags{gkh::formatTag, gkh::imageTypeTag};
    const bool texts = !options.author.empty() || !options.subject.empty();
    std::size_t tagCount = texts ? 7 : 5;
    if (texts && !options.locationTag) {
        --tagCount;
    }
    std::size_t textOffset = gkh::tagsOffset + gkh::tagSize * tagCount;
    const auto textTag = [&textOffset](std::uint8_t id, const std::string& text) {
        gkh::Tag tag{id};
        putLe32(&tag[2], static_cast<std::uint32_t>(text.size()));
        putLe32(&tag[6], static_cast<std::uint32_t>(textOffset));
        textOffset += text.size();
        return tag;
    };
    if (texts) {
        tags.push_back(textTag(gkh::authorTag, options.author));
        tags.push_back(textTag(gkh::subjectTag, options.subject));
    }
    const std::size_t dataOffset = textOffset;
    if (options.locationTag) {
        gkh::Tag location{gkh::locationTag, gkh::locationTag};
        putLe32(&location[2], static_cast<std::uint32_t>(disk.blockCount() * blockSize));
        putLe32(&location[6], static_cast<std::uint32_t>(dataOffset));
        tags.push_back(location);
    }
    for (std::size_t i = 0; tags.size() < tagCount; ++i) {
        tags.push_back(gkh::Tag{gkh::otherTags[i]});
    }
    Bytes header(dataOffset, 0);
    putText(&header[0], "TDDFI");
    putLe16(&header[6], static_cast<std::uint32_t>(tags.size()));
    for (std::size_t i = 0; i < tags.size(); ++i) {
        std::copy(tags[i].begin(), tags[i].end(), &header[gkh::tagsOffset + gkh::tagSize * i]);
    }
    std::size_t at = gkh::tagsOffset + gkh::tagSize * tags.size();
    for (const std::string* text : {&options.author, &options.subject}) {
        putText(header.data() + at, *text);
        at += text->size();
    }
    return header;
}

// The file offset of disk block 0.
inline std::size_t gkhDataOffset(const Disk& disk, const GkhOptions& options = {}) {
    return gkhHeader(disk, options).size();
}

inline void writeGkh(const Disk& disk, const ByteSink& sink, const GkhOptions& options = {}) {
    const Bytes header = gkhHeader(disk, options);
    sink(header.data(), header.size());
    writePlain(disk, sink);
}
inline Bytes gkhImage(const Disk& disk, const GkhOptions& options = {}) {
    return collected([&](const ByteSink& sink) { writeGkh(disk, sink, options); });
}

// --- Giebler .EDE / .EDA -------------------------------------------------------------------------

namespace giebler {
inline constexpr std::size_t headerSize = 512;
inline constexpr std::size_t labelOffset = 0x50;
inline constexpr std::size_t typeOffset = 0x1FF;
struct Kind {
    std::size_t mapOffset;
    std::uint8_t type;
    const char* description;
};
// DD: a 200-byte map at 0xA0 (.EDE); HD: a 400-byte map at 0x60 (.EDA).
inline Kind kindOf(const Disk& disk) {
    if (disk.blockCount() == doubleDensityBlocks) {
        return {0xA0, 0x03, "EPS-16 Disk"};
    }
    if (disk.blockCount() == highDensityBlocks) {
        return {0x60, 0xCB, "ASR-10 Disk"};
    }
    throw std::invalid_argument("a Giebler image holds a DD or an HD floppy");
}
inline bool isBlank(const Disk::Block& block) {
    for (std::size_t i = 0; i < blockSize; i += 2) {
        if (block[i] != formatPattern[0] || block[i + 1] != formatPattern[1]) {
            return false;
        }
    }
    return true;
}
}  // namespace giebler

// An empty description names the disk by its size ("EPS-16 Disk", "ASR-10 Disk").
struct GieblerOptions {
    std::string description;
    std::string label;
};

// The header: CR LF, the description padded with spaces, CR LF at 0x4E, the label from 0x50
// padded with spaces, CR LF 1A just before the skip map, the map (MSB first, a set bit for every
// block left out) and the type byte at 0x1FF.
inline Bytes gieblerHeader(const Disk& disk, const GieblerOptions& options,
                           const std::vector<bool>& leftOut) {
    const giebler::Kind kind = giebler::kindOf(disk);
    const std::string description =
        options.description.empty() ? kind.description : options.description;
    const std::size_t labelRoom = kind.mapOffset - 3 - giebler::labelOffset;
    if (description.size() > 0x4E - 2 || options.label.size() > labelRoom) {
        throw std::invalid_argument("the description or the label does not fit the header");
    }
    Bytes header(giebler::headerSize, 0);
    putText(&header[0], "\r\n");
    putText(&header[2], description + std::string(0x4E - 2 - description.size(), ' '));
    putText(&header[0x4E], "\r\n");
    putText(&header[giebler::labelOffset],
            options.label + std::string(labelRoom - options.label.size(), ' '));
    putText(&header[kind.mapOffset - 3], "\r\n\x1A");
    for (std::uint32_t b = 0; b < disk.blockCount(); ++b) {
        if (leftOut[b]) {
            header[kind.mapOffset + b / 8] |= static_cast<std::uint8_t>(0x80 >> (b % 8));
        }
    }
    header[giebler::typeOffset] = kind.type;
    return header;
}

// Every block that still holds the bare format pattern is left out.
inline std::vector<bool> gieblerLeftOut(const Disk& disk) {
    std::vector<bool> leftOut(disk.blockCount());
    for (std::uint32_t b = 0; b < disk.blockCount(); ++b) {
        leftOut[b] = giebler::isBlank(disk.block(b));
    }
    return leftOut;
}

inline void writeGiebler(const Disk& disk, const ByteSink& sink,
                         const GieblerOptions& options = {}) {
    const std::vector<bool> leftOut = gieblerLeftOut(disk);
    const Bytes header = gieblerHeader(disk, options, leftOut);
    sink(header.data(), header.size());
    Disk::Block block;
    for (std::uint32_t b = 0; b < disk.blockCount(); ++b) {
        if (!leftOut[b]) {
            disk.render(b, block.data());
            sink(block.data(), block.size());
        }
    }
}
inline Bytes gieblerImage(const Disk& disk, const GieblerOptions& options = {}) {
    return collected([&](const ByteSink& sink) { writeGiebler(disk, sink, options); });
}

// --- Mode-1 CD -----------------------------------------------------------------------------------

namespace cd {
inline constexpr std::size_t sectorSize = 2352;
inline constexpr std::size_t dataOffset = 16;  // behind the sync and the header
inline constexpr std::uint32_t blocksPerSector = 4;
// The first data sector sits 2 seconds (150 frames) into the disc.
inline constexpr std::uint32_t leadInFrames = 150;
inline std::uint8_t bcd(std::uint32_t value) {
    return static_cast<std::uint8_t>(value / 10 << 4 | value % 10);
}
}  // namespace cd

inline std::size_t cdOffsetOf(std::uint32_t block) {
    return std::size_t{block / cd::blocksPerSector} * cd::sectorSize + cd::dataOffset +
           std::size_t{block % cd::blocksPerSector} * blockSize;
}

// Sync 00 FF×10 00, the sector's address as minutes, seconds and frames in BCD, mode 1, the 2048
// data bytes, and the EDC/ECC bytes left zero. A last sector the disk does not fill is filled up
// with zeros.
inline void writeCd(const Disk& disk, const ByteSink& sink) {
    std::array<std::uint8_t, cd::sectorSize> sector{};
    const std::uint32_t sectors =
        (disk.blockCount() + cd::blocksPerSector - 1) / cd::blocksPerSector;
    for (std::uint32_t s = 0; s < sectors; ++s) {
        sector.fill(0);
        std::fill_n(&sector[1], 10, 0xFF);
        const std::uint32_t address = s + cd::leadInFrames;
        sector[12] = cd::bcd(address / (75 * 60));
        sector[13] = cd::bcd(address / 75 % 60);
        sector[14] = cd::bcd(address % 75);
        sector[15] = 0x01;
        for (std::uint32_t k = 0; k < cd::blocksPerSector; ++k) {
            const std::uint32_t b = s * cd::blocksPerSector + k;
            if (b < disk.blockCount()) {
                disk.render(b, &sector[cd::dataOffset + k * blockSize]);
            }
        }
        sink(sector.data(), sector.size());
    }
}
inline Bytes cdImage(const Disk& disk) {
    return collected([&disk](const ByteSink& sink) { writeCd(disk, sink); });
}

// --- EFE: one file of a disk --------------------------------------------------------------------

// The header's layout is the reader's (src/disk/EfeLayout.h), under the names the fixtures use.
namespace efe {
inline constexpr std::size_t headerSize = disk::efeHeaderBytes;
inline constexpr std::size_t markOffset = disk::efeMarkOffset;
inline constexpr std::size_t markField = disk::efeMarkField;
inline constexpr std::size_t nameOffset = disk::efeNameOffset;
inline constexpr std::size_t nameField = disk::efeNameField;
inline constexpr std::size_t typeTextOffset = disk::efeTypeTextOffset;
inline constexpr std::size_t typeTextLength = disk::efeTypeTextBytes;
inline constexpr std::size_t lineEndOffset = disk::efeLineEndOffset;
inline constexpr std::size_t endOfTextOffset = disk::efeEndOfText;
inline constexpr std::size_t typeOffset = disk::efeTypeOffset;
inline constexpr std::size_t sizeOffset = disk::efeSizeOffset;
inline constexpr std::size_t contiguousOffset = disk::efeContiguousOffset;
inline constexpr std::size_t startOffset = disk::efeStartBlockOffset;
inline constexpr std::size_t partOffset = disk::efePartOffset;
}  // namespace efe

// The type text the header shows: the exporting tool's own word, not read back ("Instr" in the
// files of one tool, "Instrument" in another's). `startBlock` is where the file lay on its disk.
struct EfeOptions {
    std::string typeText = "Instrument";
    std::uint16_t startBlock = 0;
};

// The 512-byte header (CR LF, "Eps File:" padded to 16, the name and four spaces, the type text,
// CR LF, 1A, the type byte, the size, contiguous count and start block as 16-bit big-endian
// numbers, the part number) and behind it the file's blocks, the last one filled up with zeros.
inline Bytes efeFile(const DiskFile& file, const EfeOptions& options = {}) {
    if (options.typeText.size() > efe::typeTextLength) {
        throw std::invalid_argument("an EFE type text has at most 13 characters");
    }
    const std::uint32_t blocks = file.blocks();
    Bytes bytes(efe::headerSize + std::size_t{blocks} * blockSize, 0);
    putText(&bytes[0], "\r\n");
    const std::string mark = disk::efeMark;
    putText(&bytes[efe::markOffset], mark + std::string(efe::markField - mark.size(), ' '));
    putText(&bytes[efe::nameOffset],
            paddedName(file.name) + std::string(efe::nameField - disk::efeNameBytes, ' '));
    putText(&bytes[efe::typeTextOffset],
            options.typeText + std::string(efe::typeTextLength - options.typeText.size(), ' '));
    putText(&bytes[efe::lineEndOffset], "\r\n");
    bytes[efe::endOfTextOffset] = disk::efeEndOfTextMark;
    bytes[efe::typeOffset] = file.type;
    putBe16(&bytes[efe::sizeOffset], blocks);
    putBe16(&bytes[efe::contiguousOffset], blocks);
    putBe16(&bytes[efe::startOffset], options.startBlock);
    bytes[efe::partOffset] = file.part;
    std::copy(file.bytes->begin(), file.bytes->end(), bytes.begin() + efe::headerSize);
    return bytes;
}

}  // namespace wavecopy::ensoniq
