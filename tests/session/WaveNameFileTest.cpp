// Names as EPS users give them, exported by the real program onto a real directory: each gives a
// file that exists under its mapped name and that SoX reads as a TX16W wave.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/HostScratch.h"
#include "support/ImageBuilder.h"
#include "support/NeededTool.h"
#include "support/ProgramRun.h"

namespace wavecopy {
namespace {

using namespace std::string_literals;
using scratch::ScratchDirectory;

constexpr long long waveBytes = 64;
// The export has one pair of samples more than the data needs, at 3 bytes a pair: (64 + 3) / 4 + 1
// = 17 pairs, so each file is 32 + 51 = 83 bytes long.
constexpr std::size_t pairs = (waveBytes + 3) / 4 + 1;

// One wave name in its three forms. The table name is the full 12 bytes, with its padding of
// blanks or NULs.
struct NamedWave {
    std::string tableName;
    std::string shownName;  // after "Creating: "
    std::string hostName;   // the file on the destination
};

// Each replaced character becomes one underscore and the padding at the end is dropped: in the
// last row the byte 0x82, < and > give TOM__1_. The rows with NULs need the s suffix, since a
// plain literal would end at its first NUL.
const std::vector<NamedWave> namedWaves{
    {"PNO+STR     ", "B:PNO_STR.w99", "PNO_STR.W99"},
    {"GTR/BASS    ", "B:GTR_BASS.w99", "GTR_BASS.W99"},
    {"HAT*OPEN    ", "B:HAT_OPEN.w99", "HAT_OPEN.W99"},
    {"A:B         ", "B:A_B.w99", "A_B.W99"},
    {"KICK\0\0\0\0\0\0\0\0"s, "B:KICK.w99", "KICK.W99"},
    {"SN\\RE? \0 \0  "s, "B:SN_RE_.w99", "SN_RE_.W99"},
    {"TOM\x82<1>     ", "B:TOM__1_.w99", "TOM__1_.W99"},
};

TEST(WaveNameFiles, EveryTableNameGivesAFileSoxReads) {
    WAVECOPY_REQUIRE_TOOL("sox", "sox");
    ScratchDirectory source;
    ScratchDirectory destination;
    test::ImageBuilder image(false);
    std::vector<std::uint16_t> pointers;
    for (std::size_t index = 0; index < namedWaves.size(); ++index) {
        pointers.push_back(static_cast<std::uint16_t>(0x20 * (index + 1)));
    }
    image.instrument(1, "NAMES       ", 4).pointers(4, pointers);
    std::vector<std::uint16_t> words(waveBytes / 2 + 4, 0x4560);
    std::string answers = "DISK1\n";
    for (std::size_t index = 0; index < namedWaves.size(); ++index) {
        image.wave(4, pointers[index], waveBytes, namedWaves[index].tableName, words);
        answers += "1\n" + std::to_string(index + 1) + "\n";
    }
    image.writeTo(source, "DISK1.GKH");

    const testing::ProgramResult result = testing::runProgram(
        WAVECOPY_BINARY, {"A:", "B:"},
        {{"WAVECOPY_DRIVE_A", source.path()}, {"WAVECOPY_DRIVE_B", destination.path()}},
        answers + "0\n\n");
    EXPECT_EQ(result.exitStatus, 0) << result.output;

    for (const NamedWave& wave : namedWaves) {
        SCOPED_TRACE(wave.hostName);
        EXPECT_NE(result.output.find("Length: 40 of " + wave.tableName + "\n"), std::string::npos);
        EXPECT_NE(result.output.find("\nCreating: " + wave.shownName + "\n\nDone:"),
                  std::string::npos);
        ASSERT_TRUE(destination.exists(wave.hostName));
        EXPECT_EQ(destination.readFile(wave.hostName).size(), 32 + 3 * pairs);
        const std::string command = "sox -t txw '" + destination.pathOf(wave.hostName) +
                                    "' -t raw -e signed -b 16 -L '" +
                                    destination.pathOf("decoded.raw") + "' 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        EXPECT_EQ(destination.readFile("decoded.raw").size(), 2 * 2 * pairs);
    }
    EXPECT_EQ(result.output.find("This is an unnamed wave"), std::string::npos);
}

// A name of blanks and NULs leaves nothing to name a file after: the dialogue asks for the name as
// for an unnamed wave, and writes the file under the name given.
TEST(WaveNameFiles, ANameThatCleansToNothingIsAskedFor) {
    ScratchDirectory source;
    ScratchDirectory destination;
    // Both names fill the 12 bytes, one with blanks alone and one with blanks and NULs mixed.
    const std::vector<std::string> blankNames = {std::string(12, ' '), " \0 \0  \0\0    "s};
    test::ImageBuilder image(false);
    image.instrument(1, "BLANKS      ", 4).pointers(4, {0x20, 0x40});
    const std::vector<std::uint16_t> words(waveBytes / 2 + 4, 0x4560);
    image.wave(4, 0x20, waveBytes, blankNames[0], words);
    image.wave(4, 0x40, waveBytes, blankNames[1], words);
    image.writeTo(source, "DISK1.GKH");

    // Here each wave number is followed by the answer to the name prompt.
    const testing::ProgramResult result = testing::runProgram(
        WAVECOPY_BINARY, {"A:", "B:"},
        {{"WAVECOPY_DRIVE_A", source.path()}, {"WAVECOPY_DRIVE_B", destination.path()}},
        "DISK1\n1\n1\nfirst\n1\n2\nsecond\n0\n\n");

    EXPECT_EQ(result.exitStatus, 0) << result.output;
    EXPECT_EQ(result.errors, "");
    for (std::size_t index = 0; index < blankNames.size(); ++index) {
        const std::string name = index == 0 ? "first" : "second";
        SCOPED_TRACE(name);
        EXPECT_NE(
            result.output.find("Length: 40 of " + blankNames[index] +
                               "\nThis is an unnamed wave.  What name to use? " + name + "\n"),
            std::string::npos);
        // The dialogue shows the name as typed, while the file on the host is in upper case:
        // "first" gives FIRST.W99.
        EXPECT_NE(result.output.find("\nCreating: B:" + name + ".w99\n\nDone:"), std::string::npos);
        EXPECT_EQ(destination.readFile(name == "first" ? "FIRST.W99" : "SECOND.W99").size(),
                  32 + 3 * pairs);
    }
    EXPECT_EQ(result.output.find("Error 75"), std::string::npos);
}

}  // namespace
}  // namespace wavecopy
