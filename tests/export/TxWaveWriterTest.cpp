/*
 * Checks the TX wave writer byte by byte: the 32-byte header, the packed samples, the console
 * lines and the handling of failures. Work goes in two steps, prepare() reporting the lengths and
 * placing the reader before the data, then write() creating the file and packing the samples. The
 * fixture records the transcript and the reader's position between the two, so that each step can
 * be judged alone. After a failed write the file stays open until discardOutput() is called, and
 * the in-memory drive counts closes and discards to show it.
 */
#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <vector>

#include "console/RuntimeError.h"
#include "export/TxWaveWriter.h"
#include "image/ImageReader.h"
#include "support/ImageBuilder.h"
#include "support/MemoryDrive.h"
#include "support/TranscriptConsole.h"

namespace wavecopy {
namespace {

using namespace std::string_literals;
using Bytes = std::vector<unsigned char>;

constexpr double dataOffset = 1312;  // shown as "Located at 520"
// Records are two bytes long and counted from 1, so 1312 / 2 = 656 is the last one before the
// data, and the next read yields the word at byte 1312.
constexpr std::int32_t recordBeforeData = 656;
const Text outputName = "B:WAVE.w99";
// The drive files its outputs under the full upper-case path, not under the name given to the
// writer.
const Text outputPath = "B:\\WAVE.W99";

class WriterTest : public ::testing::Test {
  protected:
    void useImage(const test::ImageBuilder& image) {
        drive_.put("A:\\DISK1.GKH", image.bytes());
        reader_.open("A:DISK1.GKH");
    }
    void exportWave(double waveBytes, const Text& name = outputName) {
        writer_.prepare(reader_, waveBytes, dataOffset);
        // Taken between the two calls, because write() adds to the same transcript and moves the
        // same reader.
        prepared_ = screen_.transcript();
        recordAfterPrepare_ = reader_.currentRecord();
        writer_.write(reader_, name);
    }
    Text writeTranscript() const { return screen_.transcript().substr(prepared_.size()); }
    const Bytes& file() const { return drive_.output(outputPath)->bytes; }

    // The reader and the writer are built from members declared above them, so this order must
    // stay.
    test::MemoryDrive drive_;
    ImageReader reader_{drive_};
    test::TranscriptConsole screen_;
    TxWaveWriter writer_{screen_.console(), drive_};
    Text prepared_;
    std::int32_t recordAfterPrepare_ = 0;
};

struct LengthCase {
    double waveBytes;
    Text prepareLines;
    // Attack and repeat are stored with the lowest byte first, at bytes 24 to 26 and 27 to 29 of
    // the file: 75000 is 0x124F8 and is stored as F8 24 01.
    Bytes attackField;
    Bytes repeatField;
    std::size_t fileSize;
    Text doneLine;
};

void PrintTo(const LengthCase& c, std::ostream* out) {
    *out << "waveBytes " << c.waveBytes;
}

// WriterTest is already a test fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class WriterLengths : public WriterTest, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(WriterLengths, ReportsAndWritesTheLengthFields) {
    const LengthCase& c = GetParam();
    // The image is far shorter than the longest waves in the table; what lies past its end reads
    // as zeros, and these cases look at lengths, not samples.
    useImage(test::ImageBuilder().sizeAtLeast(4096));
    exportWave(c.waveBytes);

    EXPECT_EQ(prepared_, c.prepareLines + "Located at 520\n");
    EXPECT_EQ(writeTranscript(), "\nCreating: B:WAVE.w99\n\n" + c.doneLine + "\n");
    ASSERT_EQ(file().size(), c.fileSize);
    EXPECT_EQ(Bytes(file().begin() + 24, file().begin() + 27), c.attackField);
    EXPECT_EQ(Bytes(file().begin() + 27, file().begin() + 30), c.repeatField);

    // Each pair takes two records from the image and three bytes in the file. For 16384 bytes that
    // is (12323 - 32) / 3 = 4097 pairs, so the reader ends at 656 + 8194 = 8850.
    const std::size_t pairs = (c.fileSize - 32) / 3;
    EXPECT_EQ(recordAfterPrepare_, recordBeforeData);
    EXPECT_EQ(reader_.currentRecord(), recordBeforeData + static_cast<std::int32_t>(2 * pairs));
}

// The "Done:" line holds two hex numbers: one more than the count of packed bytes, and the wave's
// length in bytes. For 16384 the 4097 pairs make 12291 bytes, so it shows 12292, or 3004, and then
// 4000. The cap on the sample count touches the length fields only: 600000 bytes report 131072
// samples, yet all 150001 pairs are written.
INSTANTIATE_TEST_SUITE_P(
    Lengths, WriterLengths,
    ::testing::Values(
        LengthCase{
            16384, "Length: 8192 \n", {0x00, 0x20, 0x00}, {0, 0, 0}, 12323, "Done:3004     4000"},
        LengthCase{10, "Length: 5 \n", {0x05, 0, 0}, {0, 0, 0}, 44, "Done:D        A"},
        // An odd length puts the loop's last counter on the end itself: that pair is converted.
        LengthCase{13, "Length: 6 \n", {0x06, 0, 0}, {0, 0, 0}, 47, "Done:10       D"},
        LengthCase{300000,
                   "Length: 150000 \n",
                   {0xF8, 0x24, 0x01},
                   {0xF8, 0x24, 0x01},
                   225035,
                   "Done:36EEC    493E0"},
        LengthCase{600000,
                   "Wave too large.  Only using first part.\nLength: 131072 \n",
                   {0x00, 0x00, 0x01},
                   {0x00, 0x00, 0x01},
                   450035,
                   "Done:6DDD4    927C0"},
        // Around the attack limit: below it no repeat; from it on attack and repeat halve it.
        LengthCase{262142,
                   "Length: 131071 \n",
                   {0xFF, 0xFF, 0x01},
                   {0, 0, 0},
                   196643,
                   "Done:30004    3FFFE"},
        LengthCase{262144,
                   "Length: 131072 \n",
                   {0x00, 0x00, 0x01},
                   {0x00, 0x00, 0x01},
                   196643,
                   "Done:30004    40000"},
        LengthCase{262146,
                   "Length: 131073 \n",
                   {0x00, 0x00, 0x01},
                   {0x01, 0x00, 0x01},
                   196646,
                   "Done:30007    40002"},
        // Below twice the limit nothing is cut off; from it on the count is capped, so that 262144
        // samples do not get two lengths of 131072, which need an 18th bit. An odd count (no image
        // gives one: wave lengths are multiples of 16 bytes) puts the odd sample in the repeat.
        LengthCase{524286,
                   "Length: 262143 \n",
                   {0xFF, 0xFF, 0x01},
                   {0x00, 0x00, 0x02},
                   393251,
                   "Done:60004    7FFFE"},
        LengthCase{524288,
                   "Wave too large.  Only using first part.\nLength: 131072 \n",
                   {0x00, 0x00, 0x01},
                   {0x00, 0x00, 0x01},
                   393251,
                   "Done:60004    80000"},
        LengthCase{524290,
                   "Wave too large.  Only using first part.\nLength: 131072 \n",
                   {0x00, 0x00, 0x01},
                   {0x00, 0x00, 0x01},
                   393254,
                   "Done:60007    80002"}));

TEST_F(WriterTest, WritesTheHeaderInFull) {
    useImage(test::ImageBuilder().sizeAtLeast(4096));
    exportWave(16384);
    // Only bytes 24 to 29 depend on the length in these tests. Here 8192 samples, 0x2000, fit in
    // the attack field alone, so the repeat stays zero. Byte 23 is the rate code.
    const Bytes expected = {'L',  'M',  '8',  '9',  '5',  '3',  0,    0,    0,    0,    0,
                            0,    0,    0,    0,    0,    0,    0,    0x7E, 0x7E, 0x7E, 0x7E,
                            0xC9, 0x01, 0x00, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(Bytes(file().begin(), file().begin() + 32), expected);
}

TEST_F(WriterTest, PacksTheHighTwelveBitsOfTwoWordsIntoThreeBytes) {
    // The low four bits of each word are dropped: 0x1234 and 0xABCD become 0x123 and 0xABC, stored
    // as 12 3C AB, with both low digits sharing the middle byte. Sixteen bytes make five pairs, or
    // ten words, so 0x7777 must not appear. The third pair gives 1A 0D 0A, bytes that a text-mode
    // file could alter.
    test::ImageBuilder image;
    image.sampleWords(static_cast<std::size_t>(dataOffset),
                      {0x1234, 0xABCD, 0xFFFF, 0x8000, 0x1A00, 0x0AD0, 0x0D00, 0x0A00,
                       // beyond the wave's 16 bytes, still read by the last pair
                       0x0123, 0x0456, 0x7777});
    useImage(image);
    exportWave(16);
    const Bytes expected = {0x12, 0x3C, 0xAB, 0xFF, 0xF0, 0x80, 0x1A, 0x0D,
                            0x0A, 0x0D, 0x00, 0x0A, 0x01, 0x25, 0x04};
    EXPECT_EQ(Bytes(file().begin() + 32, file().end()), expected);
}

TEST_F(WriterTest, HandsOverFullBuffersOfFiveHundredTwelveBytesAndTheRestAtTheClose) {
    useImage(test::ImageBuilder().sizeAtLeast(4096));
    exportWave(16384);
    const test::MemoryDrive::Output& output = *drive_.output(outputPath);
    // The header shares the first buffer with the samples, so the sizes count from the start of
    // the file: 24 full buffers make 12288 bytes, and 35 remain for the close.
    std::vector<std::size_t> expected(24, 512);
    expected.push_back(12323 - 24 * 512);
    EXPECT_EQ(output.writeSizes, expected);
    EXPECT_EQ(output.closes, 1);
}

TEST_F(WriterTest, TheFirstSampleReadIsTheWordAtTheDataOffset) {
    // The record before the data is not used: a wrong position would shift every pair.
    test::ImageBuilder image;
    // Starting one word too early would pair 0xEEEE with 0x1000 and give EE E0 10 instead.
    image.sampleWords(static_cast<std::size_t>(dataOffset) - 2, {0xEEEE, 0x1000, 0x2000});
    useImage(image);
    exportWave(10);
    EXPECT_EQ(Bytes(file().begin() + 32, file().begin() + 35), (Bytes{0x10, 0x00, 0x20}));
}

struct RefusedName {
    Text name;
    std::int16_t code;
};

void PrintTo(const RefusedName& c, std::ostream* out) {
    *out << "'";
    // Makes an embedded NUL visible in the printed parameter.
    for (const char ch : c.name) {
        *out << (ch == '\0' ? std::string("\\0") : std::string(1, ch));
    }
    *out << "'";
}

class WriterRefusesName : public WriterTest, public ::testing::WithParamInterface<RefusedName> {};

TEST_P(WriterRefusesName, RaisesBeforeAnythingIsCreatedOrRead) {
    useImage(test::ImageBuilder().sizeAtLeast(4096));
    writer_.prepare(reader_, 16384, dataOffset);
    try {
        writer_.write(reader_, GetParam().name);
        ADD_FAILURE() << "no error raised";
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.errorCode, GetParam().code);
    }
    // The reader still stands where prepare() left it, so no sample was read for a name that was
    // refused.
    EXPECT_EQ(reader_.currentRecord(), recordBeforeData);
    EXPECT_EQ(drive_.output(outputPath), nullptr);
    // The name is announced before the drive is asked to create the file, so the line appears even
    // for a refused one.
    EXPECT_NE(screen_.transcript().find("Creating: " + GetParam().name + "\n"), Text::npos);
}

// An empty name, a forbidden character and an unknown drive raise three different codes. The NUL
// is refused here because the writer does no cleaning of its own.
INSTANTIATE_TEST_SUITE_P(Names, WriterRefusesName,
                         ::testing::Values(RefusedName{"", ErrorCode::badFileNameOrNumber},
                                           RefusedName{"B:*.w99", ErrorCode::badFileName},
                                           RefusedName{"B:WAVE?.w99", ErrorCode::badFileName},
                                           RefusedName{"B:A+B.w99", ErrorCode::badFileName},
                                           RefusedName{"B:NUL\0.w99"s, ErrorCode::badFileName},
                                           RefusedName{"Q:WAVE.w99",
                                                       ErrorCode::deviceUnavailable}));

TEST_F(WriterTest, ADiskFullRaises61AndTheFileIsDiscardedNotPublished) {
    useImage(test::ImageBuilder().sizeAtLeast(4096));
    // Enough for the first buffer of 512 bytes and 488 bytes of the second, so the failure comes
    // in the middle of the wave.
    drive_.limitSpace(1000);
    writer_.prepare(reader_, 16384, dataOffset);
    try {
        writer_.write(reader_, outputName);
        ADD_FAILURE() << "no error raised";
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.errorCode, ErrorCode::diskFull);
    }
    // write() lets the error out without discarding anything; that is left to the caller.
    EXPECT_EQ(drive_.output(outputPath)->discards, 0);
    writer_.discardOutput();
    // The drive keeps the bytes of a discarded output for inspection, so this does not mean that a
    // file was published.
    EXPECT_EQ(file().size(), 1000u);
    EXPECT_EQ(drive_.output(outputPath)->closes, 0);
    EXPECT_EQ(drive_.output(outputPath)->discards, 1);
}

TEST_F(WriterTest, ANewAttemptAfterAFailurePartWayWritesTheWholeWaveAgain) {
    test::ImageBuilder image;
    std::vector<std::uint16_t> words;
    // Shifted right by four, words 2p and 2p + 1 both give p, so each pair holds its own number
    // and a restart at the wrong place would show. The largest word is 8191 * 8 = 65528, which
    // still fits 16 bits.
    for (std::uint16_t i = 0; i < 8192; ++i) {
        words.push_back(static_cast<std::uint16_t>(i * 8));
    }
    image.sampleWords(static_cast<std::size_t>(dataOffset), words);
    useImage(image);

    exportWave(16384);
    const Bytes clean = file();

    drive_.limitSpace(3000);
    writer_.prepare(reader_, 16384, dataOffset);
    EXPECT_THROW(writer_.write(reader_, outputName), RuntimeError);
    drive_.limitSpace(std::numeric_limits<std::size_t>::max());
    // There is no second prepare(): write() must itself go back to the start of the data, although
    // the failed attempt has moved the reader on.
    writer_.write(reader_, outputName);
    EXPECT_EQ(file(), clean);
}

}  // namespace
}  // namespace wavecopy

namespace wavecopy {
namespace {

// A wave of several read blocks: every pair as the format gives it from the image's words, the
// blocks joined without a seam.
TEST_F(WriterTest, ALongWaveIsPackedWholeAcrossItsReadBlocks) {
    constexpr double waveBytes = 200000;  // 50,001 pairs
    std::vector<std::uint16_t> words;
    for (std::uint32_t i = 0; i < 100002; ++i) {
        // The multiplier is odd, so the low 16 bits take 65536 different values before they
        // repeat, and a block that was skipped, doubled or swapped would not match. The words
        // include the two behind the wave that the last pair reads.
        words.push_back(static_cast<std::uint16_t>(i * 40503u));
    }
    test::ImageBuilder image;
    image.sampleWords(static_cast<std::size_t>(dataOffset), words);
    useImage(image);
    exportWave(waveBytes);
    Bytes expected;
    for (std::size_t i = 0; i + 1 < words.size(); i += 2) {
        const unsigned x = words[i] >> 4;
        const unsigned y = words[i + 1] >> 4;
        // Worked out from 12-bit values, apart from the packing code: the high eight bits of x,
        // then the low four of x and y together, then the high eight of y.
        expected.insert(expected.end(), {static_cast<unsigned char>(x >> 4),
                                         static_cast<unsigned char>((x & 15) << 4 | (y & 15)),
                                         static_cast<unsigned char>(y >> 4)});
    }
    EXPECT_EQ(Bytes(file().begin() + 32, file().end()), expected);
    EXPECT_EQ(reader_.currentRecord(), recordBeforeData + 100002);
}

// A disk that fails inside the wave: the failure is raised before "Done:", and the file is let go
// unpublished.
TEST_F(WriterTest, AReadFailureInsideTheWaveStopsBeforeDoneAndKeepsNoFile) {
    // The failure begins at byte 151312, inside a wave that runs from 1312 to 201312. The image is
    // made longer than that, so the error cannot be mistaken for the end of the file, which would
    // read as zeros.
    drive_.failImageReadsFrom(static_cast<std::uint64_t>(dataOffset) + 150000,
                              ErrorCode::deviceIoError);
    useImage(test::ImageBuilder().sizeAtLeast(300000));
    writer_.prepare(reader_, 200000, dataOffset);
    try {
        writer_.write(reader_, outputName);
        FAIL() << "the failing read raised nothing";
    } catch (const RuntimeError& failure) {
        EXPECT_EQ(failure.errorCode, ErrorCode::deviceIoError);
    }
    EXPECT_NE(screen_.transcript().find("Creating: B:WAVE.w99"), Text::npos);
    EXPECT_EQ(screen_.transcript().find("Done:"), Text::npos);
    // As with a full disk, the caller has to let the file go; zero closes and one discard show
    // that it was never published.
    writer_.discardOutput();
    EXPECT_EQ(drive_.output(outputPath)->closes, 0);
    EXPECT_EQ(drive_.output(outputPath)->discards, 1);
}

}  // namespace
}  // namespace wavecopy
