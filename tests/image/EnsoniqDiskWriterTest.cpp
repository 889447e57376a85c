/*
 * Checks the disk writer byte by byte against layouts written out by hand. The tests build a Disk,
 * add files and directories, render it with plainImage or a container writer and compare slices of
 * the result with expected bytes; the instrument tests do the same with a built instrument file.
 * Numbers on the disk are big-endian, and block offsets come from block(), so an expectation can
 * be followed from block number to byte. The small builders at the top are shared by the tests, as
 * is FieldCase further down.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "../../tools/EnsoniqDiskWriter.h"

namespace wavecopy {
namespace {

namespace ens = ensoniq;
using ens::Bytes;
using ens::Disk;
using ens::DiskFile;
using ens::Placement;

// A range that runs past the end gives an empty result instead of reading outside the vector, so
// an image that is too short shows up as a failed comparison.
Bytes slice(const Bytes& bytes, std::size_t offset, std::size_t size) {
    if (offset + size > bytes.size()) {
        return {};
    }
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                 bytes.begin() + static_cast<std::ptrdiff_t>(offset + size));
}
Bytes text(const std::string& characters) {
    return Bytes(characters.begin(), characters.end());
}
Bytes join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}
// 256 pairs make the 512 bytes that a block without any data holds.
Bytes formattedBlock() {
    Bytes block;
    for (int i = 0; i < 256; ++i) {
        block.insert(block.end(), {0x6D, 0xB6});
    }
    return block;
}
// The contents repeat every 251 bytes, which does not divide 512, so neighbouring blocks differ:
// the first starts with 0, the second with 10, the third with 20. A block stored in the wrong
// place is therefore noticed.
DiskFile fileOf(std::uint8_t type, const std::string& name, std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>(i % 251);
    }
    return DiskFile::of(type, name, bytes);
}
// The number is widened before the multiplication, so the offset is not cut to 32 bits where
// std::size_t is wider.
constexpr std::size_t block(std::uint32_t number) {
    return std::size_t{number} * 512;
}
// The three bytes of the FAT entry for disk block `b` of a plain image.
Bytes fatEntryBytes(const Bytes& image, std::uint32_t b) {
    // A FAT block holds 170 entries of 3 bytes, 510 bytes in all, which leaves the last two for
    // its FB mark. The FAT starts at block 5, so the entry for block 16 is at 2560 + 48 = 2608.
    return slice(image, block(5 + b / 170) + (b % 170) * 3, 3);
}

struct DiskCase {
    std::uint32_t blocks;
    Bytes geometry;  // ID block bytes 4-9: sectors per track, heads, tracks
    std::uint32_t fatBlocks;
};

TEST(EnsoniqDisk, LaysOutTheSystemBlocksOfAFreshDisk) {
    // The geometry multiplies out to the block count, as in 20 * 2 * 500 = 20000. The FAT length
    // is the count divided by 170 and rounded up: 1600 / 170 gives 10 blocks, 3200 / 170 gives 19
    // and 20000 / 170 gives 118.
    const std::vector<DiskCase> cases = {
        {1600, {0x00, 0x0A, 0x00, 0x02, 0x00, 0x50}, 10},    // DD floppy
        {3200, {0x00, 0x14, 0x00, 0x02, 0x00, 0x50}, 19},    // HD floppy
        {20000, {0x00, 0x14, 0x00, 0x02, 0x01, 0xF4}, 118},  // a hard disk: 500 tracks
    };
    for (const DiskCase& c : cases) {
        SCOPED_TRACE(c.blocks);
        Disk disk(c.blocks);
        const Bytes image = ens::plainImage(disk);
        // Blocks 0 to 4 and the FAT come before the first data block, which is 15, 24 or 123 in
        // the three cases.
        const std::uint32_t dataStart = 5 + c.fatBlocks;
        ASSERT_EQ(image.size(), block(c.blocks));
        EXPECT_EQ(slice(image, 0, 512), formattedBlock());

        EXPECT_EQ(slice(image, block(1), 3), (Bytes{0x00, 0x80, 0x01}));
        EXPECT_EQ(slice(image, block(1) + 4, 6), c.geometry);
        EXPECT_EQ(slice(image, block(1) + 10, 4), (Bytes{0x00, 0x00, 0x02, 0x00}));
        EXPECT_EQ(
            slice(image, block(1) + 14, 4),
            (Bytes{0x00, static_cast<std::uint8_t>(c.blocks >> 16),
                   static_cast<std::uint8_t>(c.blocks >> 8), static_cast<std::uint8_t>(c.blocks)}));
        EXPECT_EQ(slice(image, block(1) + 38, 2), text("ID"));

        // A fresh disk counts its data blocks as free and nothing else: 1600 - 15 = 1585 for the
        // DD floppy.
        const std::uint32_t free = c.blocks - dataStart;
        EXPECT_EQ(slice(image, block(2), 4),
                  (Bytes{0x00, static_cast<std::uint8_t>(free >> 16),
                         static_cast<std::uint8_t>(free >> 8), static_cast<std::uint8_t>(free)}));
        EXPECT_EQ(slice(image, block(2) + 28, 2), text("OS"));

        EXPECT_EQ(slice(image, block(3), 512), Bytes(512, 0));
        // The root directory spans blocks 3 and 4. Its 39 entries of 26 bytes end at byte 1014,
        // which is byte 502 of the second block; eight zeros and the mark DR fill the remaining
        // ten.
        EXPECT_EQ(slice(image, block(4) + 502, 10), join({Bytes(8, 0), text("DR")}));
        EXPECT_EQ(slice(image, block(5) + 510, 2), text("FB"));
        EXPECT_EQ(slice(image, block(dataStart - 1) + 510, 2), text("FB"));
        EXPECT_EQ(slice(image, block(dataStart), 512), formattedBlock());
        EXPECT_EQ(slice(image, block(c.blocks - 1), 512), formattedBlock());

        // The value 1 ends a chain and also stands for the system blocks, from block 0 to the last
        // FAT block; 0 is a free block.
        EXPECT_EQ(fatEntryBytes(image, 0), (Bytes{0, 0, 1}));
        EXPECT_EQ(fatEntryBytes(image, dataStart - 1), (Bytes{0, 0, 1}));
        EXPECT_EQ(fatEntryBytes(image, dataStart), (Bytes{0, 0, 0}));
        EXPECT_EQ(slice(image, block(1) + 30, 1), Bytes{0});  // no label
    }
    Disk labelled(1600);
    labelled.setLabel("MYDISK");
    // FF in byte 30 announces a label. The label is padded to seven characters, so MYDISK takes
    // one blank and the ID mark stays at byte 38; the eight characters of TOO LONG do not fit.
    EXPECT_EQ(slice(ens::plainImage(labelled), block(1) + 30, 10),
              join({{0xFF}, text("MYDISK ID")}));
    EXPECT_THROW(labelled.setLabel("TOO LONG"), std::invalid_argument);
}

TEST(EnsoniqDisk, RefusesImpossibleDisksAndEntries) {
    // With six blocks the one FAT block is number 5, the last of the disk; the seventh block is
    // the first that can hold data. The upper bound refused here, 0x1000000, is one more than
    // three bytes can express.
    EXPECT_THROW(Disk(6), std::invalid_argument);  // FAT up to block 5: no data block
    EXPECT_NO_THROW(Disk(7));
    EXPECT_THROW(Disk(0x1000000), std::invalid_argument);

    Disk disk(100);
    disk.addFile("/", fileOf(6, "SONG", 10), {}, 5);
    disk.addDirectory("/DRUMS/");
    // In order: an entry already taken, entry 0 of a subdirectory, which holds the link to its
    // parent, a directory that does not exist, a name over 12 characters, an empty file, one
    // larger than the free space, a run on a system block, and a fragmented file of a single run.
    const std::vector<std::function<void()>> refused = {
        [&] { disk.addFile("/", fileOf(6, "LATE", 10), {}, 5); },
        [&] { disk.addFile("/DRUMS/", fileOf(6, "LINK", 10), {}, 0); },
        [&] { disk.addFile("/NONE/", fileOf(6, "LOST", 10)); },
        [&] { disk.addFile("/", fileOf(6, "THIRTEEN CHAR", 10)); },
        [&] { disk.addFile("/", fileOf(6, "EMPTY", 0)); },
        [&] { disk.addFile("/", fileOf(3, "TOO BIG", block(100))); },
        [&] {
            disk.addFile("/", fileOf(3, "ON FAT", 512), Placement::at({{3, 1}}));
        },
        [&] { disk.addFile("/", fileOf(3, "ONE RUN", 512), Placement::fragmented(1)); },
    };
    for (std::size_t i = 0; i < refused.size(); ++i) {
        EXPECT_THROW(refused[i](), std::invalid_argument) << "case " << i;
    }
    // Entries run from 0 to 38 and the blocks of this disk from 0 to 99, so 39 and 100 are the
    // first numbers outside. Positions outside a range raise out_of_range, while the requests
    // refused above raise invalid_argument.
    EXPECT_THROW(disk.addFile("/", fileOf(6, "PAST", 10), {}, 39), std::out_of_range);
    EXPECT_THROW(disk.entryOffset("/", -2), std::out_of_range);
    EXPECT_THROW(disk.setFatEntry(100, 0), std::out_of_range);
}

struct EntryCase {
    const char* what;
    std::size_t offset;
    Bytes entry;
};

TEST(EnsoniqDisk, WritesEntriesAndSubdirectoriesWhereTheyWereAskedFor) {
    Disk disk(1600);
    const ens::FileRef song = disk.addFile("/", fileOf(6, "SONG", 700), {}, 5);  // blocks 15-16
    disk.addFile("/", fileOf(3, "PIANO", 3 * 512));                              // 17-19, entry 0
    // One call creates both levels, two blocks for each directory, and the reference returned is
    // that of the innermost one, KITS at block 22.
    const ens::FileRef kits = disk.addDirectory("/DRUMS/KITS/");                 // 20-21 and 22-23
    const ens::FileRef kick = disk.addFile("/DRUMS/KITS/", fileOf(3, "KICK", 600), {}, 7);
    const Bytes image = ens::plainImage(disk);

    const Bytes blank = text("            ");
    // An entry is 26 bytes: a zero, the type, 12 characters of name, two 16-bit numbers, the first
    // block in 32 bits, the part number and three zeros. For a file the two numbers are its blocks
    // and the length of its first run; for a directory they are its file count and its two blocks.
    // A link entry of type 8 carries the parent's name, the index of this directory's entry in the
    // parent and the parent's first block.
    const std::vector<EntryCase> cases = {
        {"PIANO: first free", block(3),
         join({{0, 3}, text("PIANO       "), {0, 3, 0, 3, 0, 0, 0, 17, 0, 0, 0, 0}})},
        {"DRUMS: one file", block(3) + 26,
         join({{0, 2}, text("DRUMS       "), {0, 1, 0, 2, 0, 0, 0, 20, 0, 0, 0, 0}})},
        {"a free entry left", block(3) + 2 * 26, Bytes(3 * 26, 0)},
        {"SONG at entry 5", block(3) + 5 * 26,
         join({{0, 6}, text("SONG        "), {0, 2, 0, 2, 0, 0, 0, 15, 0, 0, 0, 0}})},
        {"DRUMS links to the root, from its entry 1", block(20),
         join({{0, 8}, blank, {0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 0}})},
        {"KITS in DRUMS", block(20) + 26,
         join({{0, 2}, text("KITS        "), {0, 1, 0, 2, 0, 0, 0, 22, 0, 0, 0, 0}})},
        {"KITS links to DRUMS", block(22),
         join({{0, 8}, text("DRUMS       "), {0, 0, 0, 1, 0, 0, 0, 20, 0, 0, 0, 0}})},
        {"KICK at entry 7 of KITS", block(22) + 7 * 26,
         join({{0, 3}, text("KICK        "), {0, 2, 0, 2, 0, 0, 0, 24, 0, 0, 0, 0}})},
        {"the subdirectories' own trailers", block(21) + 510, text("DR")},
    };
    for (const EntryCase& c : cases) {
        EXPECT_EQ(slice(image, c.offset, c.entry.size()), c.entry) << c.what;
    }
    EXPECT_EQ(slice(image, block(23) + 510, 2), text("DR"));
    // The offset can be had from a file reference or from a path and an index, and both ways must
    // agree: entry 7 lies 7 * 26 = 182 bytes into its directory.
    EXPECT_EQ(Disk::entryOffset(song), block(3) + 130);
    EXPECT_EQ(Disk::entryOffset(kick), block(22) + 182);
    EXPECT_EQ(disk.entryOffset("/DRUMS/KITS/", 7), block(22) + 182);
    EXPECT_EQ(kits.firstBlock(), 22u);
    EXPECT_EQ(fatEntryBytes(image, 22), (Bytes{0, 0, 23}));  // a directory's two blocks chain
    EXPECT_EQ(fatEntryBytes(image, 23), (Bytes{0, 0, 1}));
    EXPECT_EQ(slice(image, block(2), 4), (Bytes{0, 0, 0x06, 0x26}));  // 1585 - 11 = 1574 free
}

struct FatCase {
    std::uint32_t value;
    Bytes entry;
    std::uint32_t freeBlocks;
};

TEST(EnsoniqDisk, ChainsAFragmentedFileAcrossItsRunsAndTakesAnyFatValue) {
    Disk disk(1600);
    // 2,460 bytes need five blocks and use 412 bytes of the last one, so the zero filling can be
    // checked as well.
    const DiskFile spread = fileOf(3, "SPREAD", 5 * 512 - 100);
    // Two runs with three blocks between them: five blocks become 15-16 and 20-22. The next file
    // needs two blocks and takes 17-18 from the gap, which leaves 19 free.
    const ens::FileRef split = disk.addFile("/", spread, Placement::fragmented(2, 3));
    const ens::FileRef gap = disk.addFile("/", fileOf(6, "IN THE GAP", 1000));
    // Runs are chained in the order given, even when the second lies lower on the disk: block 100
    // is followed by 50 to 53, and the directory entry names 100.
    const ens::FileRef backwards =
        disk.addFile("/", fileOf(3, "BACKWARDS", 5 * 512), Placement::at({{100, 1}, {50, 4}}));
    // Block 170 is the first whose entry falls in the second FAT block.
    const ens::FileRef far =
        disk.addFile("/", fileOf(6, "FAT BLOCK 6", 10), Placement::at({{170, 1}}));
    const Bytes image = ens::plainImage(disk);

    EXPECT_EQ(split.runs, (std::vector<ens::Run>{{15, 2}, {20, 3}}));
    EXPECT_EQ(gap.runs, (std::vector<ens::Run>{{17, 2}}));
    EXPECT_EQ(split.blocks(), (std::vector<std::uint32_t>{15, 16, 20, 21, 22}));
    // The entry holds the total of five blocks next to the two of the first run; a reader has to
    // follow the FAT from there to find the others.
    EXPECT_EQ(slice(image, Disk::entryOffset(split) + 14, 8), (Bytes{0, 5, 0, 2, 0, 0, 0, 15}));
    const std::vector<std::pair<std::uint32_t, Bytes>> chain = {
        {15, {0, 0, 16}}, {16, {0, 0, 20}}, {20, {0, 0, 21}}, {21, {0, 0, 22}},  {22, {0, 0, 1}},
        {17, {0, 0, 18}}, {18, {0, 0, 1}},  {19, {0, 0, 0}},  {100, {0, 0, 50}}, {53, {0, 0, 1}},
    };
    for (const auto& [b, entry] : chain) {
        EXPECT_EQ(fatEntryBytes(image, b), entry) << "block " << b;
    }
    EXPECT_EQ(slice(image, block(6), 3), (Bytes{0, 0, 1}));  // block 170: FAT block 6, entry 0
    EXPECT_EQ(far.firstBlock(), 170u);
    // The second run holds the file from its third block on; the last block is filled with zeros.
    EXPECT_EQ(slice(image, block(20), 512), slice(*spread.bytes, 1024, 512));
    EXPECT_EQ(slice(image, block(22) + 412, 100), Bytes(100, 0));
    EXPECT_EQ(slice(image, Disk::entryOffset(backwards) + 16, 6), (Bytes{0, 1, 0, 0, 0, 100}));

    const std::uint32_t freeBefore = disk.freeBlocks();
    // Each case overwrites the same FAT entry, so the cases do not add up. The free count follows
    // the FAT: writing 0 to block 16 frees one block, while the other values still count as used,
    // even where the chain no longer makes sense.
    const std::vector<FatCase> damage = {
        {ens::fatFree, {0, 0, 0}, freeBefore + 1},
        {ens::fatBadBlock, {0, 0, 2}, freeBefore},
        {0xFFFFFF, {0xFF, 0xFF, 0xFF}, freeBefore},  // past the end of the disk
        {15, {0, 0, 15}, freeBefore},                // back to the file's start: a loop
    };
    for (const FatCase& c : damage) {
        disk.setFatEntry(16, c.value);
        const Bytes damaged = ens::plainImage(disk);
        EXPECT_EQ(fatEntryBytes(damaged, 16), c.entry) << c.value;
        EXPECT_EQ(disk.freeBlocks(), c.freeBlocks) << c.value;
        // The count on the disk is rendered anew from the changed FAT. Comparing its two low bytes
        // is enough for a disk of 1600 blocks.
        EXPECT_EQ(slice(damaged, block(2) + 2, 2),
                  (Bytes{static_cast<std::uint8_t>(c.freeBlocks >> 8),
                         static_cast<std::uint8_t>(c.freeBlocks)}));
    }
    EXPECT_THROW(disk.setFatEntry(16, 0x1000000), std::invalid_argument);

    // Bytes put over what the disk renders, across a block boundary too.
    disk.putBytes(Disk::entryOffset(gap) + 1, {0});
    // Bytes 510 to 513 of the file reach over into block 16, which lies right behind block 15 on
    // the disk. The patch is laid over the rendered image, so the bytes on both sides of it keep
    // the file's contents.
    disk.putBytes(block(15) + 510, {1, 2, 3, 4});
    const Bytes patched = ens::plainImage(disk);
    EXPECT_EQ(slice(patched, Disk::entryOffset(gap), 3), (Bytes{0, 0, 'I'}));
    EXPECT_EQ(slice(patched, block(15) + 508, 8),
              join({slice(*spread.bytes, 508, 2), {1, 2, 3, 4}, slice(*spread.bytes, 514, 2)}));
    // The last byte of the disk would still take the first value; the second falls outside and the
    // call is refused.
    EXPECT_THROW(disk.putBytes(block(1600) - 1, {1, 2}), std::out_of_range);
}

struct PackedCase {
    std::uint32_t value;
    ens::Packed size;  // empty when no size encodes it
    ens::Packed offset;
};

TEST(EnsoniqPacking, EncodesSizesAndOffsetsAsTheInstrumentTablesHoldThem) {
    // Both forms drop the low four bits and leave byte 1 zero, but order the rest differently. For
    // 0x123450 a size has bits 4-11 (45), then bits 16-23 (12), then bits 12-15 in the upper half
    // of the last byte (30). An offset has bits 12-19 (23), then bits 4-11 (45), then bits 20-23
    // in that upper half (10).
    const std::vector<PackedCase> cases = {
        {13312, {0x40, 0, 0x00, 0x30}, {0x03, 0, 0x40, 0x00}},     // 26 blocks: 40 00 00 30
        {8240, {0x03, 0, 0x00, 0x20}, {0x02, 0, 0x03, 0x00}},      // a wave of 7,952 bytes
        {288, {0x12, 0, 0x00, 0x00}, {0x00, 0, 0x12, 0x00}},       // a copy's header alone
        {656, {0x29, 0, 0x00, 0x00}, {0x00, 0, 0x29, 0x00}},       // layer 1 behind the header
        {0x123450, {0x45, 0, 0x12, 0x30}, {0x23, 0, 0x45, 0x10}},  // past 1 MiB: b3 = bits 20-23
    };
    for (const PackedCase& c : cases) {
        EXPECT_EQ(ens::packedSize(c.value), c.size) << c.value;
        EXPECT_EQ(ens::packedOffset(c.value), c.offset) << c.value;
    }
    // 13313 is not a multiple of 16 and 0x1000000 needs a 25th bit; neither form has room for
    // that.
    for (std::uint32_t impossible : {13313u, 0x1000000u}) {
        EXPECT_THROW(ens::packedSize(impossible), std::invalid_argument) << impossible;
        EXPECT_THROW(ens::packedOffset(impossible), std::invalid_argument) << impossible;
    }
    // The filling EE shows which bytes are left alone: the four values go to the even positions
    // and the odd ones must stay as they were.
    Bytes point(8, 0xEE);
    ens::putSamplePoint(point.data(), {7655, 0x40});  // 0x001DE7 and a quarter
    EXPECT_EQ(point, (Bytes{0x00, 0xEE, 0x1D, 0xEE, 0xE7, 0xEE, 0x40, 0xEE}));
}

struct FieldCase {
    const char* what;
    std::size_t offset;
    Bytes bytes;
};

// The plan keeps slot 2 empty, stores the waves in another order than their slots and makes slot 4
// a copy of slot 1. Slot numbers, storage positions and shared samples can thus be told apart in
// the built bytes. Tests change their own copy of it to get invalid plans.
ens::InstrumentPlan testKit() {
    ens::InstrumentPlan plan;
    plan.name = "TEST KIT";
    plan.lowKey = 36;
    plan.highKey = 96;
    ens::WavePlan low;
    low.name = "LOW";
    low.samples = {-2, 1, 2, 3, 4, 5, 6, 0x1234};
    low.guardWords = {0x7FFF, 0x7FFF};
    low.nameFiller = 0x10;
    low.rootKey = 48;
    low.loopMode = 2;
    low.rateCode = 20;
    low.highKey = 59;
    low.loopStart = ens::SamplePoint{4, 0x80};
    ens::WavePlan high;
    high.name = "HIGH";
    high.samples.assign(16, 0x0100);
    high.lowKey = 60;
    plan.waves = {{1, low}, {3, high}, {4, ens::WavePlan::copyOf("LOW COPY", 1)}};
    plan.storageOrder = {3, 1, 4};
    return plan;
}

TEST(EnsoniqInstrument, BuildsTheHeaderLayerAndWavesampleFields) {
    // HIGH at 880 (288 + 32 bytes), LOW at 1200 (288 + 20 bytes filled up to 32), the copy at
    // 1520 (288 bytes): 1,808 bytes in 4 blocks.
    const ens::BuiltInstrument built = ens::buildInstrument(testKit());
    const Bytes& b = built.bytes;
    ASSERT_EQ(b.size(), 1808u);
    // The map goes from slot to byte offset. Waves begin at 880, behind the layer at 656, and
    // follow the storage order 3, 1, 4: 880 + 320 = 1200 and 1200 + 320 = 1520.
    EXPECT_EQ(built.waveOffsets, (std::map<int, std::size_t>{{1, 1200}, {3, 880}, {4, 1520}}));
    // Characters stand on even bytes with a filler between them, which is 0 here and the plan's
    // nameFiller for LOW. Names are padded with blanks to 12 characters, 24 bytes in all.
    const Bytes name = {'T', 0, 'E', 0, 'S', 0, 'T', 0, ' ', 0, 'K', 0,
                        'I', 0, 'T', 0, ' ', 0, ' ', 0, ' ', 0, ' ', 0};
    const Bytes lowName = {'L', 0x10, 'O', 0x10, 'W', 0x10, ' ', 0x10, ' ', 0x10, ' ', 0x10,
                           ' ', 0x10, ' ', 0x10, ' ', 0x10, ' ', 0x10, ' ', 0x10, ' ', 0x10};
    // Offsets are written as the start of a structure plus the field's place in it. The layer's
    // key map has two bytes for a key, so key 59 is at 656 + 6 + 2 * 59. The slot table has four
    // bytes for a slot, with slot 1 at 136 and zeros for an empty one. Sample points count bytes:
    // the eight samples of LOW end at 16, and its two guard words lie behind that.
    const std::vector<FieldCase> fields = {
        {"instrument size 1,808", 0, {0x71, 0, 0x00, 0x00}},
        {"instrument name", 10, name},
        {"size in blocks", 40, {0x00, 0x04}},
        {"model word", 60, {0xFF, 0xFF}},
        {"lowest and highest key", 62, {36, 0, 96}},
        {"layer 1 at 656", 100, {0x00, 0, 0x29, 0x00}},
        {"slot 1 at 1200, slot 2 empty, slot 3 at 880, slot 4 at 1520, slot 5 empty",
         136,
         {0x00, 0, 0x4B, 0x00, 0, 0, 0, 0, 0x00, 0, 0x37, 0x00, 0x00, 0, 0x5F, 0x00, 0, 0, 0, 0}},
        {"layer number", 656 + 6, {1}},
        {"layer name", 656 + 10, {'L', 0, 'A', 0, 'Y', 0, 'E', 0, 'R', 0, ' ', 0, '1'}},
        {"key 21 plays LOW", 656 + 6 + 42, {1}},
        {"key 59 plays LOW, key 60 HIGH", 656 + 6 + 118, {1, 0, 3}},
        {"key 108 plays HIGH", 656 + 6 + 216, {3}},
        {"LOW: size 288 + 32", 1200, {0x14, 0, 0x00, 0x00}},
        {"LOW: name with its filler bytes", 1200 + 10, lowName},
        {"LOW: no copy", 1200 + 34, {0, 0, 0}},
        {"LOW: root key", 1200 + 170, {48}},
        {"LOW: loop mode", 1200 + 238, {2}},
        {"LOW: start 0, end 16 bytes (the guard words are outside)",
         1200 + 240,
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0}},
        {"LOW: loop from 4.5 to 16",
         1200 + 256,
         {0, 0, 0, 0, 4, 0, 0x80, 0, 0, 0, 0, 0, 16, 0, 0, 0}},
        {"LOW: rate code and keys", 1200 + 272, {20, 0, 21, 0, 59}},
        {"LOW: samples, guard words and the zeros that fill up to 16 bytes",
         1200 + 288,
         {0xFF, 0xFE, 0,    1,    0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0x12, 0x34,
          0x7F, 0xFF, 0x7F, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,    0}},
        {"HIGH: size 288 + 32", 880, {0x14, 0, 0x00, 0x00}},
        {"HIGH: first sample", 880 + 288, {0x01, 0x00}},
        {"copy: size 288", 1520, {0x12, 0, 0x00, 0x00}},
        {"copy: of wave 1 of layer 1", 1520 + 34, {1, 0, 1}},
        {"copy: the points of LOW", 1520 + 248, {0, 0, 0, 0, 16}},
    };
    for (const FieldCase& c : fields) {
        EXPECT_EQ(slice(b, c.offset, c.bytes.size()), c.bytes) << c.what;
    }

    const DiskFile file = ens::instrumentFile(testKit());
    EXPECT_EQ(file.type, ens::fileType::instrument);
    EXPECT_EQ(file.blocks(), 4u);
    EXPECT_EQ(*file.bytes, b);
}

TEST(EnsoniqInstrument, RefusesWhatNoInstrumentHolds) {
    // Three plans that contradict themselves: a storage order without slot 4, a copy that also
    // brings samples, and a name of 15 characters.
    const std::vector<std::function<ens::InstrumentPlan()>> invalid = {
        [] {
            ens::InstrumentPlan plan = testKit();
            plan.storageOrder = {3, 1};
            return plan;
        },
        [] {
            ens::InstrumentPlan plan = testKit();
            plan.waves[4].samples = {1};
            return plan;
        },
        [] {
            ens::InstrumentPlan plan = testKit();
            plan.waves[1].name = "A NAME TOO LONG";
            return plan;
        },
    };
    for (std::size_t i = 0; i < invalid.size(); ++i) {
        EXPECT_THROW(ens::buildInstrument(invalid[i]()), std::invalid_argument) << "case " << i;
    }
    // The added slot is missing from the storage order too, which alone would raise
    // invalid_argument. Expecting out_of_range therefore fixes that the slot number is checked
    // first.
    for (int slot : {0, 128}) {
        ens::InstrumentPlan plan = testKit();
        plan.waves[slot] = plan.waves[3];
        EXPECT_THROW(ens::buildInstrument(plan), std::out_of_range) << slot;
    }
}

TEST(EnsoniqMultiDisk, SplitsAnInstrumentOverTheRootsOfSeveralDisks) {
    ens::InstrumentPlan plan;
    plan.name = "LONG";
    ens::WavePlan wave;
    wave.name = "LONG";
    wave.samples.assign(2000, 0x0ABC);
    plan.waves[1] = wave;
    const DiskFile whole = ens::instrumentFile(plan);  // 880 + 288 + 4000 = 5,168 bytes
    ASSERT_EQ(whole.blocks(), 11u);
    // Eleven blocks do not divide by three, so the remainder of two goes to the first parts, one
    // block each.
    const std::vector<std::uint32_t> sizes = ens::evenParts(whole.blocks(), 3);
    ASSERT_EQ(sizes, (std::vector<std::uint32_t>{4, 4, 3}));
    const std::vector<DiskFile> parts = ens::splitIntoParts(whole, sizes);

    Bytes joined;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        Disk disk(1600);
        // The first part goes to entry 2 and the others to entry 0, since the parts need not share
        // a directory position. On each fresh disk the data starts at block 15.
        const ens::FileRef part = disk.addFile("/", parts[k], {}, k == 0 ? 2 : 0);
        const Bytes image = ens::plainImage(disk);
        // A part's entry gives the blocks of that part, not of the whole instrument; byte 22
        // numbers the parts from 1.
        EXPECT_EQ(slice(image, Disk::entryOffset(part), 26),
                  join({{0, 3},
                        text("LONG        "),
                        {0, static_cast<std::uint8_t>(sizes[k]), 0,
                         static_cast<std::uint8_t>(sizes[k]), 0, 0, 0, 15},
                        {static_cast<std::uint8_t>(k + 1), 0, 0, 0}}))
            << "part " << k + 1;
        const Bytes blocks = slice(image, block(15), block(sizes[k]));
        joined.insert(joined.end(), blocks.begin(), blocks.end());
    }
    EXPECT_EQ(slice(joined, 40, 2), (Bytes{0x00, 0x0B}));  // the whole instrument's 11 blocks
    // Whole blocks were joined, so the result is longer than the file's 5,168 bytes and just that
    // much is compared.
    EXPECT_EQ(slice(joined, 0, whole.bytes->size()), *whole.bytes);
    // The sizes must add up to the file's 11 blocks, and 5 + 5 does not; two blocks cannot fill
    // three parts either.
    EXPECT_THROW(ens::splitIntoParts(whole, {5, 5}), std::invalid_argument);
    EXPECT_THROW(ens::evenParts(2, 3), std::invalid_argument);
}

struct ContainerCase {
    const char* what;
    std::function<Bytes(const Disk&)> write;
    // Gives no value for a block the container does not store, and the comparison then skips it.
    std::function<std::optional<std::size_t>(std::uint32_t)> offsetOf;  // of a disk block
    std::size_t size;
    std::vector<FieldCase> fields;
};

// The numbers in the GKH header are little-endian, unlike those on the disk itself.
Bytes le32(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

// A DD floppy with one 2-block file at 15-16: blocks 1 to 16 hold data, the rest the pattern.
TEST(EnsoniqContainers, PutTheBlocksWhereEachContainerKeepsThem) {
    // The base is captured by value because the returned function is called long after from() has
    // ended.
    const auto from = [](std::size_t base) {
        return [base](std::uint32_t b) -> std::optional<std::size_t> { return base + block(b); };
    };
    const auto giebler = [](std::uint32_t lastStored) {
        return [lastStored](std::uint32_t b) -> std::optional<std::size_t> {
            if (b == 0 || b > lastStored) {
                return std::nullopt;
            }
            return block(b);  // 512 + 512 × (b - 1): block 0 is left out
        };
    };
    const Bytes gkhStart = join({text("TDDFI"), {0}});
    const Bytes formatTag = {0x01, 0x04, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00};
    const Bytes typeTag = {0x0A, 0x05, 0x50, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00};
    const Bytes ddLength = le32(819200);
    // A GKH header is 6 bytes of signature, a 2-byte tag count and tags of 10 bytes: 8 + 5 * 10 =
    // 58. Author and subject add two tags and their texts: 8 + 70 + 2 + 5 = 85. In the EDE map a
    // set bit marks a block left out, highest bit first: 80 leaves out block 0, and 7F in the
    // third byte keeps block 16 and leaves out 17 to 23.
    const std::vector<ContainerCase> cases = {
        {"plain", [](const Disk& d) { return ens::plainImage(d); }, from(0), 819200, {}},
        {"GKH",
         [](const Disk& d) { return ens::gkhImage(d); },
         from(58),
         58 + 819200,
         {{"five tags", 0, join({gkhStart, {5, 0}, formatTag, typeTag})},
          {"location: disk bytes and 58", 28, join({{0x0B, 0x0B}, ddLength, le32(58)})},
          {"two more tags", 38, {0x0C, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0D}}}},
        {"GKH with author and subject",
         [](const Disk& d) { return ens::gkhImage(d, {.author = "ME", .subject = "DRUMS"}); },
         from(85),
         85 + 819200,
         {{"seven tags", 6, {7, 0}},
          {"author: 2 bytes at 78", 28, join({{0x14, 0}, le32(2), le32(78)})},
          {"subject: 5 bytes at 80", 38, join({{0x15, 0}, le32(5), le32(80)})},
          {"location past the texts", 48, join({{0x0B, 0x0B}, ddLength, le32(85)})},
          {"the texts", 78, text("MEDRUMS")}}},
        {"GKH without a location tag",
         [](const Disk& d) {
             return ens::gkhImage(d, {"", "", false});
         },
         from(58),
         58 + 819200,
         {{"five tags, none of them 0B", 6,
           join({{5, 0}, formatTag, typeTag, {0x0C}, Bytes(9, 0), {0x0D}, Bytes(9, 0), {0x0E}})}}},
        {"EDE",
         [](const Disk& d) {
             return ens::gieblerImage(d, {"", "MY DISK"});
         },
         giebler(16),
         512 + 16 * 512,
         {{"CR LF and the description", 0, join({text("\r\nEPS-16 Disk"), Bytes(65, ' ')})},
          {"CR LF and the label", 0x4E, join({text("\r\nMY DISK"), Bytes(70, ' ')})},
          {"CR LF 1A, the map of blocks 0-23", 0x9D, {0x0D, 0x0A, 0x1A, 0x80, 0x00, 0x7F}},
          {"the end of the 200-byte map, the type", 0xA0 + 199,
           join({{0xFF}, Bytes(0x1FF - 0xA0 - 200, 0), {0x03}})}}},
    };
    Disk disk(1600);
    disk.addFile("/", fileOf(6, "SONG", 1000));
    for (const ContainerCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes file = c.write(disk);
        EXPECT_EQ(file.size(), c.size);
        // Picks the blocks at the borders: the system blocks up to the last FAT block 14, the file
        // at 15 and 16, the first free block and the last of the disk.
        for (std::uint32_t b : {0u, 1u, 2u, 3u, 4u, 5u, 14u, 15u, 16u, 17u, 1599u}) {
            if (const std::optional<std::size_t> at = c.offsetOf(b)) {
                const Disk::Block expected = disk.block(b);
                EXPECT_EQ(slice(file, *at, 512), Bytes(expected.begin(), expected.end()))
                    << "block " << b;
            }
        }
        for (const FieldCase& field : c.fields) {
            EXPECT_EQ(slice(file, field.offset, field.bytes.size()), field.bytes) << field.what;
        }
    }
}

TEST(EnsoniqContainers, MapsAnHdGieblerImageAndACdImage) {
    Disk hd(3200);
    hd.addFile("/", fileOf(6, "SONG", 1000));  // blocks 24-25
    const Bytes eda = ens::gieblerImage(hd);
    ASSERT_EQ(eda.size(), 512u + 25 * 512);
    EXPECT_EQ(slice(eda, 2, 11), text("ASR-10 Disk"));
    // The map of an HD disk has 3,200 bits in 400 bytes and so starts earlier, at 0x60. Its fourth
    // byte, 3F, keeps blocks 24 and 25 and leaves out 26 to 31.
    EXPECT_EQ(slice(eda, 0x5D, 7), (Bytes{0x0D, 0x0A, 0x1A, 0x80, 0x00, 0x00, 0x3F}));
    EXPECT_EQ(slice(eda, 0x60 + 399, 1), Bytes{0xFF});
    EXPECT_EQ(slice(eda, 0x1FF, 1), Bytes{0xCB});
    // Block 0 is not stored, so block 24 is the 24th in the file and has 23 blocks between it and
    // the header.
    EXPECT_EQ(slice(eda, 512 + 23 * 512, 512), slice(ens::plainImage(hd), block(24), 512));
    EXPECT_THROW(ens::gieblerImage(Disk(20000)), std::invalid_argument);

    Disk small(400);
    small.addFile("/", fileOf(6, "SONG", 1000));
    const Bytes cd = ens::cdImage(small);
    ASSERT_EQ(cd.size(), 100u * 2352);
    const Bytes sync = join({{0x00}, Bytes(10, 0xFF), {0x00}});
    // The sector address counts minutes, seconds and frames, 75 frames to the second, and starts
    // at two seconds, which puts sector 75 at 00:03:00. A sector is 16 + 2048 + 288 = 2352 bytes.
    const std::vector<FieldCase> fields = {
        {"sector 0: sync, 00:02:00, mode 1", 0, join({sync, {0x00, 0x02, 0x00, 0x01}})},
        {"sector 1: 00:02:01", 2352 + 12, {0x00, 0x02, 0x01, 0x01}},
        {"sector 75: 00:03:00", 75 * 2352, join({sync, {0x00, 0x03, 0x00, 0x01}})},
        {"sector 0: zero EDC/ECC", 16 + 2048, Bytes(288, 0)},
        {"block 1 (sector 0, slot 1): ID", 16 + 512 + 38, text("ID")},
        {"block 4 (sector 1, slot 0): DR", 2352 + 16 + 510, text("DR")},
        {"block 5 (sector 1, slot 1): FB", 2352 + 16 + 512 + 510, text("FB")},
    };
    for (const FieldCase& c : fields) {
        EXPECT_EQ(slice(cd, c.offset, c.bytes.size()), c.bytes) << c.what;
    }
    const Bytes plain = ens::plainImage(small);
    // These include both sides of a sector border, 7 and 8, and the first and last block of the
    // disk.
    for (std::uint32_t b : {0u, 3u, 7u, 8u, 9u, 399u}) {
        EXPECT_EQ(slice(cd, b / 4 * 2352 + 16 + b % 4 * 512, 512), slice(plain, block(b), 512))
            << b;
    }
    // Block 9 is slot 1 of sector 2, since 9 / 4 = 2 with 1 left over.
    EXPECT_EQ(ens::cdOffsetOf(9), 2 * 2352 + 16 + 512u);
}

}  // namespace
}  // namespace wavecopy
