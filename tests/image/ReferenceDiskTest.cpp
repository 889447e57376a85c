/*
 * Builds synthetic instrument files and disks byte by byte and checks that the reference decoder
 * gets the same content back out of them. Data flows from WavePlan lists through instrumentFile
 * into an EnsoniqDisk, which places it in blocks and chains them in the FAT, then through a
 * container wrapper into decodeDisk. The plans that built the data also serve as the expected
 * values, so a change to the sample waves alters both sides at once. Further tests damage the
 * signatures, the block chains or the file length, join an instrument split over two disks, and
 * check the packed number fields and the 12-bit sample packing directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "support/ReferenceDisk.h"

namespace wavecopy::reference {
namespace {

constexpr std::size_t blockSize = 512;

// Fills from the last byte backwards, taking the low eight bits each time, so bits above the given
// width are dropped. With width 2, 0x1234 is stored as 12 34. A position outside the vector throws
// through at().
void putBigEndian(Bytes& bytes, std::size_t at, std::uint32_t value, int width) {
    for (int i = width - 1; i >= 0; --i, value >>= 8) {
        bytes.at(at + static_cast<std::size_t>(i)) = static_cast<unsigned char>(value & 0xFF);
    }
}

void putLittleEndian(Bytes& bytes, std::size_t at, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i, value >>= 8) {
        bytes.at(at + static_cast<std::size_t>(i)) = static_cast<unsigned char>(value & 0xFF);
    }
}

void putText(Bytes& bytes, std::size_t at, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        bytes.at(at + i) = static_cast<unsigned char>(text[i]);
    }
}

void append(Bytes& bytes, std::initializer_list<unsigned char> more) {
    bytes.insert(bytes.end(), more);
}

// ---- Instrument files as formats.md C lays them out --------------------------------------------

// The packed fields of C1, byte by byte: a size keeps bits 4-11 in b0, 12-15 in b3's high nibble
// and 16-23 in b2; an offset keeps bits 12-19 in b0, 4-11 in b2 and 20-23 in b3's high nibble.
void putPackedSize(Bytes& bytes, std::size_t at, std::uint32_t size) {
    // Bits 0 to 3 have no place in the field, so sizes must be multiples of 16 to survive. The
    // long wave's 4384 bytes (0x1120) become 12 in b0, 00 in b2 and 10 in b3; b1 is not touched.
    bytes.at(at) = static_cast<unsigned char>(size >> 4 & 0xFF);
    bytes.at(at + 2) = static_cast<unsigned char>(size >> 16 & 0xFF);
    bytes.at(at + 3) = static_cast<unsigned char>((size >> 12 & 0xF) << 4);
}

void putPackedOffset(Bytes& bytes, std::size_t at, std::uint32_t offset) {
    // Here too the low four bits are lost. Offset 5360 (0x14F0) gives 01 in b0, 4F in b2 and 00 in
    // b3.
    bytes.at(at) = static_cast<unsigned char>(offset >> 12 & 0xFF);
    bytes.at(at + 2) = static_cast<unsigned char>(offset >> 4 & 0xFF);
    bytes.at(at + 3) = static_cast<unsigned char>((offset >> 20 & 0xF) << 4);
}

// Twelve characters in the even bytes from `at`, with the odd bytes between them not zero, as in
// the real instrument.
void putEvenText(Bytes& bytes, std::size_t at, std::string_view text) {
    // Takes up 24 bytes whatever the length of the text: shorter text is padded with blanks and
    // longer text is cut.
    for (std::size_t i = 0; i < 12; ++i) {
        bytes.at(at + 2 * i) = static_cast<unsigned char>(i < text.size() ? text[i] : ' ');
        // With these fillers, a decoder that read twelve bytes in a row as the name would give a
        // wrong one.
        bytes.at(at + 2 * i + 1) = i % 2 == 0 ? 0x10 : 0x01;
    }
}

// What one wave should hold, used both to build the file and to check the decoded result. Slots
// count from 1. A copyOf other than 0 names the slot whose data the wave shares.
struct WavePlan {
    int slot;
    std::string name;
    std::vector<std::int16_t> samples;
    int copyOf = 0;
    int rateCode = 14;
};

// A 656-byte instrument header, then the waves one after the other in the order given.
Bytes instrumentFile(std::string_view name, const std::vector<WavePlan>& waves) {
    Bytes file(656);
    putEvenText(file, 10, name);
    for (const WavePlan& wave : waves) {
        const std::size_t at = file.size();
        // The offset table starts at byte 136 with four bytes for each slot, so slot 3 is at 144.
        // Slots without a plan keep the zeros they were created with.
        putPackedOffset(file, 136 + 4 * static_cast<std::size_t>(wave.slot - 1),
                        static_cast<std::uint32_t>(at));
        // A wave is a 288-byte header followed by two bytes per sample. The file must grow before
        // the fields below are written, as they lie in the new part. Sample counts have to be
        // multiples of 8, or the packed offset of the next wave would lose its low bits.
        file.resize(at + 288 + 2 * wave.samples.size());
        putPackedSize(file, at, static_cast<std::uint32_t>(288 + 2 * wave.samples.size()));
        putEvenText(file, at + 10, wave.name);
        file[at + 34] = static_cast<unsigned char>(wave.copyOf);
        file[at + 272] = static_cast<unsigned char>(wave.rateCode);
        for (std::size_t i = 0; i < wave.samples.size(); ++i) {
            putBigEndian(file, at + 288 + 2 * i, static_cast<std::uint16_t>(wave.samples[i]), 2);
        }
    }
    // The total size and the block count are known only now that the waves are in. The sample
    // instrument has 5648 bytes, and (5648 + 511) / 512 rounds up to 12 blocks.
    putPackedSize(file, 0, static_cast<std::uint32_t>(file.size()));
    putBigEndian(file, 40, static_cast<std::uint32_t>((file.size() + blockSize - 1) / blockSize),
                 2);
    return file;
}

Bytes paddedToBlocks(Bytes bytes) {
    // A size that already fills its last block stays as it is; 5648 bytes grow to 6144, with zeros
    // at the end.
    bytes.resize((bytes.size() + blockSize - 1) / blockSize * blockSize);
    return bytes;
}

// Callers must keep the values within 16 bits. The long wave runs from -30000 to -30000 + 29 *
// 2047 = 29363.
std::vector<std::int16_t> ramp(std::size_t count, int from, int step) {
    std::vector<std::int16_t> words;
    for (std::size_t i = 0; i < count; ++i) {
        words.push_back(static_cast<std::int16_t>(from + step * static_cast<int>(i)));
    }
    return words;
}

// Holds both extremes, small values of either sign and words such as 0x1234 whose bytes differ, so
// that a wrong byte order or a lost sign shows. It must stay above the plan that copies it, since
// both are initialised in this order.
const std::vector<std::int16_t> shortWave{0, 1,  -1,  32767, -32768, 0x1234, -0x1234, 0x0FF0,
                                          7, -7, 256, -256,  4096,   -4096,  100,     -100};

// Three waves: a short one in slot 1 at 656, a 4096-byte one in slot 3 at 976 (its size needs
// b3's high nibble), slot 2 left empty, and a copy of wave 1 in slot 4 at 5360 (needing b0).
// 5,648 bytes: 12 blocks.
const WavePlan firstWave{1, "SHORT WAVE", shortWave, 0, 14};
const WavePlan secondWave{3, "LONG WAVE", ramp(2048, -30000, 29), 0, 20};
// A copy has a header but no samples of its own, so the decoder should report an empty list here
// and not the samples of wave 1.
const WavePlan copiedWave{4, "COPY OF ONE", {}, 1, 14};

Bytes sampleInstrument() {
    return instrumentFile("GRAND PIANO", {firstWave, secondWave, copiedWave});
}

void expectWave(const Wave& wave, const WavePlan& plan, std::uint32_t offset) {
    SCOPED_TRACE(plan.name);
    EXPECT_EQ(wave.slot, plan.slot);
    EXPECT_EQ(wave.offset, offset);
    // Decoded names keep their padding to twelve characters. A plan's name must be no longer than
    // that, or the subtraction would wrap around.
    EXPECT_EQ(wave.name, (plan.name + std::string(12 - plan.name.size(), ' ')));
    EXPECT_EQ(wave.packedSize, 288 + 2 * plan.samples.size());
    EXPECT_EQ(wave.dataBytes, 2 * plan.samples.size());
    EXPECT_EQ(wave.copyOf, plan.copyOf);
    EXPECT_EQ(wave.rateCode, plan.rateCode);
    EXPECT_EQ(wave.samples, plan.samples);
}

void expectSampleWaves(const std::vector<Wave>& waves) {
    // ASSERT_EQ leaves this function on a mismatch, which keeps the indexing below within bounds;
    // the calling test itself goes on. The empty slot 2 yields no wave, so waves[1] is slot 3.
    ASSERT_EQ(waves.size(), 3u);
    expectWave(waves[0], firstWave, 656);
    expectWave(waves[1], secondWave, 976);
    expectWave(waves[2], copiedWave, 5360);
}

// ---- Disks as formats.md A lays them out
// ---------------------------------------------------------

struct Entry {
    unsigned char type;
    std::string name;
    std::uint32_t start;
    std::uint16_t blocks = 1;
    std::uint16_t contiguous = 1;
    unsigned char part = 0;
};

// A disk image in memory that starts out formatted and empty, to which files, directories and
// entries are added. Writing a file and listing it are separate steps, so a test can make the FAT
// and the directory disagree. Blocks are not checked for being in use, so the caller must pick
// free ones from beyond the system blocks.
class EnsoniqDisk {
  public:
    explicit EnsoniqDisk(std::uint32_t blocks) : bytes_(blocks * blockSize) {
        // The pattern marks unused blocks, and the Giebler wrapper later leaves out the blocks
        // that still hold it.
        for (std::size_t i = 0; i < bytes_.size(); ++i) {
            bytes_[i] = i % 2 == 0 ? 0x6D : 0xB6;
        }
        // A FAT block holds 170 entries, so 1600 blocks need 10 FAT blocks and 3200 need 19.
        // Together with blocks 0 to 4 that puts the first free block at 15 or 24.
        const std::uint32_t fatBlocks = (blocks + 169) / 170;
        // Starts at block 1, so block 0 keeps the pattern. This has to come before the marks and
        // FAT entries, which it would otherwise wipe.
        for (std::uint32_t block = 1; block < 5 + fatBlocks; ++block) {
            std::fill_n(bytes_.begin() + block * blockSize, blockSize, 0);
        }
        Bytes& disk = bytes_;
        // This field and the next two multiply to the block count: 10 * 2 * 80 = 1600 or 20 * 2 *
        // 80 = 3200.
        putBigEndian(disk, blockSize + 4, blocks == 3200 ? 20 : 10, 2);
        putBigEndian(disk, blockSize + 6, 2, 2);
        putBigEndian(disk, blockSize + 8, 80, 2);
        putBigEndian(disk, blockSize + 10, blockSize, 4);
        putBigEndian(disk, blockSize + 14, blocks, 4);
        putText(disk, blockSize + 38, "ID");
        putText(disk, 2 * blockSize + 28, "OS");
        putText(disk, 4 * blockSize + 510, "DR");
        for (std::uint32_t block = 0; block < 5 + fatBlocks; ++block) {
            // The value 1 ends a chain, so the system blocks count as used and lead nowhere.
            setFat(block, 1);
        }
        for (std::uint32_t fat = 0; fat < fatBlocks; ++fat) {
            putText(disk, (5 + fat) * blockSize + 510, "FB");
        }
    }

    const Bytes& bytes() const { return bytes_; }
    Bytes& bytes() { return bytes_; }

    void setFat(std::uint32_t block, std::uint32_t next) {
        // Entries are three bytes wide, and 170 of them take 510 bytes, which leaves the last two
        // for the "FB" mark. The entry of block 200 is in the second FAT block at 30 * 3 = 90.
        putBigEndian(bytes_, (5 + block / 170) * blockSize + block % 170 * 3, next, 3);
    }

    // The content in the blocks given, chained through the FAT in that order, the last block
    // padded with zeros.
    void writeFile(const std::vector<std::uint32_t>& blocks, const Bytes& content) {
        // The list must have room for the padded content, or place throws. Blocks beyond the
        // content are still chained in and keep what they held before.
        place(blocks, 0, paddedToBlocks(content));
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            setFat(blocks[i], i + 1 < blocks.size() ? blocks[i + 1] : 1);
        }
    }

    // A subdirectory in the blocks given, its entry 0 the link back to its parent.
    void writeDirectory(const std::vector<std::uint32_t>& blocks, std::uint32_t parentStart) {
        Bytes directory(1024);
        putText(directory, 1022, "DR");
        // Replaces the whole directory, so it must be called before entries are put into it. The
        // list needs two blocks, which may lie apart.
        writeFile(blocks, directory);
        putEntry(blocks, 0, {8, "", parentStart});
    }

    void putEntry(const std::vector<std::uint32_t>& directory, int index, const Entry& entry) {
        Bytes bytes(26);
        bytes[1] = entry.type;
        // Unlike in the instrument header, the twelve characters stand side by side. The name must
        // not be longer than that, or the padding length would wrap around.
        putText(bytes, 2, entry.name + std::string(12 - entry.name.size(), ' '));
        putBigEndian(bytes, 14, entry.blocks, 2);
        putBigEndian(bytes, 16, entry.contiguous, 2);
        putBigEndian(bytes, 18, entry.start, 4);
        bytes[22] = entry.part;
        // An entry may cross from one block into the next: entry 19 covers bytes 494 to 519. Entry
        // 38 is the last to fit before the "DR" mark at byte 1022.
        place(directory, 26 * static_cast<std::size_t>(index), bytes);
    }

    void putRootEntry(int index, const Entry& entry) { putEntry({3, 4}, index, entry); }

    // An instrument file in the blocks given, listed in the root directory.
    void putInstrument(int index, std::string_view name, const std::vector<std::uint32_t>& blocks,
                       const Bytes& content, unsigned char part = 0) {
        // The contiguous count is entered as 1 even when the blocks form one run, so the decoder
        // has to find the rest through the FAT.
        writeFile(blocks, content);
        putRootEntry(index, {3, std::string(name), blocks.front(),
                             static_cast<std::uint16_t>(blocks.size()), 1, part});
    }

  private:
    // Bytes at a position inside a file laid out on the blocks given.
    void place(const std::vector<std::uint32_t>& blocks, std::size_t at, const Bytes& bytes) {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const std::size_t inFile = at + i;
            // Each byte is mapped on its own, so content can cross between blocks that are not
            // neighbours. Byte 650 of a directory in blocks 80 and 90 lands in block 90 at 138.
            bytes_.at(blocks.at(inFile / blockSize) * blockSize + inFile % blockSize) = bytes[i];
        }
    }

    Bytes bytes_;
};

std::vector<std::uint32_t> blockRun(std::uint32_t first, std::uint32_t count) {
    std::vector<std::uint32_t> blocks;
    for (std::uint32_t i = 0; i < count; ++i) {
        blocks.push_back(first + i);
    }
    return blocks;
}

// The disk every container case wraps: the sample instrument in blocks 40-51 at root entry 5,
// behind unused blocks that a Giebler image leaves out.
EnsoniqDisk sampleDisk(std::uint32_t blocks) {
    EnsoniqDisk disk(blocks);
    disk.putInstrument(5, "GRAND PIANO", blockRun(40, 12), sampleInstrument());
    return disk;
}

// ---- Containers as formats.md B lays them out
// ----------------------------------------------------

Bytes plain(const Bytes& disk) {
    return disk;
}

Bytes gkhHeader(bool withText) {
    Bytes header{'T', 'D', 'D', 'F', 'I', 0};
    // The count is 5 with the three text and location tags added below and 2 without them. Tags
    // are ten bytes long and start at byte 8.
    append(header, {static_cast<unsigned char>(withText ? 5 : 2), 0});
    append(header, {0x01, 0x04, 0x01, 0, 0, 0, 0x01, 0, 0, 0});
    append(header, {0x0A, 0x05, 0x50, 0x00, 0x02, 0, 0, 0, 0, 0});
    if (!withText) {
        // Without a location tag the disk starts at byte 58, the same place where the five tags of
        // the other form would end.
        header.resize(58);
        return header;
    }
    const std::string author = "A. Tester";
    const std::string subject = "Reference disk";
    // The 28 bytes so far and three more tags put the text at 58. The 9 bytes of author and 14 of
    // subject then put the disk at 81, the position stored in the last tag.
    const std::size_t textAt = header.size() + 3 * 10;
    Bytes tags(30);
    tags[0] = 0x14;
    putLittleEndian(tags, 2, static_cast<std::uint32_t>(author.size()), 4);
    putLittleEndian(tags, 6, static_cast<std::uint32_t>(textAt), 4);
    tags[10] = 0x15;
    putLittleEndian(tags, 12, static_cast<std::uint32_t>(subject.size()), 4);
    putLittleEndian(tags, 16, static_cast<std::uint32_t>(textAt + author.size()), 4);
    tags[20] = 0x0B;
    tags[21] = 0x0B;
    putLittleEndian(tags, 26, static_cast<std::uint32_t>(textAt + author.size() + subject.size()),
                    4);
    header.insert(header.end(), tags.begin(), tags.end());
    header.insert(header.end(), author.begin(), author.end());
    header.insert(header.end(), subject.begin(), subject.end());
    return header;
}

Bytes gkhWithText(const Bytes& disk) {
    Bytes image = gkhHeader(true);
    // Makes sure that the disk does not start at 58, as otherwise the case would pass without the
    // location tag being followed.
    EXPECT_EQ(image.size(), 81u);
    image.insert(image.end(), disk.begin(), disk.end());
    return image;
}

Bytes gkhWithoutLocation(const Bytes& disk) {
    Bytes image = gkhHeader(false);
    image.insert(image.end(), disk.begin(), disk.end());
    return image;
}

// The block size is even, so the pattern starts with the same byte in each block and can be
// checked block by block.
bool isFormatPattern(const Bytes& disk, std::size_t block) {
    for (std::size_t i = 0; i < blockSize; ++i) {
        if (disk[block * blockSize + i] != (i % 2 == 0 ? 0x6D : 0xB6)) {
            return false;
        }
    }
    return true;
}

// A Giebler image that leaves out every block still holding the format pattern.
Bytes giebler(const Bytes& disk, unsigned char kind, std::size_t mapAt) {
    Bytes image(512, ' ');
    putText(image, 0, "\r\nEPS Disk");
    putText(image, 0x4E, "\r\nTEST DISK");
    putText(image, mapAt - 3, "\r\n\x1A");
    // Clears the map and the rest of the header, so it must come before the kind byte is set at
    // the end. The maps take 200 bytes from 0xA0 or 400 from 0x60, and both stop short of 0x1FF.
    std::fill(image.begin() + static_cast<std::ptrdiff_t>(mapAt), image.end(), 0);
    image[0x1FF] = kind;
    const std::size_t blocks = disk.size() / blockSize;
    std::size_t leftOut = 0;
    for (std::size_t block = 0; block < blocks; ++block) {
        if (isFormatPattern(disk, block)) {
            // The map has one bit per block, the highest bit first, and a set bit means left out.
            // Block 10 is bit 0x20 of the second map byte.
            image[mapAt + block / 8] |= static_cast<unsigned char>(0x80 >> block % 8);
            ++leftOut;
        } else {
            image.insert(image.end(), disk.begin() + block * blockSize,
                         disk.begin() + (block + 1) * blockSize);
        }
    }
    // Confirms that many blocks are in fact missing; if none were, a decoder that ignored the map
    // would still pass.
    EXPECT_GT(leftOut, 25u);
    image.push_back(0x1A);
    return image;
}

Bytes edeDoubleDensity(const Bytes& disk) {
    return giebler(disk, 0x03, 0xA0);
}

Bytes edaHighDensity(const Bytes& disk) {
    return giebler(disk, 0xCB, 0x60);
}

// Wraps each 2048 bytes of the disk in a 2352-byte raw sector: 12 sync bytes, a 4-byte header
// ending in mode 1, the data and 288 bytes after it. The disk size must be a multiple of 2048, as
// the copy takes whole sectors; 1600 blocks make exactly 400.
Bytes modeOneCd(const Bytes& disk) {
    Bytes image;
    for (std::size_t sector = 0; sector * 2048 < disk.size(); ++sector) {
        append(image, {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00});
        append(image, {0x00, 0x02, static_cast<unsigned char>(sector % 75), 0x01});
        image.insert(image.end(), disk.begin() + sector * 2048, disk.begin() + (sector + 1) * 2048);
        // The trailing area is filled with a value other than zero, so it would show up if it were
        // taken for disk data.
        image.resize(image.size() + 288, 0xEC);
    }
    return image;
}

// One way of packaging the same disk. The wrap function takes the plain disk image and returns the
// file that decodeDisk is given, and the expected container tells whether it was recognised as the
// right kind.
struct ContainerCase {
    std::string label;
    std::uint32_t blocks;
    std::function<Bytes(const Bytes&)> wrap;
    Container container;
};

void PrintTo(const ContainerCase& c, std::ostream* out) {
    *out << c.label;
}

class ReferenceDiskContainer : public ::testing::TestWithParam<ContainerCase> {};

TEST_P(ReferenceDiskContainer, FindsTheInstrumentAndItsWaves) {
    const EnsoniqDisk disk = sampleDisk(GetParam().blocks);
    const auto decoded = decodeDisk(GetParam().wrap(disk.bytes()));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->container, GetParam().container);
    EXPECT_EQ(decoded->blockCount, GetParam().blocks);
    ASSERT_EQ(decoded->instruments.size(), 1u);
    const Instrument& instrument = decoded->instruments[0];
    EXPECT_EQ(instrument.folder, "/");
    EXPECT_EQ(instrument.entryIndex, 5);
    EXPECT_EQ(instrument.name, "GRAND PIANO ");
    EXPECT_EQ(instrument.part, 0);
    // The file comes back in whole blocks, 6144 bytes, and not cut to the 5648 that its own size
    // field gives.
    EXPECT_EQ(instrument.file, paddedToBlocks(sampleInstrument()));
    expectSampleWaves(instrument.waves);
}

INSTANTIATE_TEST_SUITE_P(
    Images, ReferenceDiskContainer,
    ::testing::Values(
        ContainerCase{"PlainDoubleDensity", 1600, plain, Container::plain},
        ContainerCase{"PlainHighDensity", 3200, plain, Container::plain},
        ContainerCase{"GkhWithTextBeforeTheDisk", 1600, gkhWithText, Container::gkh},
        ContainerCase{"GkhWithoutLocationTag", 1600, gkhWithoutLocation, Container::gkh},
        ContainerCase{"EdeLeavingOutBlocks", 1600, edeDoubleDensity, Container::giebler},
        ContainerCase{"EdaLeavingOutBlocks", 3200, edaHighDensity, Container::giebler},
        ContainerCase{"ModeOneCd", 1600, modeOneCd, Container::cdMode1}),
    [](const auto& info) { return info.param.label; });

struct RefusedCase {
    std::string label;
    std::size_t at;  // in the plain image
};

void PrintTo(const RefusedCase& c, std::ostream* out) {
    *out << c.label;
}

class ReferenceDiskRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(ReferenceDiskRefused, WithoutEverySignature) {
    EnsoniqDisk disk = sampleDisk(1600);
    // The untouched disk has to decode first, or a refusal below would prove nothing about the
    // signature.
    ASSERT_TRUE(decodeDisk(disk.bytes()).has_value());
    // Flips the case of one letter, such as "ID" to "iD", which is enough to spoil a signature.
    disk.bytes().at(GetParam().at) ^= 0x20;
    EXPECT_FALSE(decodeDisk(disk.bytes()).has_value());
}

INSTANTIATE_TEST_SUITE_P(Signatures, ReferenceDiskRefused,
                         ::testing::Values(RefusedCase{"Id", 512 + 38},
                                           RefusedCase{"Os", 1024 + 29},
                                           RefusedCase{"Dr", 2048 + 511},
                                           RefusedCase{"Fb", 2560 + 510}),
                         [](const auto& info) { return info.param.label; });

TEST(ReferenceDisk, TakesAGieblerLookalikeWithTheEfeMarkForAnotherContainer) {
    Bytes image = edeDoubleDensity(sampleDisk(1600).bytes());
    // This byte lies in the blank area between the two header texts. The header is as long as the
    // missing block 0, so system blocks 1 to 14 stand at their usual positions.
    image[0x31] = 0x1A;
    const auto decoded = decodeDisk(image);
    // Block 0 is left out, so read 1:1 the file still shows the system blocks in place.
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->container, Container::plain);
}

TEST(ReferenceDisk, FollowsAFragmentedFileThroughTheFat) {
    EnsoniqDisk disk(1600);
    // Fills blocks 23 to 29, right behind the first run, with other data, so that a decoder
    // reading straight on from block 22 would pick up 0xAA bytes.
    disk.writeFile(blockRun(23, 7), Bytes(7 * blockSize, 0xAA));
    // Three blocks in a row, then a jump forward, then two blocks in descending order: the order
    // comes from the chain and not from the block numbers.
    const std::vector<std::uint32_t> blocks{20, 21, 22, 45, 46, 47, 48, 49, 50, 51, 31, 30};
    disk.writeFile(blocks, sampleInstrument());
    disk.putRootEntry(0, {3, "GRAND PIANO", 20, 12, 3});

    const auto decoded = decodeDisk(disk.bytes());
    ASSERT_TRUE(decoded.has_value());
    ASSERT_EQ(decoded->instruments.size(), 1u);
    EXPECT_EQ(decoded->instruments[0].file, paddedToBlocks(sampleInstrument()));
    expectSampleWaves(decoded->instruments[0].waves);
}

Bytes oneWaveInstrument(std::string_view name, int firstSample) {
    return instrumentFile(name, {{1, std::string(name), ramp(8, firstSample, 1)}});
}

TEST(ReferenceDisk, WalksSubdirectoriesDepthFirstInEntryOrder) {
    EnsoniqDisk disk(1600);
    // Both directories lie in blocks that are not neighbours, so their second halves are found
    // only through the FAT.
    const std::vector<std::uint32_t> drums{60, 70};
    const std::vector<std::uint32_t> kits{80, 90};
    disk.putRootEntry(1, {2, "DRUMS", drums.front(), 2, 1});
    disk.writeDirectory(drums, 3);
    disk.putEntry(drums, 1, {2, "KITS", kits.front(), 2, 1});
    disk.writeDirectory(kits, drums.front());
    // These two entries lead back to directories already on the path. A walk that entered them
    // again would list instruments twice or not end.
    disk.putEntry(kits, 2, {2, "BACK AGAIN", drums.front(), 2, 1});
    disk.putEntry(kits, 3, {2, "ROOT AGAIN", 3, 2, 2});

    struct Expected {
        std::string folder;
        int entryIndex;
        std::string name;
        int firstSample;
    };
    // DRUMS is root entry 1 and KITS is entry 1 inside it, so KICK comes first although its own
    // index is 25. Root entry 38 is in the last slot of a directory.
    const std::vector<Expected> expected{{"/DRUMS/KITS/", 25, "KICK", 100},
                                         {"/DRUMS/", 4, "SNARE", 200},
                                         {"/", 3, "PIANO", 300},
                                         {"/", 38, "LAST ONE", 400}};
    disk.writeFile({100, 101}, oneWaveInstrument("KICK", 100));
    // The entry keeps the default count of one block, yet the test expects two, so the length has
    // to come from the FAT chain.
    disk.putEntry(kits, 25, {3, "KICK", 100});
    disk.writeFile({102, 103}, oneWaveInstrument("SNARE", 200));
    disk.putEntry(drums, 4, {3, "SNARE", 102});
    disk.putInstrument(3, "PIANO", {104, 105}, oneWaveInstrument("PIANO", 300));
    disk.putInstrument(38, "LAST ONE", {106, 107}, oneWaveInstrument("LAST ONE", 400));
    disk.writeFile({108}, Bytes(blockSize, 0x55));
    // An entry of another type between the instruments, which must not appear among the results.
    disk.putRootEntry(2, {23, "A BANK", 108});

    const auto decoded = decodeDisk(disk.bytes());
    ASSERT_TRUE(decoded.has_value());
    ASSERT_EQ(decoded->instruments.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        const Instrument& instrument = decoded->instruments[i];
        EXPECT_EQ(instrument.folder, expected[i].folder);
        EXPECT_EQ(instrument.entryIndex, expected[i].entryIndex);
        EXPECT_EQ(instrument.name,
                  expected[i].name + std::string(12 - expected[i].name.size(), ' '));
        ASSERT_EQ(instrument.file.size(), 2 * blockSize);
        ASSERT_EQ(instrument.waves.size(), 1u);
        EXPECT_EQ(instrument.waves[0].samples, ramp(8, expected[i].firstSample, 1));
    }
}

// One broken chain and the number of leading blocks that should still be read. A case that spoils
// only the start sets a FAT entry to the value it already has.
struct DamageCase {
    std::string label;
    std::uint32_t start;  // of the instrument, whose blocks are 40-51
    std::uint32_t block;  // whose FAT entry is spoiled
    std::uint32_t next;   // what it is spoiled with
    std::size_t blocksRead;
};

void PrintTo(const DamageCase& c, std::ostream* out) {
    *out << c.label;
}

class ReferenceDiskDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(ReferenceDiskDamage, EndsTheFileWhereTheChainBreaks) {
    EnsoniqDisk disk = sampleDisk(1600);
    // The entry claims twelve contiguous blocks in all cases, yet the result must stop where the
    // FAT does, so that count may not replace following the chain.
    disk.putRootEntry(5, {3, "GRAND PIANO", GetParam().start, 12, 12});
    disk.setFat(GetParam().block, GetParam().next);
    const auto decoded = decodeDisk(disk.bytes());
    ASSERT_TRUE(decoded.has_value());
    // The instrument stays in the list even if not one of its blocks can be read; its file is then
    // empty.
    ASSERT_EQ(decoded->instruments.size(), 1u);
    Bytes expected = paddedToBlocks(sampleInstrument());
    expected.resize(GetParam().blocksRead * blockSize);
    EXPECT_EQ(decoded->instruments[0].file, expected);
}

// Blocks 40 to 44 are read before the entry of 44 is looked at, hence the 5. A link from 51 back
// to 40 still yields all 12, since it is met after the last block. Start 0x01000000 would turn
// into block 0 if only its low three bytes were used.
INSTANTIATE_TEST_SUITE_P(Chains, ReferenceDiskDamage,
                         ::testing::Values(DamageCase{"FreeEntryInside", 40, 44, 0, 5},
                                           DamageCase{"BadBlockInside", 40, 44, 2, 5},
                                           DamageCase{"LoopBackToTheStart", 40, 51, 40, 12},
                                           DamageCase{"LoopInsideTheRun", 40, 44, 41, 5},
                                           DamageCase{"NextPastTheLastBlock", 40, 44, 1600, 5},
                                           DamageCase{"NextInTheSystemBlocks", 40, 44, 3, 5},
                                           DamageCase{"StartInTheSystemBlocks", 4, 4, 1, 0},
                                           DamageCase{"StartPastTheLastBlock", 0x01000000, 44, 45,
                                                      0}),
                         [](const auto& info) { return info.param.label; });

TEST(ReferenceDisk, ReadsZerosPastTheEndOfTheInstrumentFile) {
    Bytes cut = sampleInstrument();
    cut.resize(2000);  // inside the second wave's data, before the copy's header
    const std::vector<Wave> waves = decodeWaves(cut);
    ASSERT_EQ(waves.size(), 3u);
    expectWave(waves[0], firstWave, 656);

    std::vector<std::int16_t> secondKept = secondWave.samples;
    // The second wave's samples start at 976 + 288 = 1264, so 736 bytes or 368 words remain and
    // the other 1680 must read as zero. Its size still comes from the header, which is intact.
    const std::size_t wordsLeft = (2000 - 976 - 288) / 2;
    std::fill(secondKept.begin() + wordsLeft, secondKept.end(), 0);
    EXPECT_EQ(waves[1].dataBytes, 4096u);
    EXPECT_EQ(waves[1].samples, secondKept);

    // The offset table is in the part that was kept, so the third wave is still found, but its
    // header reads as zeros. A packed size of 0, less than a wave header, must give no samples.
    EXPECT_EQ(waves[2].offset, 5360u);
    EXPECT_EQ(waves[2].name, std::string(12, '\0'));
    EXPECT_EQ(waves[2].packedSize, 0u);
    EXPECT_TRUE(waves[2].samples.empty());
}

TEST(ReferenceDisk, JoinsTheWavesOfAMultiDiskInstrument) {
    const Bytes whole = paddedToBlocks(sampleInstrument());
    // The cut at byte 3584 falls inside the long wave, which runs from 976 to 5360, so neither
    // disk holds that wave in full.
    const auto split = whole.begin() + 7 * blockSize;
    EnsoniqDisk firstDisk(1600);
    firstDisk.putInstrument(2, "GRAND PIANO", blockRun(15, 7), Bytes(whole.begin(), split), 1);
    EnsoniqDisk secondDisk(1600);
    secondDisk.putInstrument(0, "GRAND PIANO", blockRun(15, 5), Bytes(split, whole.end()), 2);

    const auto first = decodeDisk(firstDisk.bytes());
    const auto second = decodeDisk(secondDisk.bytes());
    ASSERT_TRUE(first.has_value() && second.has_value());
    ASSERT_EQ(first->instruments.size(), 1u);
    ASSERT_EQ(second->instruments.size(), 1u);
    EXPECT_EQ(first->instruments[0].part, 1);
    EXPECT_EQ(second->instruments[0].part, 2);

    // Given in reverse order, so the parts must be sorted by their part number. The result takes
    // its entry index from part 1 and has part number 0, as an undivided instrument does.
    const auto joined = joinParts({second->instruments[0], first->instruments[0]});
    ASSERT_TRUE(joined.has_value());
    EXPECT_EQ(joined->entryIndex, 2);
    EXPECT_EQ(joined->part, 0);
    EXPECT_EQ(joined->file, whole);
    expectSampleWaves(joined->waves);
    // Part 2 alone lacks the start of the file, so there is nothing to return.
    EXPECT_FALSE(joinParts({second->instruments[0]}).has_value());
}

struct PackedCase {
    Bytes bytes;
    std::uint32_t size;
    std::uint32_t offset;
};

class ReferenceDiskPacked : public ::testing::TestWithParam<PackedCase> {};

// Reads the same four bytes in both ways. For 12 FF 34 AF the size is 0x34A120 and the offset
// 0xA12340, so the second byte and the low half of the fourth must have no effect.
TEST_P(ReferenceDiskPacked, DecodesSizesAndOffsets) {
    EXPECT_EQ(packedSize(GetParam().bytes, 0), GetParam().size);
    EXPECT_EQ(packedOffset(GetParam().bytes, 0), GetParam().offset);
}

// The first two are the real instrument's size fields (formats.md C1).
INSTANTIATE_TEST_SUITE_P(Fields, ReferenceDiskPacked,
                         ::testing::Values(PackedCase{{0x40, 0x00, 0x00, 0x30}, 13312, 3407872},
                                           PackedCase{{0x03, 0x00, 0x00, 0x20}, 8240, 2109440},
                                           PackedCase{{0x00, 0x00, 0x29, 0x00}, 2686976, 656},
                                           PackedCase{{0x12, 0xFF, 0x34, 0xAF}, 3449120, 10560320},
                                           PackedCase{{0x00, 0x00, 0x00, 0x10}, 4096, 1048576}));

struct BodyCase {
    std::vector<std::int16_t> words;
    Bytes body;
};

class ReferenceDiskTx16w : public ::testing::TestWithParam<BodyCase> {};

TEST_P(ReferenceDiskTx16w, PacksTheTopTwelveBitsOfTwoWordsInThreeBytes) {
    EXPECT_EQ(tx16wBody(GetParam().words), GetParam().body);
}

// Words 0x1230 and 0x4560 keep 123 and 456: the first byte is 12, the middle one joins the low
// digits 3 and 6, and the last is 45. The low four bits are cut off without rounding, so 0x000F
// becomes 0. An odd last word is paired with zero, and no words give no bytes.
INSTANTIATE_TEST_SUITE_P(Words, ReferenceDiskTx16w,
                         ::testing::Values(BodyCase{{0x1230, 0x4560}, {0x12, 0x36, 0x45}},
                                           BodyCase{{-1, -32768}, {0xFF, 0xF0, 0x80}},
                                           BodyCase{{0x7FFF, 0x000F}, {0x7F, 0xF0, 0x00}},
                                           BodyCase{{0x000F, 0x0010, 0x5A5F, -0x0010},
                                                    {0x00, 0x01, 0x00, 0x5A, 0x5F, 0xFF}},
                                           BodyCase{{0x1230}, {0x12, 0x30, 0x00}},
                                           BodyCase{{}, {}}));

}  // namespace
}  // namespace wavecopy::reference
