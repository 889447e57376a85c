/*
 * Checks how InstrumentDirectory reads the entries of a disk image, which it keeps and how it
 * lists them on the screen. Each image is made by ImageBuilder, put on an in-memory drive and read
 * through an ImageReader, while a transcript console records the listing. The helper load runs
 * that path and returns the directory, the printed text and the record the reader stopped on, so
 * that one run can be checked from all three sides. The reloading test takes the same steps by
 * hand, because it needs a directory that already holds values.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "image/ImageReader.h"
#include "image/InstrumentDirectory.h"
#include "support/ImageBuilder.h"
#include "support/MemoryDrive.h"
#include "support/TranscriptConsole.h"

namespace wavecopy {
namespace {

using test::ImageBuilder;
using test::nulName;

// An entry is 26 bytes, or 13 two-byte records. The first entry starts at record 570, which is
// byte 2 * 569 = 1138 of the image.
constexpr int recordsPerEntry = 13;
constexpr std::int32_t recordBeforeDirectory = 569;

// Holds results by value, since the drive, reader and console that load uses are gone once it
// returns.
struct Loaded {
    InstrumentDirectory directory;
    Text listing;
    std::int32_t lastRecord = 0;
};

Loaded load(const ImageBuilder& image) {
    test::MemoryDrive drive;
    drive.put("A:\\DISK1.GKH", image.bytes());
    ImageReader reader(drive);
    reader.open("A:DISK1.GKH");
    test::TranscriptConsole screen;
    Loaded loaded;
    loaded.directory.loadAndList(reader, screen.console());
    loaded.listing = screen.transcript();
    // Taken after loading, so it tells how far into the directory the loader read.
    loaded.lastRecord = reader.currentRecord();
    return loaded;
}

Text blanks(std::size_t count) {
    return Text(count, ' ');
}

struct DirectoryCase {
    const char* title;
    // A function instead of a finished image, so that the image is built when the test runs and
    // not when the cases are registered.
    std::function<ImageBuilder()> image;
    // The loader's count is one more than the number of entries it got through: 1 when the first
    // name is empty, 65 when all 64 entries are used.
    std::int16_t instrumentCount;
    Text listing;
};

// Makes GoogleTest show the title when a case fails, in place of the raw bytes of the struct.
void PrintTo(const DirectoryCase& c, std::ostream* out) {
    *out << c.title;
}

class DirectoryListing : public ::testing::TestWithParam<DirectoryCase> {};

TEST_P(DirectoryListing, ListsInstrumentsAndStopsAtTheEmptyName) {
    const DirectoryCase& c = GetParam();
    const Loaded loaded = load(c.image());
    EXPECT_EQ(loaded.directory.instrumentCount, c.instrumentCount);
    EXPECT_EQ(loaded.listing, c.listing);
    // The reader stands on the last name record of the stopping entry, or after entry 64.
    const std::int32_t entriesRead = c.instrumentCount - 1;
    // Within an entry, record 1 holds the type and records 2 to 7 the twelve-byte name, so a stop
    // on an empty name leaves the reader 7 records in. With a count of 4 that is 569 + 13 * 3 + 7
    // = 615.
    const std::int32_t expectedRecord =
        recordBeforeDirectory + recordsPerEntry * entriesRead + (c.instrumentCount <= 64 ? 7 : 0);
    EXPECT_EQ(loaded.lastRecord, expectedRecord);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, DirectoryListing,
    ::testing::Values(
        DirectoryCase{"first name empty",
                      [] { return ImageBuilder().instrument(1, nulName(), 20); }, 1, ""},
        DirectoryCase{"two instruments, another type, then the end",
                      [] {
                          // Entry 3 is counted but not listed, as its type is not that of an
                          // instrument. Entry 4 was not filled in and ends the directory, which
                          // makes the count 4.
                          return ImageBuilder()
                              .instrument(1, "PIANO-A     ", 20)
                              .instrument(2, "BASS        ", 40)
                              .entry(3, 2, "SONGS       ", 60);
                      },
                      4, " 1 PIANO-A     " + blanks(13) + " 2 BASS        " + blanks(13)},
        DirectoryCase{"three to a row at columns 0, 28 and 56",
                      [] {
                          // A listed entry takes 15 characters, and 13 blanks carry it to the next
                          // column at 28. The third one ends at column 71 and is followed by a
                          // line break instead of blanks.
                          return ImageBuilder()
                              .instrument(1, "ONE         ", 1)
                              .instrument(2, "TWO         ", 2)
                              .instrument(3, "THREE       ", 3)
                              .instrument(4, "FOUR        ", 4);
                      },
                      5,
                      " 1 ONE         " + blanks(13) + " 2 TWO         " + blanks(13) +
                          " 3 THREE       \n 4 FOUR        " + blanks(13)},
        DirectoryCase{"an instrument with an empty name ends the directory",
                      [] {
                          // BASS in entry 3 must not appear, as nothing after the empty name is
                          // read.
                          return ImageBuilder()
                              .instrument(1, "PIANO-A     ", 20)
                              .instrument(2, nulName(), 40)
                              .instrument(3, "BASS        ", 60);
                      },
                      2, " 1 PIANO-A     " + blanks(13)},
        DirectoryCase{"eleven NULs and one letter do not end it",
                      [] {
                          // The name must be empty in all twelve bytes to end the directory. BASS
                          // keeps its entry number 2 but starts at column 0, so a skipped entry
                          // uses up no column.
                          return ImageBuilder()
                              .entry(1, 0, std::string(11, '\0') + "X", 20)
                              .instrument(2, "BASS        ", 40);
                      },
                      3, " 2 BASS        " + blanks(13)}),
    [](const ::testing::TestParamInfo<DirectoryCase>& info) {
        std::string name;
        // GoogleTest accepts only letters, digits and underscores in these names, so "first name
        // empty" becomes first_name_empty. The cast is needed because isalnum is undefined for
        // negative char values.
        for (const char c : std::string(info.param.title)) {
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name;
    });

TEST(InstrumentDirectory, KeepsNamesAndStartOffsetsOfInstrumentsOnly) {
    const Loaded loaded = load(ImageBuilder()
                                   .instrument(1, "PIANO-A     ", 0x012C)
                                   .instrument(2, "BASS        ", 0xFFFF)
                                   .entry(3, 2, "SONGS       ", 77));
    const InstrumentDirectory& d = loaded.directory;
    EXPECT_EQ(d.instrumentNames[1], "PIANO-A     ");
    EXPECT_EQ(d.instrumentNames[2], "BASS        ");
    EXPECT_EQ(d.instrumentNames[3], "");
    // Starts are kept in bytes: block 0x012C is 300, and 300 * 512 = 153600. The start 0xFFFF
    // below must be taken as unsigned, giving 65535 * 512 = 33553920.
    EXPECT_EQ(d.instrumentStart[1], 153600.0);
    EXPECT_EQ(d.instrumentStart[2], 33553920.0);
    EXPECT_EQ(d.instrumentStart[3], 0.0);
    EXPECT_EQ(d.instrumentNames[0], "");
    EXPECT_EQ(d.instrumentStart[0], 0.0);
}

TEST(InstrumentDirectory, ReadsAllSixtyFourEntries) {
    ImageBuilder image;
    for (int i = 1; i <= 64; ++i) {
        image.instrument(i, "INSTR " + std::to_string(i), static_cast<std::uint16_t>(i));
    }
    const Loaded loaded = load(image);
    EXPECT_EQ(loaded.directory.instrumentCount, 65);
    // With no empty name to stop at, the reader ends on the last record of entry 64: 569 + 64 * 13
    // = 1401.
    EXPECT_EQ(loaded.lastRecord, recordBeforeDirectory + 64 * recordsPerEntry);
    EXPECT_EQ(loaded.directory.instrumentStart[64], 64.0 * 512);
    EXPECT_EQ(loaded.directory.instrumentNames[64], std::string("INSTR 64") + std::string(4, '\0'));
    // Two-digit numbers keep three entries to a row.
    EXPECT_NE(loaded.listing.find("\n 64 INSTR 64"), Text::npos);
}

TEST(InstrumentDirectory, TheHeaderDoesNotMoveTheDirectory) {
    const auto image = [](bool header) {
        return ImageBuilder(header).instrument(1, "PIANO-A     ", 0x012C);
    };
    const Loaded plain = load(image(false));
    const Loaded withHeader = load(image(true));
    EXPECT_EQ(withHeader.listing, plain.listing);
    // The stored start is the same with and without the header, so the header's length is not
    // added to it here.
    EXPECT_EQ(withHeader.directory.instrumentStart[1], 153600.0);
}

TEST(InstrumentDirectory, ReloadingKeepsNameSlotsOfOtherEntries) {
    test::MemoryDrive drive;
    drive.put("A:\\DISK1.GKH", ImageBuilder().entry(1, 2, "SONGS       ", 9).bytes());
    ImageReader reader(drive);
    reader.open("A:DISK1.GKH");
    test::TranscriptConsole screen;
    InstrumentDirectory directory;
    directory.instrumentNames[1] = "EARLIER";
    directory.instrumentStart[1] = 99;
    directory.loadAndList(reader, screen.console());
    // An entry of another type leaves the old name in its slot but sets the start to zero, so a
    // name alone does not prove that the slot holds an instrument of this disk.
    EXPECT_EQ(directory.instrumentNames[1], "EARLIER");
    EXPECT_EQ(directory.instrumentStart[1], 0.0);
    EXPECT_EQ(directory.instrumentCount, 2);
}

}  // namespace
}  // namespace wavecopy
