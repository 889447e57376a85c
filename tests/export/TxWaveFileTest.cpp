#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "console/RuntimeError.h"
#include "export/OutputNamer.h"
#include "export/TxWaveWriter.h"
#include "files/PosixFileSystem.h"
#include "image/ImageReader.h"
#include "image/InstrumentDirectory.h"
#include "image/WaveTable.h"
#include "support/HostScratch.h"
#include "support/ImageBuilder.h"
#include "support/NeededTool.h"
#include "support/TranscriptConsole.h"

namespace wavecopy {
namespace {

constexpr std::uint16_t block = 8;
constexpr std::uint16_t pointer = 0x40;
constexpr long long waveBytes = 12000;  // 6000 samples
constexpr std::size_t pairs = (waveBytes + 3) / 4 + 1;

// Sample words of a noisy sweep; the first two pack into the bytes 0x1A 0x0D 0x0A, and the words
// just behind the wave, which the last pair still reads, are known too.
std::vector<std::uint16_t> sourceWords() {
    std::vector<std::uint16_t> words = {0x1A00, 0x0AD0};
    std::mt19937 random(7);
    while (words.size() < waveBytes / 2) {
        words.push_back(static_cast<std::uint16_t>(random()));
    }
    words.push_back(0x8001);
    words.push_back(0x7FFE);
    return words;
}

// The high 12 bits of each word as a signed 12-bit sample.
int twelveBitSample(std::uint16_t word) {
    return static_cast<std::int16_t>(word) >> 4;
}

class TxWaveFile : public ::testing::Test {
  protected:
    // The session's road from the directory to the written file; returns the output name.
    Text exportFirstWave() {
        test::ImageBuilder image(true);
        image.instrument(1, "SWEEPS      ", block)
            .pointers(block, {pointer})
            .wave(block, pointer, waveBytes, "SWEEP.1     ", sourceWords());
        image.writeTo(source_, "DISK1.GKH");

        ImageReader reader(drives_);
        reader.open("A:DISK1.GKH");
        const double imageBase = reader.readHeaderBase();
        InstrumentDirectory directory;
        directory.loadAndList(reader, screen_.console());
        const double instrumentOffset = directory.instrumentStart[1] + imageBase;
        WaveTable table;
        table.loadAndList(reader, screen_.console(), instrumentOffset);

        OutputNamer namer(screen_.console());
        const Text waveName = namer.announce(table.waveLengths[1], table.waveNames[1]);
        TxWaveWriter writer(screen_.console(), drives_);
        writer.prepare(reader, table.waveLengths[1],
                       instrumentOffset + table.waveHeaderOffsets[1] + 288);
        const Text outputName = OutputNamer::buildName("B:", waveName);
        writer.write(reader, outputName);
        return outputName;
    }

    scratch::ScratchDirectory source_;
    scratch::ScratchDirectory destination_;
    host::PosixFileSystem drives_{{{'A', source_.path()}, {'B', destination_.path()}}, 'A'};
    test::TranscriptConsole screen_;
};

TEST_F(TxWaveFile, StoresEveryPackedByteUnchangedUnderTheCompletedName) {
    EXPECT_EQ(exportFirstWave(), "B:SWEEP-1.w99");
    ASSERT_TRUE(destination_.exists("SWEEP-1.W99"));
    const std::string file = destination_.readFile("SWEEP-1.W99");
    ASSERT_EQ(file.size(), 32 + 3 * pairs);
    EXPECT_EQ(file.substr(32, 3), "\x1A\x0D\x0A");

    const std::vector<std::uint16_t> words = sourceWords();
    for (std::size_t i = 0; i < pairs; ++i) {
        const unsigned a = words[2 * i] >> 8, b = words[2 * i] & 0xFF;
        const unsigned c = words[2 * i + 1] >> 8, d = words[2 * i + 1] & 0xFF;
        const std::string expected = {
            static_cast<char>(a), static_cast<char>((b & 0xF0) | (d >> 4)), static_cast<char>(c)};
        ASSERT_EQ(file.substr(32 + 3 * i, 3), expected) << "pair " << i;
    }
}

// The probe can miss a file (a display without a second page, an entry that failed); the writing
// still never replaces it.
TEST_F(TxWaveFile, AnExistingFileIsNeverReplaced) {
    destination_.writeFile("SWEEP-1.W99", std::string(100000, 'x'));
    try {
        exportFirstWave();
        ADD_FAILURE() << "no error raised";
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.errorCode, ErrorCode::pathFileAccessError);
    }
    EXPECT_EQ(destination_.readFile("SWEEP-1.W99"), std::string(100000, 'x'));
}

TEST_F(TxWaveFile, SoxDecodesTheTwelveBitSamples) {
    WAVECOPY_REQUIRE_TOOL("sox", "sox");
    exportFirstWave();
    const std::string raw = destination_.pathOf("decoded.raw");
    const std::string command = "sox -t txw '" + destination_.pathOf("SWEEP-1.W99") +
                                "' -t raw -e signed -b 16 -L '" + raw + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    std::ifstream in(raw, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::vector<std::uint16_t> words = sourceWords();
    // SoX reads every pair of the file: the wave's samples and the two read beyond its end.
    ASSERT_EQ(bytes.size() / 2, 2 * pairs);
    for (std::size_t i = 0; i < 2 * pairs; ++i) {
        const auto low = static_cast<unsigned char>(bytes[2 * i]);
        const auto high = static_cast<unsigned char>(bytes[2 * i + 1]);
        const int decoded = static_cast<std::int16_t>(high << 8 | low) >> 4;
        ASSERT_EQ(decoded, twelveBitSample(words[i])) << "sample " << i;
    }
}

}  // namespace
}  // namespace wavecopy
