#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "host/PosixFileSystem.h"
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
        table_.loadAndList(reader_, screen.console(),
                           directory_.instrumentStart[instrument] + imageBase_);
        return screen.transcript();
    }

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
    EXPECT_EQ(listWaves(2), " 1 BELL DECAY   10000" + Text(7, ' ') + " 2 UNNAMED WS   1000" +
                                Text(8, ' ') + " 3 CLICK        FFFFFFF0\n");
    EXPECT_EQ(listWaves(4), " 1 PAD.LONG     49400" + Text(7, ' '));
    EXPECT_GT(table_.waveLengths[1] / 2, 131072);
}

INSTANTIATE_TEST_SUITE_P(Header, DemoImage, ::testing::Bool());

// A missing or unknown argument is refused with the usage line, and no file is written for it.
TEST(DemoImageTool, RefusesAMissingOrUnknownArgument) {
    for (const std::string arguments :
         {"", "--help", "-h", "OUT.GKH --tdf", "OUT.GKH --tddf more", "--tddf"}) {
        scratch::ScratchDirectory directory;
        scratch::ScratchDirectory log;
        const std::string command = "cd '" + directory.path() + "' && '" + WAVECOPY_BUILD_DIR +
                                    "/make_demo_image' " + arguments + " 2>'" +
                                    log.pathOf("errors") + "'";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << arguments;
        EXPECT_EQ(WEXITSTATUS(status), 2) << arguments;
        EXPECT_EQ(log.readFile("errors"), "usage: make_demo_image OUTPUT [--tddf] [--variant N]\n")
            << arguments;
        for (const char* name : {"--help", "-h", "OUT.GKH", "--tddf"}) {
            EXPECT_FALSE(directory.exists(name)) << arguments << " wrote " << name;
        }
    }
}

}  // namespace
}  // namespace wavecopy
