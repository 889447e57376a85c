/*
 * Feeds images with broken content to the listing and export code and checks that sizes, counts
 * and names stay within bounds. The fixture keeps one reader, directory and wave table for a test,
 * and its steps build on each other: open() sets the image base, the directory supplies an
 * instrument's start, listWaves() adds the two and fills the table, and exportWave() takes lengths
 * and offsets from that table. The drive and the console are held in memory, so the tests read
 * results straight from them.
 */
#include <gtest/gtest.h>

#include <random>

#include "export/OutputNamer.h"
#include "export/TxWaveWriter.h"
#include "image/ImageReader.h"
#include "image/InstrumentDirectory.h"
#include "image/WaveTable.h"
#include "support/ImageBuilder.h"
#include "support/MemoryDrive.h"
#include "support/TranscriptConsole.h"

namespace wavecopy {
namespace {

// Damaged and hostile images go through the whole road of an export: the directory, the wave
// table, the naming and the writer. Every read past the end of the file gives zero bytes.
class DamagedImage : public ::testing::Test {
  protected:
    void open(const std::vector<unsigned char>& bytes) {
        drive_.put("A:\\DAMAGED.GKH", bytes);
        reader_.open("A:DAMAGED.GKH");
        imageBase_ = reader_.readHeaderBase();
    }
    // Exports wave k of the table as the session does; returns the size of the file written.
    std::size_t exportWave(int k) {
        const double waveBytes = table_.waveLengths[k];
        OutputNamer namer(screen_.console());
        const Text name = namer.announce(waveBytes, table_.waveNames[k]);
        // The samples start 288 bytes behind the wave's header, and the header offset counts from
        // the instrument, not from the image. The offset is right only while the table still holds
        // the instrument last passed to listWaves().
        writer_.prepare(reader_, waveBytes, instrumentOffset_ + table_.waveHeaderOffsets[k] + 288);
        const Text outputName = OutputNamer::buildName("B:", "WAVE" + std::to_string(k));
        writer_.write(reader_, outputName);
        (void)name;
        return drive_.output("B:\\WAVE" + std::to_string(k) + ".W99")->bytes.size();
    }
    void listWaves(double startOffset) {
        instrumentOffset_ = startOffset + imageBase_;
        table_.loadAndList(reader_, screen_.console(), instrumentOffset_);
    }

    // Declaration order matters: the reader is built on the drive, and the writer on both the
    // console and the drive.
    test::MemoryDrive drive_;
    ImageReader reader_{drive_};
    // Random names may count as unnamed and make the namer ask, so answers stand ready.
    test::TranscriptConsole screen_{std::vector<Text>(64, "named")};
    TxWaveWriter writer_{screen_.console(), drive_};
    InstrumentDirectory directory_;
    WaveTable table_;
    double imageBase_ = 0;
    double instrumentOffset_ = 0;
};

std::size_t expectedFileSize(double waveBytes) {
    const auto bytes = static_cast<std::size_t>(waveBytes);
    // Four wave bytes become three, a started group counts as whole, and one more pair follows:
    // 1024 bytes give 256 + 1 pairs, so 32 + 771 = 803. The length must not be negative, because
    // it is cast to an unsigned type.
    return 32 + 3 * ((bytes + 3) / 4 + 1);
}

TEST_F(DamagedImage, AGarbageDirectoryListsAndExportsWithinTheFile) {
    std::mt19937 random(20240501);
    std::vector<unsigned char> bytes(96 * 1024);
    for (unsigned char& byte : bytes) {
        byte = static_cast<unsigned char>(random());
    }
    open(bytes);
    directory_.loadAndList(reader_, screen_.console());
    // The count is one above the number of instruments, hence the loop below stops before it.
    ASSERT_GE(directory_.instrumentCount, 1);
    ASSERT_LE(directory_.instrumentCount, 65);

    int exported = 0;
    for (int i = 1; i < directory_.instrumentCount && exported < 3; ++i) {
        listWaves(directory_.instrumentStart[i]);
        ASSERT_LE(table_.waveCount, 64);
        for (int k = 1; k <= table_.waveCount && exported < 3; ++k) {
            // Garbage can yield tiny or negative lengths, which expectedFileSize() cannot take.
            if (table_.waveLengths[k] >= 10) {
                EXPECT_EQ(exportWave(k), expectedFileSize(table_.waveLengths[k]));
                ++exported;
            }
        }
    }
}

TEST_F(DamagedImage, PointersAndInstrumentsPastTheEndReadAsZeros) {
    test::ImageBuilder image;
    image.instrument(1, "FAR AWAY    ", 0xFFFF)
        .instrument(2, "NEAR        ", 8)
        .pointers(8, {0xFFFF, 0x8000, 0x0040})
        .wave(8, 0x0040, 1024, "REAL        ");
    open(image.bytes());
    directory_.loadAndList(reader_, screen_.console());
    ASSERT_EQ(directory_.instrumentCount, 3);

    listWaves(directory_.instrumentStart[1]);
    EXPECT_EQ(table_.waveCount, 0);

    listWaves(directory_.instrumentStart[2]);
    // Both headers past the end read as zeros yet still count as waves; their length comes out as
    // -288, the size of the header that exportWave() skips.
    ASSERT_EQ(table_.waveCount, 3);
    // The one exchange at each step leaves the real wave in the middle.
    EXPECT_EQ(table_.waveLengths[1], -288.0);
    EXPECT_EQ(table_.waveNames[1], test::nulName());
    EXPECT_EQ(table_.waveLengths[2], 1024.0);
    EXPECT_EQ(table_.waveLengths[3], -288.0);
    EXPECT_EQ(exportWave(2), expectedFileSize(1024));
}

TEST_F(DamagedImage, ALengthNearTwoToTheTwentyFourExportsInFull) {
    test::ImageBuilder image;
    image.instrument(1, "HUGE        ", 8)
        .pointers(8, {0x0040})
        .wave(8, 0x0040, test::LengthParts{0xFF, 0xFF, 0xFF}, "HUGE WAVE   ");
    open(image.bytes());
    directory_.loadAndList(reader_, screen_.console());
    listWaves(directory_.instrumentStart[1]);
    ASSERT_EQ(table_.waveLengths[1], 16780752.0);
    EXPECT_NE(screen_.transcript().find(" 1 HUGE WAVE    1000DD0"), Text::npos);

    // The length shown is capped at 131072 samples, but the packed data still covers the whole
    // wave.
    EXPECT_EQ(exportWave(1), expectedFileSize(16780752));
    EXPECT_NE(
        screen_.transcript().find("Wave too large.  Only using first part.\nLength: 131072 \n"),
        Text::npos);
}

}  // namespace
}  // namespace wavecopy
