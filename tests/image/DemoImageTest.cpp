#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstddef>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "files/PosixFileSystem.h"
#include "image/ImageReader.h"
#include "image/InstrumentDirectory.h"
#include "image/WaveTable.h"
#include "support/HostScratch.h"
#include "support/TranscriptConsole.h"

namespace wavecopy {
namespace {

// The demo image the README starts the program on, read as the program reads it.
class DemoImage : public ::testing::TestWithParam<bool> {
  protected:
    void make() {
        const std::string command = std::string(WAVECOPY_BUILD_DIR) + "/make_demo_image '" +
                                    drive_.pathOf("DEMO.GKH") + "'" + (GetParam() ? " --tddf" : "");
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        reader_.open("A:DEMO.GKH");
        imageBase_ = reader_.readHeaderBase();
    }
    Text listWaves(int instrument) {
        test::TranscriptConsole screen;
        // Instrument starts count from the beginning of the disk data, so the header length is
        // added to get the position in the file.
        table_.loadAndList(reader_, screen.console(),
                           directory_.instrumentStart[instrument] + imageBase_);
        return screen.transcript();
    }

    // Members are initialised in the order of declaration: the drive's path goes into the file
    // system and the file system into the reader, so this order must stay.
    scratch::ScratchDirectory drive_;
    host::PosixFileSystem drives_{{{'A', drive_.path()}}, 'A'};
    ImageReader reader_{drives_};
    InstrumentDirectory directory_;
    WaveTable table_;
    double imageBase_ = 0;
};

TEST_P(DemoImage, ListsItsInstrumentsAndWaves) {
    make();
    EXPECT_EQ(imageBase_, GetParam() ? 58.0 : 0.0);
    test::TranscriptConsole screen;
    directory_.loadAndList(reader_, screen.console());
    EXPECT_EQ(screen.transcript(), " 1 SYNTH LEAD  " + Text(13, ' ') + " 2 BELL        " +
                                       Text(13, ' ') + " 4 STRING PAD  \n");
    EXPECT_EQ(directory_.instrumentCount, 5);

    EXPECT_EQ(listWaves(1),
              " 1 SINE 440     4000" + Text(8, ' ') + " 2 SAW.220      4000" + Text(8, ' '));
    EXPECT_EQ(listWaves(2),
              " 1 BELL DECAY   10000" + Text(7, ' ') + " 2 UNNAMED WS   1000" + Text(8, ' '));
    EXPECT_EQ(listWaves(4), " 1 PAD.LONG     49400" + Text(7, ' '));
    EXPECT_GT(table_.waveLengths[1] / 2, 131072);
}

INSTANTIATE_TEST_SUITE_P(Header, DemoImage, ::testing::Bool());

// A missing, unknown or contradictory argument is refused with the usage line, and no file is
// written for it.
TEST(DemoImageTool, RefusesAMissingOrUnknownArgument) {
    const std::string usage =
        "usage: make_demo_image OUTPUT [--tddf] [--variant N] [--format img|gkh|ede|cd [--hd | "
        "--blocks N] [--fragment] [--subdir] [--author] [--multidisk N] [--fill]]\n";
    for (const std::string arguments :
         {"", "--help", "-h", "OUT.GKH --tdf", "OUT.GKH --tddf more", "--tddf", "OUT.GKH --hd",
          "OUT.GKH --format zip", "OUT.GKH --format gkh --tddf", "OUT.GKH --format img --author",
          "OUT.GKH --format ede --blocks 5000", "OUT.GKH --format cd --hd --blocks 5000",
          "OUT.GKH --format cd --blocks 1331201", "OUT.GKH --format img --multidisk 1",
          "OUT --format efe"}) {
        scratch::ScratchDirectory directory;
        scratch::ScratchDirectory log;
        const std::string command = "cd '" + directory.path() + "' && '" + WAVECOPY_BUILD_DIR +
                                    "/make_demo_image' " + arguments + " 2>'" +
                                    log.pathOf("errors") + "'";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << arguments;
        EXPECT_EQ(WEXITSTATUS(status), 2) << arguments;
        EXPECT_EQ(log.readFile("errors"), usage) << arguments;
        for (const char* name : {"--help", "-h", "OUT.GKH", "--tddf", "OUT"}) {
            EXPECT_FALSE(directory.exists(name)) << arguments << " wrote " << name;
        }
    }
}

// The real disks: each container puts the ID block and the root directory where its layout says,
// and --multidisk writes one file per disk with the part number in each entry.
struct RealDemoCase {
    std::string arguments;
    std::vector<std::string> files;
    std::size_t size;                                  // of each file; 0: not checked
    std::function<std::size_t(std::size_t)> offsetOf;  // of a disk block
    std::vector<std::string> firstEntries;             // bytes 1 to 13 and 22 of root entry 0
};

std::size_t plainOffset(std::size_t block) {
    return 512 * block;
}

TEST(DemoImageTool, WritesRealDisksInEachContainer) {
    const auto gkh = [](std::size_t block) { return 131 + 512 * block; };
    // A sector of 2352 bytes carries four blocks behind 16 leading bytes: block 3 starts at 0 + 16
    // + 3 * 512 = 1552.
    const auto cd = [](std::size_t block) { return block / 4 * 2352 + 16 + block % 4 * 512; };
    const std::string lead = std::string("\x03SYNTH LEAD  ") + '\0';
    // In the DRUMS entry the literal is split after \x02 because D is a hex digit and would be
    // read into the escape. The zero byte is appended as a character, since a C string would end
    // at it.
    const std::vector<RealDemoCase> cases = {
        {"--format img", {"DEMO.IMG"}, 819200, plainOffset, {lead}},
        {"--format gkh --author", {"DEMO.IMG"}, 131 + 819200, gkh, {lead}},
        // Block 0 is blank and left out; the blocks behind it are stored up to the last file.
        {"--format ede", {"DEMO.IMG"}, 0, plainOffset, {lead}},
        {"--format ede --hd", {"DEMO.IMG"}, 0, plainOffset, {lead}},
        {"--format cd", {"DEMO.IMG"}, 1000 * 2352, cd, {lead}},
        {"--format cd --blocks 20000", {"DEMO.IMG"}, 5000 * 2352, cd, {lead}},
        {"--format img --subdir --fragment",
         {"DEMO.IMG"},
         819200,
         plainOffset,
         {std::string("\x02"
                      "DRUMS       ") +
          '\0'}},
        {"--format img --multidisk 3",
         {"DEMO1.IMG", "DEMO2.IMG", "DEMO3.IMG"},
         819200,
         plainOffset,
         {lead, "\x03STRING PAD  \x02", "\x03STRING PAD  \x03"}},
    };
    for (const RealDemoCase& c : cases) {
        SCOPED_TRACE(c.arguments);
        scratch::ScratchDirectory directory;
        const std::string command = std::string(WAVECOPY_BUILD_DIR) + "/make_demo_image '" +
                                    directory.pathOf("DEMO.IMG") + "' " + c.arguments;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        for (std::size_t k = 0; k < c.files.size(); ++k) {
            ASSERT_TRUE(directory.exists(c.files[k])) << c.files[k];
            const std::string image = directory.readFile(c.files[k]);
            if (c.size != 0) {
                EXPECT_EQ(image.size(), c.size) << c.files[k];
            }
            EXPECT_EQ(image.substr(c.offsetOf(1) + 38, 2), "ID") << c.files[k];
            const std::size_t entry = c.offsetOf(3);
            // Bytes 14 to 21 are left out of the comparison; the part number in byte 22 is glued
            // to type and name to make 14 characters.
            EXPECT_EQ(image.substr(entry + 1, 13) + image[entry + 22], c.firstEntries[k])
                << c.files[k];
        }
    }
}

}  // namespace
}  // namespace wavecopy
