/*
 * Builds small disk images in memory, lets the table read wave pointers, lengths and names from
 * them through a reader, and compares the printed listing and the stored slots with expected
 * values. The fixture's load puts an image on the memory drive, opens it and lists one instrument;
 * loadAgain lists another from the image already open. Waves fill the slots from 1 up, while slot
 * 0 holds offset 0. The reader's position counts two-byte records from 1, so byte offset b lies in
 * record b / 2 + 1, and some tests use it to pin down where reading stopped.
 */
#include <gtest/gtest.h>

#include <vector>

#include "image/ImageReader.h"
#include "image/WaveTable.h"
#include "support/ImageBuilder.h"
#include "support/MemoryDrive.h"
#include "support/TranscriptConsole.h"

namespace wavecopy {
namespace {

using test::ImageBuilder;
using test::LengthParts;

constexpr std::uint16_t block = 4;  // instrument offset 2048, or 2106 behind the header

class WaveTableTest : public ::testing::Test {
  protected:
    void load(const ImageBuilder& image, double instrumentOffset) {
        drive_.put("A:\\DISK1.GKH", image.bytes());
        reader_.open("A:DISK1.GKH");
        table_.loadAndList(reader_, screen_.console(), instrumentOffset);
    }
    // Reader and table are kept as they are, so a test can see which slots a second listing leaves
    // alone.
    void loadAgain(double instrumentOffset) {
        table_.loadAndList(reader_, screen_.console(), instrumentOffset);
    }

    // Must stay declared before reader_, which is constructed from it: members are initialised in
    // declaration order.
    test::MemoryDrive drive_;
    ImageReader reader_{drive_};
    test::TranscriptConsole screen_;
    WaveTable table_;
};

TEST_F(WaveTableTest, ListsNameBlankAndHexLengthInPrintZones) {
    ImageBuilder image;
    image.pointers(block, {0x40, 0x0500, 0x0A00})
        .wave(block, 0x40, 16384, "STRINGS     ")
        .wave(block, 0x0500, LengthParts{0x12, 0x00, 0x40}, "PIANO.1     ")
        .wave(block, 0x0A00, 4096, "BASS        ");
    load(image, image.instrumentOffset(block));
    // An entry takes 3 + 12 + 1 + 4 = 20 columns, and 8 blanks bring it to column 28, the start of
    // the next pair of 14-column zones. The third entry ends at column 76 and is followed by a
    // line end instead.
    EXPECT_EQ(screen_.transcript(), " 1 STRINGS      4000" + Text(8, ' ') + " 2 PIANO.1      4000" +
                                        Text(8, ' ') + " 3 BASS         1000\n");
    EXPECT_EQ(table_.waveCount, 3);
    // The plain 16384 and the three-part form must both come out as 0x4000.
    EXPECT_EQ(table_.waveLengths[1], 16384.0);
    EXPECT_EQ(table_.waveLengths[2], 16384.0);
    // Pointers count in units of 16 bytes: 0x0A00 stands for offset 40960.
    EXPECT_EQ(table_.waveHeaderOffsets[3], 16.0 * 0x0A00);
    EXPECT_EQ(table_.waveNames[2], "PIANO.1     ");
}

TEST_F(WaveTableTest, ReadsOnlyTheBytesTheFormatNames) {
    // Pointer bytes 1 and 3 and the odd bytes between the name characters are filled; the wave
    // header's byte 1 too.
    ImageBuilder image;
    const std::size_t base = image.instrumentOffset(block);
    image.pointers(block, {0x40});
    image.bytesAt(base + 136 + 1, "\xEE").bytesAt(base + 136 + 3, "\xEE");
    image.wave(block, 0x40, 16384, "STRINGS     ");
    const std::size_t header = image.headerOffset(block, 0x40);
    image.bytesAt(header + 1, "\x77");
    // Name character i sits at header + 10 + 2 * i, so the filler lands on offsets 11 to 33.
    for (std::size_t i = 0; i < 12; ++i) {
        image.bytesAt(header + 11 + 2 * i, "#");
    }
    load(image, static_cast<double>(base));
    EXPECT_EQ(table_.waveNames[1], "STRINGS     ");
    EXPECT_EQ(table_.waveLengths[1], 16384.0);
}

// This is a single pass, not a full sort: 128 changes places with 256, then 64 with 256, which
// leaves 128, 64, 256.
TEST_F(WaveTableTest, ExchangesEachPointerWithItsPredecessorOnce) {
    ImageBuilder image;
    image.pointers(block, {0x0010, 0x0008, 0x0004});
    load(image, image.instrumentOffset(block));
    EXPECT_EQ(table_.waveCount, 3);
    EXPECT_EQ(table_.waveHeaderOffsets[0], 0.0);
    EXPECT_EQ(table_.waveHeaderOffsets[1], 128.0);
    EXPECT_EQ(table_.waveHeaderOffsets[2], 64.0);
    EXPECT_EQ(table_.waveHeaderOffsets[3], 256.0);
}

// -288 is -0x120 and prints as 2^32 - 0x120 = FFFFFEE0. The skipped wave 1 keeps its number, so
// the listing starts at 2.
TEST_F(WaveTableTest, NegativeLengthsPrintAsTwosComplementAndZeroLengthsAreSkipped) {
    ImageBuilder image;
    image.pointers(block, {0x40, 0x80, 0xC0})
        .wave(block, 0x40, LengthParts{0x12, 0x00, 0x00}, "NULL WAVE   ")
        .wave(block, 0x80, -288, "HOLLOW      ")
        .wave(block, 0xC0, 32, "SHORT       ");
    load(image, image.instrumentOffset(block));
    EXPECT_EQ(screen_.transcript(),
              " 2 HOLLOW       FFFFFEE0" + Text(4, ' ') + " 3 SHORT        20" + Text(10, ' '));
    EXPECT_EQ(table_.waveLengths[1], 0.0);
    EXPECT_EQ(table_.waveLengths[2], -288.0);
    EXPECT_EQ(table_.waveNames[1], "");
    // The last record read is the one after the last name character of wave 3.
    EXPECT_EQ(reader_.currentRecord(),
              static_cast<std::int32_t>(image.headerOffset(block, 0xC0) + 34) / 2 + 1);
}

// With length 0 the name is not read: the reader rests at header + 2, not at header + 34 as after
// a listed wave.
TEST_F(WaveTableTest, LeavesTheReaderOnTheLengthRecordOfAnUnlistedLastWave) {
    ImageBuilder image;
    image.pointers(block, {0x40}).wave(block, 0x40, 0, "EMPTY       ");
    load(image, image.instrumentOffset(block));
    EXPECT_EQ(screen_.transcript(), "");
    EXPECT_EQ(reader_.currentRecord(),
              static_cast<std::int32_t>(image.headerOffset(block, 0x40) + 2) / 2 + 1);
}

TEST_F(WaveTableTest, AnEmptyPointerTableListsNothing) {
    ImageBuilder image;
    image.pointers(block, {});
    load(image, image.instrumentOffset(block));
    EXPECT_EQ(table_.waveCount, 0);
    EXPECT_EQ(screen_.transcript(), "");
    // Pointer 1's two records follow the record before the table.
    EXPECT_EQ(reader_.currentRecord(),
              static_cast<std::int32_t>(image.instrumentOffset(block) + 137) / 2 + 2);
}

TEST_F(WaveTableTest, SixtyFourPointersFillTheTable) {
    ImageBuilder image;
    std::vector<std::uint16_t> pointers;
    for (std::uint16_t k = 1; k <= 64; ++k) {
        pointers.push_back(static_cast<std::uint16_t>(0x100 * k));
    }
    image.pointers(block, pointers);
    load(image, image.instrumentOffset(block));
    EXPECT_EQ(table_.waveCount, 64);
    EXPECT_EQ(table_.waveHeaderOffsets[64], 16.0 * 0x4000);
}

TEST_F(WaveTableTest, FindsTheWavesBehindTheHeader) {
    ImageBuilder image(true);
    image.pointers(block, {0x40}).wave(block, 0x40, 16384, "STRINGS     ");
    load(image, 2048 + 58);
    EXPECT_EQ(screen_.transcript(), " 1 STRINGS      4000" + Text(8, ' '));
}

// The second table ends after two pointers, so slot 3 keeps THREE. Its wave 2 has length 0, which
// is stored while the old name TWO stays; waveCount tells how many slots belong to the latest
// listing.
TEST_F(WaveTableTest, ANewListingOverwritesOnlyTheSlotsItReaches) {
    ImageBuilder image;
    constexpr std::uint16_t other = 200;
    image.pointers(block, {0x40, 0x80, 0xC0})
        .wave(block, 0x40, 1024, "ONE         ")
        .wave(block, 0x80, 1024, "TWO         ")
        .wave(block, 0xC0, 1024, "THREE       ")
        .pointers(other, {0x40, 0x80})
        .wave(other, 0x40, 2048, "NEW ONE     ")
        .wave(other, 0x80, 0, "NEW EMPTY   ");
    load(image, image.instrumentOffset(block));
    loadAgain(image.instrumentOffset(other));
    EXPECT_EQ(table_.waveCount, 2);
    EXPECT_EQ(table_.waveNames[1], "NEW ONE     ");
    EXPECT_EQ(table_.waveNames[2], "TWO         ");
    EXPECT_EQ(table_.waveLengths[2], 0.0);
    EXPECT_EQ(table_.waveNames[3], "THREE       ");
    EXPECT_EQ(table_.waveLengths[3], 1024.0);
}

}  // namespace
}  // namespace wavecopy
