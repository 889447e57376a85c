// Failures in the middle of a collection: a hostile image, images that cannot be read, a disk that
// fills up, and the signals that end a run. The rest is still done, and no file is ever partial.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "BatchFixtures.h"

namespace wavecopy {
namespace {

using batchtest::entriesOf;
using batchtest::runWavecopy;
using scratch::ScratchDirectory;
using test::ImageBuilder;

// The largest length a wave header can hold: 16,780,752 bytes, all but 100 samples past the end of
// the file.
constexpr std::size_t longestWaveFile = 32 + 3 * ((16780752 + 3) / 4 + 1);

// One exportable wave among pointers that lead nowhere: instrument 1 has a second pointer of
// 0xFFFF, and instrument 2 has its block at 0xFFFF. The wave claims the longest length but stores
// only 100 samples, so nearly all of its export has no data behind it.
ImageBuilder hostile() {
    ImageBuilder image(false);
    image.instrument(1, "HOSTILE     ", 4)
        .instrument(2, "NOWHERE     ", 0xFFFF)
        .pointers(4, {0x20, 0xFFFF})
        .pointers(0xFFFF, {0x20})
        .wave(4, 0x20, test::LengthParts{0xFF, 0xFF, 0xFF}, "LONGEST     ",
              batchtest::samplesFor(100, 12));
    return image;
}

TEST(BatchFailures, HostileAndUnreadableImagesInTheMiddleAreReportedAndTheRestIsWritten) {
    ScratchDirectory root;
    root.makeDirectory("out");
    root.makeDirectory("FOLDER.GKH");
    batchtest::disk1().writeTo(root, "DISK1.GKH");
    hostile().writeTo(root, "HOSTILE.GKH");
    batchtest::damaged().writeTo(root, "DAMAGED.GKH");
    const std::vector<std::string> images = {root.pathOf("DISK1.GKH"), root.pathOf("FOLDER.GKH"),
                                             root.pathOf("HOSTILE.GKH"), root.pathOf("GONE.GKH"),
                                             root.pathOf("DAMAGED.GKH")};
    std::vector<std::string> arguments = {"--export", root.pathOf("out")};
    arguments.insert(arguments.end(), images.begin(), images.end());

    const auto result = runWavecopy(arguments);

    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.errors, "wavecopy: " + images[1] + ": Is a directory\n" +
                                 "wavecopy: " + images[3] + ": No such file or directory\n" +
                                 "wavecopy: " + images[4] +
                                 ": instrument 1 wave 3: " + batchtest::farPastTheEnd +
                                 "wavecopy: 7 files written, 0 already there, 2 failed\n");
    const auto waves = batchtest::listedWaves(images);
    ASSERT_EQ(waves.size(), 7u);
    for (const auto& wave : waves) {
        EXPECT_EQ(root.readFile("out/" + wave.file()).size(), wave.fileSize) << wave.file();
    }
    EXPECT_EQ(root.readFile("out/LONGEST.W99").size(), longestWaveFile);
    EXPECT_EQ(entriesOf(root.pathOf("out")).size(), 7u);
}

// Lines that standard output refused: the files are still written, and the end says what went
// wrong, as coreutils do.
// With both outputs in one log (`> log 2>&1`), a failure's line stands between the lines of the
// images before and after it, though a listing's lines wait in a buffer.
TEST(BatchFailures, OneLogOfBothOutputsReadsInOrder) {
    ScratchDirectory root;
    batchtest::disk1().writeTo(root, "DISK1.GKH");
    batchtest::oddNames().writeTo(root, "ODDNAMES.GKH");
    const std::string first = root.pathOf("DISK1.GKH");
    const std::string gone = root.pathOf("GONE.GKH");
    const std::string last = root.pathOf("ODDNAMES.GKH");

    // Listing the first image alone gives the exact text, header included, that the shared log
    // must begin with.
    const auto apart = runWavecopy({"--list", first});
    const auto log =
        testing::runProgramIntoOneLog(WAVECOPY_BINARY, {"--list", first, gone, last}, {}, "");

    EXPECT_EQ(log.exitStatus, 1);
    const std::string failure = "wavecopy: " + gone + ": No such file or directory\n";
    // Everything listed for the first image comes before the failure line. This is fatal so that
    // the searches below start from a known position.
    ASSERT_EQ(log.output.substr(0, apart.output.size() + failure.size()), apart.output + failure);
    EXPECT_EQ(log.output.find("wavecopy: ", apart.output.size() + failure.size()),
              std::string::npos);
    // The last instrument of the last image shows that the listing went on after the failure.
    EXPECT_NE(log.output.find(last + "\t3\tKICK+SNARE\t", apart.output.size()), std::string::npos);
}

TEST(BatchFailures, StandardOutputOnAFullDeviceEndsWithStatus1AndOneLine) {
    ScratchDirectory root;
    root.makeDirectory("out");
    batchtest::disk1().writeTo(root, "DISK1.GKH");

    // The arguments after the script become $0, $1 and $2, so the paths need no quoting inside it.
    // With exec the program replaces the shell, and the status seen is its own. Each write that
    // reaches /dev/full fails for lack of space.
    const auto result =
        testing::runProgram("/bin/sh",
                            {"-c", "exec \"$0\" --export \"$1\" \"$2\" > /dev/full",
                             WAVECOPY_BINARY, root.pathOf("out"), root.pathOf("DISK1.GKH")},
                            {}, "");

    EXPECT_EQ(result.exitStatus, 1);
    // No file failed, so the status of 1 comes from the write error alone, which is reported after
    // the summary.
    EXPECT_EQ(result.errors,
              "wavecopy: 3 files written, 0 already there, 0 failed\n"
              "wavecopy: write error: No space left on device\n");
    EXPECT_EQ(entriesOf(root.pathOf("out")).size(), 3u);
}

TEST(BatchFailures, AFullDiskFailsEachFileThatDoesNotFitAndLeavesNothingOfIt) {
    ScratchDirectory images;
    const std::string demo = images.pathOf("DEMO.GKH");
    ASSERT_EQ(std::system((std::string(WAVECOPY_BUILD_DIR) + "/make_demo_image " + demo).c_str()),
              0);
    // The images stay outside this 64 KiB file system, so only the exported files use up its
    // space.
    scratch::ScratchTmpfs out(64 * 1024);
    if (!out.mounted()) {
        GTEST_SKIP() << out.skipReason();
    }

    const auto result = runWavecopy({"--export", out.path(), demo});

    EXPECT_EQ(result.exitStatus, 1);
    std::string expectedErrors;
    std::size_t written = 0;
    const auto waves = batchtest::listedWaves({demo});
    // Which waves fit is not assumed: the folder decides, and output and errors must agree with
    // it. A file that exists must be whole and have its line; a missing one must have an error
    // instead, in the order of the listing.
    for (const auto& wave : waves) {
        const std::string line =
            demo + "\t" + wave.instrument() + "\t" + wave.wave() + "\t" + wave.file() + "\n";
        if (out.directory().exists(wave.file())) {
            EXPECT_EQ(out.directory().readFile(wave.file()).size(), wave.fileSize) << wave.file();
            EXPECT_NE(result.output.find(line), std::string::npos) << line;
            ++written;
        } else {
            EXPECT_EQ(result.output.find(line), std::string::npos) << line;
            expectedErrors += "wavecopy: " + demo + ": instrument " + wave.instrument() + " wave " +
                              wave.wave() + ": No space left on device\n";
        }
    }
    // At least one wave must fit and at least one must not, or one of the two branches above would
    // go unchecked.
    EXPECT_GT(written, 0u);
    EXPECT_LT(written, waves.size());
    EXPECT_EQ(result.errors, expectedErrors + "wavecopy: " + std::to_string(written) +
                                 (written == 1 ? " file" : " files") +
                                 " written, 0 already there, " +
                                 std::to_string(waves.size() - written) + " failed\n");
    // A partial or hidden remainder of a failed file would make this count larger than the number
    // written.
    EXPECT_EQ(entriesOf(out.path()).size(), written);
}

struct SignalCase {
    const char* name;
    int signalNumber;
    int exitStatus;
};

// GoogleTest finds this by argument type and prints the name in its messages instead of the raw
// bytes of the struct.
void PrintTo(const SignalCase& c, std::ostream* out) {
    *out << c.name;
}

class EndingSignal : public ::testing::TestWithParam<SignalCase> {};

// Six images of one longest wave each: long enough a run to be caught between its first file and
// its last.
TEST_P(EndingSignal, EndsTheRunWithItsStatusAndLeavesOnlyWholeFiles) {
    ScratchDirectory root;
    root.makeDirectory("out");
    std::vector<std::string> arguments = {"--export", root.pathOf("out")};
    for (int copy = 1; copy <= 6; ++copy) {
        const std::string name = "HOSTILE" + std::to_string(copy) + ".GKH";
        // All six images hold a wave of the same name, so the exports need six different file
        // names; the checks below therefore read the names from the folder.
        hostile().writeTo(root, name);
        arguments.push_back(root.pathOf(name));
    }
    testing::RunningProgram program(WAVECOPY_BINARY, arguments, {});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Polls until the first entry appears, so that the signal arrives while the export is under
    // way. The deadline keeps a program that writes nothing from hanging the test, and the
    // assertion after the loop then reports it.
    while (entriesOf(root.pathOf("out")).empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(entriesOf(root.pathOf("out")).empty());

    program.sendSignal(GetParam().signalNumber);
    const auto result = program.finish();

    EXPECT_EQ(result.exitStatus, GetParam().exitStatus);
    const auto entries = entriesOf(root.pathOf("out"));
    // Fewer than six files prove that the signal cut the run short.
    EXPECT_LT(entries.size(), 6u);
    for (const std::string& name : entries) {
        EXPECT_EQ(root.readFile("out/" + name).size(), longestWaveFile) << name;
        // Each image has one instrument with one wave to export, so each line ends in 1, 1 and the
        // file name.
        EXPECT_NE(result.output.find("\t1\t1\t" + name + "\n"), std::string::npos) << name;
    }
    // Each file its line, and the summary before the end.
    const std::size_t written = entries.size();
    EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), written);
    // Images the run never reached are not counted as failed.
    EXPECT_EQ(result.errors, "wavecopy: " + std::to_string(written) +
                                 (written == 1 ? " file" : " files") +
                                 " written, 0 already there, 0 failed\n");
}

// Each status is 128 plus the signal number, as a shell reports it; SIGINT is 2, hence 130. The
// last argument names each case in the test's full name, where only letters, digits and
// underscores are allowed.
INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal,
                         ::testing::Values(SignalCase{"Interrupt", SIGINT, 130},
                                           SignalCase{"Terminate", SIGTERM, 128 + SIGTERM},
                                           SignalCase{"HangUp", SIGHUP, 128 + SIGHUP},
                                           SignalCase{"UserSignal", SIGUSR1, 128 + SIGUSR1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wavecopy
