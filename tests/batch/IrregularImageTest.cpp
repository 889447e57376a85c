// Images that are no regular files, among others that are: a FIFO nobody writes to, a character
// device and a socket. Each is refused in one line, the run goes on, and it ends with 1.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "BatchFixtures.h"

namespace wavecopy {
namespace {

using batchtest::entriesOf;
using batchtest::runWavecopy;
using scratch::ScratchDirectory;

TEST(IrregularImages, AreRefusedAsNoRegularFilesAndTheOthersAreStillDone) {
    ScratchDirectory root;
    root.makeDirectory("out");
    batchtest::disk1().writeTo(root, "DISK1.GKH");
    batchtest::oddNames().writeTo(root, "ODD.GKH");
    const std::string fifo = root.pathOf("PIPE.GKH");
    // Opening a FIFO for reading normally blocks until a writer comes, and none does here, so a
    // run that simply opened it would hang.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string socketPath = root.pathOf("SOCKET.GKH");
    const int listener = scratch::boundSocketAt(socketPath);
    ASSERT_GE(listener, 0);
    const std::vector<std::string> regular = {root.pathOf("DISK1.GKH"), root.pathOf("ODD.GKH")};
    // Counted from the regular images alone, this is the number of files the export must write; a
    // count of zero would let the checks below pass on nothing.
    const std::size_t waves = batchtest::listedWaves(regular).size();
    ASSERT_GT(waves, 0u);

    for (const std::string mode : {"--list", "--export"}) {
        SCOPED_TRACE(mode);
        std::vector<std::string> arguments = {mode};
        if (mode == "--export") {
            arguments.push_back(root.pathOf("out"));
        }
        // The three irregular paths stand between the regular images, so output for the last image
        // shows that the run went on past them.
        arguments.insert(arguments.end(), {regular[0], fifo, "/dev/null", socketPath, regular[1]});

        const auto result = runWavecopy(arguments);

        EXPECT_EQ(result.exitStatus, 1);
        // Refusals are expected in argument order and alike in both modes.
        const std::string refusals = "wavecopy: " + fifo + ": not a regular file\n" +
                                     "wavecopy: /dev/null: not a regular file\n" +
                                     "wavecopy: " + socketPath + ": not a regular file\n";
        if (mode == "--export") {
            // Each refused image counts as one failure, hence 3; the plural "files" fits only
            // while waves is above 1.
            EXPECT_EQ(result.errors, refusals + "wavecopy: " + std::to_string(waves) +
                                         " files written, 0 already there, 3 failed\n");
        } else {
            EXPECT_EQ(result.errors, refusals);
        }
        EXPECT_NE(result.output.find(regular[1]), std::string::npos);
    }
    // One file for each wave, so the refused images left nothing in the folder.
    EXPECT_EQ(entriesOf(root.pathOf("out")).size(), waves);
    ::close(listener);
}

}  // namespace
}  // namespace wavecopy
