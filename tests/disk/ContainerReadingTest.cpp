#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "../../tools/EnsoniqContainers.h"
#include "disk/ContainerReading.h"
#include "disk/MemoryFile.h"

namespace wavecopy::disk {
namespace {

using Container = BlockMap::Container;
using Bytes = std::vector<unsigned char>;

// Grows the vector when the values reach past its end, filling any gap with zeros, and never
// shortens it, so header fields can be put in any order.
void put(Bytes& bytes, std::size_t at, std::initializer_list<unsigned char> values) {
    if (bytes.size() < at + values.size()) {
        bytes.resize(at + values.size());
    }
    std::copy(values.begin(), values.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

void putText(Bytes& bytes, std::size_t at, const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        put(bytes, at + i, {static_cast<unsigned char>(text[i])});
    }
}

// "TDDFI", the tag count, the format and image-type tags and, when given, the location tag.
Bytes gkh(std::optional<std::uint32_t> location, std::size_t fileSize) {
    Bytes bytes(fileSize);
    putText(bytes, 0, "TDDFI");
    const unsigned char tags = location ? 3 : 2;
    put(bytes, 6, {tags, 0});
    put(bytes, 8, {0x01, 0x04, 0x01, 0, 0, 0, 0x01, 0, 0, 0});
    put(bytes, 18, {0x0A, 0x05, 0x50, 0, 0x02, 0, 0, 0, 0, 0});
    if (location) {
        const std::uint32_t at = *location;
        // The location goes in low byte first: 900000 (0x0DBBA0) is stored as A0 BB 0D 00.
        put(bytes, 28,
            {0x0B, 0x0B, 0, 0x80, 0x0C, 0, static_cast<unsigned char>(at),
             static_cast<unsigned char>(at >> 8), static_cast<unsigned char>(at >> 16),
             static_cast<unsigned char>(at >> 24)});
    }
    bytes.resize(fileSize);
    return bytes;
}

// A double-density Giebler header whose map leaves out `leftOut` blocks from block 0 on.
Bytes giebler(int leftOut, std::size_t storedBlocks, unsigned char kind = 0x03) {
    Bytes bytes(512 + storedBlocks * 512);
    put(bytes, 0, {'\r', '\n'});
    putText(bytes, 2, "EPS-16 Disk");
    put(bytes, 0x4E, {'\r', '\n'});
    put(bytes, 0x9D, {'\r', '\n', 0x1A});
    for (int block = 0; block < leftOut; ++block) {
        bytes[0xA0 + static_cast<std::size_t>(block / 8)] |=
            static_cast<unsigned char>(0x80 >> (block % 8));
    }
    put(bytes, 0x1FF, {kind});
    return bytes;
}

ContainerReading read(const Bytes& bytes) {
    MemoryFile file(bytes);
    return readContainer(file);
}

TEST(Containers, AGkhsDataStartWhereItsLocationTagSays) {
    const ContainerReading reading = read(gkh(86, 100000));
    EXPECT_EQ(reading.map.container(), Container::gkh);
    EXPECT_EQ(reading.damage, "");
    EXPECT_EQ(reading.map.offsetOf(3), 86u + 3 * 512);
}

TEST(Containers, AGkhWithoutALocationTagHasItsDataAt58) {
    const ContainerReading reading = read(gkh(std::nullopt, 100000));
    EXPECT_EQ(reading.map.offsetOf(0), 58u);
}

TEST(Containers, AGkhLocationPastTheEndOfTheFileIsDamage) {
    EXPECT_EQ(read(gkh(900000, 819258)).damage,
              "its disk data would start at byte 900000, past the end of the file (819258 "
              "bytes)");
}

TEST(Containers, AGkhWhoseTagsRunPastTheFileIsDamage) {
    Bytes bytes = gkh(std::nullopt, 40);
    // The count now asks for 255 tags; at ten bytes each from byte 8 on they would need 2558
    // bytes, and the file has 40.
    bytes[6] = 0xFF;
    EXPECT_EQ(read(bytes).damage, "its tag list runs past the end of the file");
}

TEST(Containers, AGieblerImageStoresOnlyTheBlocksItsMapKeeps) {
    // Block 0 is left out; blocks 1 on follow the header.
    const ContainerReading reading = read(giebler(1, 1599));
    EXPECT_EQ(reading.map.container(), Container::giebler);
    EXPECT_EQ(reading.damage, "");
    EXPECT_EQ(reading.map.offsetOf(0), std::nullopt);
    EXPECT_EQ(reading.map.offsetOf(1), 512u);
    // Blocks 1 and 2 are stored ahead of block 3, so it lies two blocks behind the header, at
    // 1536.
    EXPECT_EQ(reading.map.offsetOf(3), 512u + 2 * 512);
}

// A map listing more stored blocks than the file holds is an image cut short, read as far as it
// goes: the blocks it leaves out are blank wherever the file ends.
TEST(Containers, AGieblerMapClaimingMoreThanTheFileHoldsEndsAtItsFirstBlockNotThere) {
    Bytes bytes = giebler(1, 100);
    const ContainerReading reading = read(bytes);
    EXPECT_EQ(reading.damage, "");
    EXPECT_EQ(reading.map.firstMissingBlock(bytes.size()), 101u);
    EXPECT_EQ(reading.map.firstMissingBlock(bytes.size() - 1), 100u);
    EXPECT_EQ(reading.map.firstMissingBlock(512), 1u);
    EXPECT_EQ(reading.map.firstMissingBlock(0), 1u);
    EXPECT_EQ(read(giebler(1, 1599)).map.firstMissingBlock(512 + 1599 * 512),
              BlockMap::noneMissing);
}

// A kind byte that disagrees with the map (a DD header saying 0xCB, an HD one saying 0x03) is
// overruled by the map's lead-in, as a blank one is.
TEST(Containers, AGieblerMapsLeadInDecidesWhereTheKindByteDisagrees) {
    for (const unsigned char kind : {0x00, 0x03, 0xCB, 0xCC, 0x5A}) {
        const ContainerReading reading = read(giebler(1, 1599, kind));
        EXPECT_EQ(reading.map.container(), Container::giebler) << int{kind};
        EXPECT_EQ(reading.damage, "") << int{kind};
        EXPECT_EQ(reading.map.offsetOf(0), std::nullopt) << int{kind};
        EXPECT_EQ(reading.map.offsetOf(1), 512u) << int{kind};
    }
    Bytes highDensity = giebler(0, 3200 - 9, 0x03);
    put(highDensity, 0x9D, {0, 0, 0});
    put(highDensity, 0x5D, {'\r', '\n', 0x1A});
    put(highDensity, 0x60, {0xFF, 0x80});  // blocks 0 to 8 left out
    const ContainerReading reading = read(highDensity);
    EXPECT_EQ(reading.damage, "");
    EXPECT_EQ(reading.map.offsetOf(8), std::nullopt);
    EXPECT_EQ(reading.map.offsetOf(9), 512u);
    EXPECT_EQ(reading.map.offsetOf(3199), 512u + 3190 * 512);
}

TEST(Containers, AGieblerKindWithoutAnyMapIsDamage) {
    Bytes bytes = giebler(1, 1599, 0xCB);
    put(bytes, 0x9D, {' ', ' ', ' '});
    EXPECT_EQ(read(bytes).damage,
              "its Giebler header (kind byte 0xCB) has no map behind CR LF 1A, at 0xA0 or at 0x60");
    // With no kind byte of a Giebler image either, it is none: the blocks from the first byte.
    bytes[0x1FF] = 0;
    EXPECT_EQ(read(bytes).map.container(), Container::plain);
}

TEST(Containers, AnEfeFileIsNoGieblerImage) {
    Bytes bytes = giebler(1, 1599);
    bytes[0x31] = 0x1A;
    EXPECT_EQ(read(bytes).map.container(), Container::plain);
}

// An EFE file of type `type` whose header gives `headerBlocks` blocks, its size then cut or
// lengthened to `fileBytes`.
Bytes efe(std::uint8_t type, std::uint16_t headerBlocks, std::size_t fileBytes) {
    Bytes bytes = ensoniq::efeFile(ensoniq::DiskFile::of(type, "MOOGZART", Bytes(512, 1)));
    put(bytes, 0x34,
        {static_cast<unsigned char>(headerBlocks >> 8), static_cast<unsigned char>(headerBlocks)});
    bytes.resize(fileBytes, 1);
    return bytes;
}

struct EfeCase {
    const char* what;
    Bytes bytes;
    std::uint32_t blocks;
    std::string damage;
};

TEST(Containers, AnEfeFileHoldsOneFileFromByte512BoundByWhatItHolds) {
    const std::vector<EfeCase> cases = {
        {"whole", efe(3, 26, 512 + 26 * 512), 26, ""},
        {"a trailing byte more", efe(3, 26, 512 + 26 * 512 + 1), 26, ""},
        {"cut inside its fourth block", efe(3, 26, 512 + 3 * 512 + 100), 3,
         "the EFE file ends after 3 of its 26 blocks"},
        {"its header alone", efe(3, 26, 512), 0, "the EFE file ends after 0 of its 26 blocks"},
        {"shorter than its header", efe(3, 26, 60), 0,
         "the EFE file ends after 0 of its 26 blocks"},
        {"no size: all it holds", efe(3, 0, 512 + 7 * 512 + 10), 7, ""},
        {"no size and nothing behind it", efe(3, 0, 512), 0,
         "the EFE file holds no block behind its header"},
    };
    for (const EfeCase& c : cases) {
        const ContainerReading reading = read(c.bytes);
        EXPECT_EQ(reading.map.container(), Container::efe) << c.what;
        EXPECT_EQ(reading.damage, "") << c.what;
        EXPECT_EQ(reading.map.offsetOf(0), 512u) << c.what;
        EXPECT_EQ(reading.map.offsetOf(2), 512u + 2 * 512) << c.what;
        ASSERT_TRUE(reading.loneFile) << c.what;
        EXPECT_EQ(reading.loneFile->blocks, c.blocks) << c.what;
        EXPECT_EQ(reading.loneFile->damage, c.damage) << c.what;
        EXPECT_EQ(reading.loneFile->refusal, "") << c.what;
        EXPECT_EQ(reading.loneFile->name, "MOOGZART    ") << c.what;
        EXPECT_EQ(reading.loneFile->type, 3) << c.what;
    }
}

TEST(Containers, AnEfeFilesKindIsItsTypeByteAndOnlyAnInstrumentIsRead) {
    const std::vector<std::pair<std::uint8_t, std::string>> refused = {
        {6, "an EFE file of a song, not an instrument"},
        {2, "an EFE file of a subdirectory, not an instrument"},
        {32, "an EFE file of an operating system, not an instrument"},
        {14, "an EFE file of a VFX-SD or SD-1 file, not an instrument"},
        {0, "an EFE file of a free directory entry, not an instrument"},
        {200, "an EFE file of a file of type 200, not an instrument"}};
    for (const auto& [type, refusal] : refused) {
        const ContainerReading reading = read(efe(type, 2, 512 + 2 * 512));
        ASSERT_TRUE(reading.loneFile);
        EXPECT_EQ(reading.loneFile->refusal, refusal);
    }
}

TEST(Containers, AHeaderWithoutTheEfeMarkIsNoEfeFile) {
    Bytes bytes = efe(3, 2, 512 + 2 * 512);
    bytes[2] = 'e';
    EXPECT_FALSE(read(bytes).loneFile);
    bytes = efe(3, 2, 512 + 2 * 512);
    bytes[0x31] = ' ';
    EXPECT_FALSE(read(bytes).loneFile);
}

TEST(Containers, AModeOneCdHasFourBlocksInEachSector) {
    Bytes bytes(2352 * 3);
    put(bytes, 0, {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00});
    const ContainerReading reading = read(bytes);
    EXPECT_EQ(reading.map.container(), Container::cdMode1);
    EXPECT_EQ(reading.damage, "");
    EXPECT_EQ(reading.map.offsetOf(0), 16u);
    // Block 5 is the second block of sector 1 (5 / 4 = 1, remainder 1), so its offset is one whole
    // sector, 16 bytes and one block: 2880.
    EXPECT_EQ(reading.map.offsetOf(5), 2352u + 16 + 512);
}

// Cut inside a sector, a CD-ROM image holds the sectors before it and the blocks of that sector
// it holds whole.
TEST(Containers, ACdCutInsideASectorHoldsTheWholeBlocksBeforeTheCut) {
    Bytes bytes(2352 * 3 + 1000);
    put(bytes, 0, {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00});
    const ContainerReading reading = read(bytes);
    EXPECT_EQ(reading.damage, "");
    const std::vector<std::pair<std::uint64_t, std::uint32_t>> cuts = {{2352 * 3, 12},
                                                                       {2352 * 3 + 16, 12},
                                                                       {2352 * 3 + 16 + 511, 12},
                                                                       {2352 * 3 + 16 + 512, 13},
                                                                       {2352 * 3 + 1000, 13},
                                                                       {2352 * 3 + 16 + 2048, 16},
                                                                       {2352 * 4 - 1, 16},
                                                                       {0, 0}};
    for (const auto& [fileBytes, firstMissing] : cuts) {
        EXPECT_EQ(reading.map.firstMissingBlock(fileBytes), firstMissing) << fileBytes;
    }
}

// A plain image or a GKH holds the blocks whole behind where its data start.
TEST(Containers, ABlocksInARowImageEndsAtItsFirstBlockNotWhole) {
    const ContainerReading gkhReading = read(gkh(86, 100000));
    EXPECT_EQ(gkhReading.map.firstMissingBlock(86 + 390 * 512 + 511), 390u);
    EXPECT_EQ(gkhReading.map.firstMissingBlock(86 + 390 * 512), 390u);
    EXPECT_EQ(gkhReading.map.firstMissingBlock(50), 0u);
    const ContainerReading plain = read(Bytes(819200, 0x6D));
    EXPECT_EQ(plain.map.firstMissingBlock(200000), 390u);
    EXPECT_EQ(plain.map.firstMissingBlock(819200), 1600u);
}

TEST(Containers, AnythingElseIsBlocksFromTheFirstByte) {
    for (const Bytes& bytes : {Bytes{}, Bytes{'T', 'D', 'D', 'F'}, Bytes(819200, 0x6D)}) {
        const ContainerReading reading = read(bytes);
        EXPECT_EQ(reading.map.container(), Container::plain);
        EXPECT_EQ(reading.damage, "");
        // The offset follows from the block number alone: even the empty file gives 1024 for block
        // 2, so having an offset does not mean that the file holds the block.
        EXPECT_EQ(reading.map.offsetOf(2), 1024u);
    }
}

}  // namespace
}  // namespace wavecopy::disk
