// --export into FUSE file systems that have neither O_TMPFILE nor RENAME_NOREPLACE: a FAT image
// through fusefat and a directory bound by bindfs. Every wave is written as into a plain folder,
// existing names are never replaced, a full floppy fails each file as a full disk, and every
// ending signal leaves only whole files, with 128 + n. Skipped where /dev/fuse or the tools are
// missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BatchFixtures.h"
#include "support/FuseMount.h"

namespace wavecopy {
namespace {

using batchtest::entriesOf;
using batchtest::runWavecopy;
using scratch::ScratchDirectory;
using scratch::ScratchFuseMount;
using Kind = ScratchFuseMount::Kind;

constexpr std::size_t imageKilobytes = 8192;

// A wave of 3,000,000 bytes: a file that takes a while to make and to write.
constexpr long long longWaveBytes = 3000000;
constexpr std::size_t longWaveFile = 32 + 3 * ((longWaveBytes + 3) / 4 + 1);

std::string demoImage(const ScratchDirectory& folder) {
    const std::string path = folder.pathOf("DEMO.GKH");
    const std::string command = std::string(WAVECOPY_BUILD_DIR) + "/make_demo_image " + path;
    return std::system(command.c_str()) == 0 ? path : "";
}

void writeLongImage(const ScratchDirectory& folder, const std::string& name) {
    test::ImageBuilder image(false);
    image.instrument(1, "LONG        ", 4).pointers(4, {0x20});
    image.wave(4, 0x20, longWaveBytes, "LONG        ", batchtest::samplesFor(64, 13));
    image.writeTo(folder, name);
    // The image holds the whole wave (as zeros past the samples given), as a sparse file.
    std::filesystem::resize_file(folder.pathOf(name), longWaveBytes + 65536);
}

class FuseExport : public ::testing::TestWithParam<Kind> {
  protected:
    void SetUp() override {
        if (!out_.mounted()) {
            WAVECOPY_SKIP_UNMOUNTED(out_);
        }
    }

    ScratchDirectory images_;
    ScratchFuseMount out_{GetParam(), imageKilobytes};
};

TEST_P(FuseExport, EveryWaveIsWrittenAsIntoAPlainFolderAndFoundThereAgain) {
    const std::string demo = demoImage(images_);
    ASSERT_FALSE(demo.empty());
    ScratchDirectory plain;

    const auto onFuse = runWavecopy({"--export", out_.path(), demo});
    const auto onPlain = runWavecopy({"--export", plain.path(), demo});
    EXPECT_EQ(onFuse.exitStatus, 0) << onFuse.errors;
    EXPECT_EQ(onFuse.output, onPlain.output);
    EXPECT_EQ(onFuse.errors, onPlain.errors);
    const auto names = entriesOf(plain.path());
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(entriesOf(out_.path()), names);

    // Again into the same folder: every file is found there, read back through the mount and left
    // as it is.
    const auto again = runWavecopy({"--export", out_.path(), demo});
    EXPECT_EQ(again.exitStatus, 0) << again.errors;
    EXPECT_EQ(again.output, onPlain.output);
    EXPECT_EQ(again.errors, "wavecopy: 0 files written, " + std::to_string(names.size()) +
                                " already there, 0 failed\n");
    EXPECT_EQ(entriesOf(out_.path()), names);
    for (const std::string& name : names) {
        EXPECT_EQ(out_.directory().readFile(name), plain.readFile(name)) << name;
    }
    EXPECT_EQ(out_.unmountAndCheck(), "");
}

INSTANTIATE_TEST_SUITE_P(FileSystems, FuseExport, ::testing::Values(Kind::fatImage, Kind::bindfs),
                         [](const auto& info) { return std::string(kindName(info.param)); });

// fusefat refuses each write to the full floppy with EPERM; each file fails as on a full disk,
// and the floppy keeps only what it held.
TEST(FuseFloppyExport, AFullFloppyFailsEachFileAsAFullDiskAndKeepsNothingOfThem) {
    ScratchFuseMount floppy(Kind::fatImage);
    if (!floppy.mounted()) {
        WAVECOPY_SKIP_UNMOUNTED(floppy);
    }
    floppy.fill("FILLER.BIN");
    ScratchDirectory images;
    const std::string demo = demoImage(images);
    ASSERT_FALSE(demo.empty());

    const auto result = runWavecopy({"--export", floppy.path(), demo});

    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.output, "");
    std::string expected;
    const auto waves = batchtest::listedWaves({demo});
    for (const auto& wave : waves) {
        expected += "wavecopy: " + demo + ": instrument " + wave.instrument() + " wave " +
                    wave.wave() + ": No space left on device\n";
    }
    expected +=
        "wavecopy: 0 files written, 0 already there, " + std::to_string(waves.size()) + " failed\n";
    EXPECT_EQ(result.errors, expected);
    EXPECT_EQ(entriesOf(floppy.path()), std::set<std::string>{"FILLER.BIN"});
    EXPECT_EQ(floppy.unmountAndCheck(), "");
}

struct SignalCase {
    std::string name;
    Kind kind;
    int signalNumber;
};

void PrintTo(const SignalCase& c, std::ostream* out) {
    *out << c.name;
}

class FuseExportSignal : public ::testing::TestWithParam<SignalCase> {};

// The signal comes while a hidden file is being made: the run ends by it, and what it leaves are
// whole files only.
TEST_P(FuseExportSignal, EndsTheRunWith128PlusNAndLeavesOnlyWholeFiles) {
    ScratchFuseMount out(GetParam().kind, imageKilobytes);
    if (!out.mounted()) {
        WAVECOPY_SKIP_UNMOUNTED(out);
    }
    ScratchDirectory images;
    std::vector<std::string> arguments = {"--export", out.path()};
    for (const std::string name : {"LONG1.GKH", "LONG2.GKH"}) {
        writeLongImage(images, name);
        arguments.push_back(images.pathOf(name));
    }
    testing::RunningProgram program(WAVECOPY_BINARY, arguments, {});
    // Held mid-file, so that the signal lands inside the export however fast it runs.
    ASSERT_TRUE(testing::stopWhileWritingHiddenFile(program.pid(), out.path()))
        << "the export did not begin";

    program.sendSignal(GetParam().signalNumber);
    ::kill(program.pid(), SIGCONT);
    const auto result = program.finish();

    EXPECT_EQ(result.exitStatus, 128 + GetParam().signalNumber);
    const std::set<std::string> written = entriesOf(out.path());
    for (const std::string& name : written) {
        EXPECT_NE(name[0], '.') << name;
        EXPECT_EQ(out.directory().readFile(name).size(), longWaveFile) << name;
    }
    // A signal the run defers lets the file under way be finished and named, with its line and the
    // summary; its hidden file is not taken from under it.
    if (GetParam().signalNumber != SIGRTMIN) {
        EXPECT_FALSE(written.empty());
        EXPECT_EQ(
            static_cast<std::size_t>(std::count(result.output.begin(), result.output.end(), '\n')),
            written.size());
        EXPECT_EQ(result.errors, "wavecopy: " + std::to_string(written.size()) +
                                     (written.size() == 1 ? " file" : " files") +
                                     " written, 0 already there, 0 failed\n");
    }
    EXPECT_EQ(out.unmountAndCheck(), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, FuseExportSignal,
                         ::testing::Values(SignalCase{"FatTerminate", Kind::fatImage, SIGTERM},
                                           SignalCase{"Terminate", Kind::bindfs, SIGTERM},
                                           SignalCase{"HangUp", Kind::bindfs, SIGHUP},
                                           SignalCase{"Quit", Kind::bindfs, SIGQUIT},
                                           SignalCase{"User1", Kind::bindfs, SIGUSR1},
                                           SignalCase{"User2", Kind::bindfs, SIGUSR2},
                                           SignalCase{"Alarm", Kind::bindfs, SIGALRM},
                                           SignalCase{"VirtualAlarm", Kind::bindfs, SIGVTALRM},
                                           SignalCase{"Profiling", Kind::bindfs, SIGPROF},
                                           SignalCase{"CpuLimit", Kind::bindfs, SIGXCPU},
                                           SignalCase{"RealTime", Kind::bindfs, SIGRTMIN}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace wavecopy
