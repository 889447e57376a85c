// The dialogue writing to FUSE file systems that have neither O_TMPFILE nor RENAME_NOREPLACE: a
// FAT image through fusefat and a directory bound by bindfs. The wave is written as to any disk,
// a full floppy is a full disk, and neither an ending signal nor a name made meanwhile leaves
// anything of the file. Skipped where /dev/fuse or the tools are missing.
#include <dirent.h>
#include <gtest/gtest.h>

#include <csignal>
#include <set>
#include <string>
#include <vector>

#include "support/FuseMount.h"
#include "support/HostScratch.h"
#include "support/ImageBuilder.h"
#include "support/ProgramRun.h"

namespace wavecopy {
namespace {

using scratch::ScratchDirectory;
using scratch::ScratchFuseMount;
using test::ImageBuilder;
using testing::usage;
using Kind = ScratchFuseMount::Kind;

// Leaves ample room for the long export: 3,000,000 bytes are 1,500,000 words, which make a file of
// a little over two megabytes. Those tests must not end in a full disk.
constexpr std::size_t imageKilobytes = 8192;

// One instrument with one wave of 65536 bytes named "TONE".
void writeImage(const ScratchDirectory& drive) {
    ImageBuilder image(false);
    image.instrument(1, "LEAD        ", 4).pointers(4, {0x20});
    // 32768 words of two bytes are the 65536 bytes given to the wave below; the two figures must
    // change together.
    std::vector<std::uint16_t> words(32768);
    for (std::size_t index = 0; index < words.size(); ++index) {
        // The product wraps at 65536 (index 68 gives 66436, stored as 900). As 977 is odd, no two
        // of the words are equal, so data written in the wrong place shows when the files are
        // compared.
        words[index] = static_cast<std::uint16_t>(index * 977);
    }
    image.wave(4, 0x20, 65536, "TONE        ", words);
    image.writeTo(drive, "DISK1.GKH");
}

std::vector<std::pair<std::string, std::string>> drivesFor(const std::string& a,
                                                           const std::string& b) {
    return {{"WAVECOPY_DRIVE_A", a}, {"WAVECOPY_DRIVE_B", b}};
}

// Hidden names are included, since a leftover of an unfinished export has one. The set makes
// comparisons independent of the directory's order.
std::set<std::string> entriesOf(const std::string& directory) {
    std::set<std::string> names;
    DIR* stream = ::opendir(directory.c_str());
    // A directory that could not be opened gives a null entry at once, so the loop is skipped and
    // the result is empty.
    while (const dirent* entry = stream != nullptr ? ::readdir(stream) : nullptr) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.insert(name);
        }
    }
    if (stream != nullptr) {
        ::closedir(stream);
    }
    return names;
}

// What the output holds from the first "Creating: " to the instrument menu after it.
std::string theExport(const std::string& output) {
    // Without "Creating: " the whole output is returned, which puts it in the failure message.
    // Without a later menu, `to` is npos and substr stops at the end of the text.
    const std::size_t from = output.find("Creating: ");
    const std::size_t to = output.find("Which Instrument", from);
    return from == std::string::npos ? output : output.substr(from, to - from);
}

bool endsWith(const std::string& text, const std::string& ending) {
    // The size test must come first: for a shorter text the subtraction would wrap to a huge
    // position and substr would throw.
    return text.size() >= ending.size() && text.substr(text.size() - ending.size()) == ending;
}

struct DialogueCase {
    std::string name;
    Kind kind;
    // Read by the signal test alone; the file system cases leave it at 0.
    int signalNumber = 0;
};

void PrintTo(const DialogueCase& c, std::ostream* out) {
    *out << c.name;
}

class FuseDialogue : public ::testing::TestWithParam<DialogueCase> {
  protected:
    void SetUp() override {
        if (!destination_.mounted()) {
            WAVECOPY_SKIP_UNMOUNTED(destination_);
        }
    }

    // Starts the export of a wave of 3,000,000 bytes, which takes a second or so through FUSE;
    // returns once its hidden file is there.
    void startLongExport() {
        ImageBuilder image(false);
        image.instrument(1, "LONG        ", 4).pointers(4, {0x20});
        // The words given cover only the first 128 bytes of the wave; the tests that use it check
        // what is left on the destination, not the exported samples.
        image.wave(4, 0x20, 3000000, "LONG        ", std::vector<std::uint16_t>(64, 0x1230));
        image.writeTo(source_, "DISK1.GKH");
        program_ = std::make_unique<testing::RunningProgram>(
            WAVECOPY_BINARY, std::vector<std::string>{"A:", "B:"},
            drivesFor(source_.path(), destination_.path()));
        // The input stays open after the wave number, and the test decides what follows: a signal,
        // or more answers.
        program_->send("DISK1\n1\n1\n");
        // The hidden entry shows that writing has begun while LONG.W99 does not exist yet, which
        // is the moment both callers need.
        ASSERT_TRUE(testing::waitForHiddenEntry(destination_.path())) << "the export did not begin";
    }

    ScratchDirectory source_;
    // GoogleTest sets the parameter before it constructs the fixture, so GetParam() may be used in
    // this initialiser.
    ScratchFuseMount destination_{GetParam().kind, imageKilobytes};
    // Declared last and so destroyed first, before the mount and the source directory that the
    // program works on.
    std::unique_ptr<testing::RunningProgram> program_;
};

// The same answers are run against an ordinary directory, and that run serves as the expected
// result for both transcript and file.
TEST_P(FuseDialogue, TheWaveIsWrittenAsToAPlainDirectory) {
    writeImage(source_);
    ScratchDirectory plain;
    const std::string answers = "DISK1\n1\n1\n0\n\n";
    const testing::ProgramResult onFuse = testing::runProgram(
        WAVECOPY_BINARY, {"A:", "B:"}, drivesFor(source_.path(), destination_.path()), answers);
    const testing::ProgramResult onPlain = testing::runProgram(
        WAVECOPY_BINARY, {"A:", "B:"}, drivesFor(source_.path(), plain.path()), answers);

    EXPECT_EQ(onFuse.exitStatus, 0) << onFuse.output;
    EXPECT_EQ(theExport(onFuse.output), theExport(onPlain.output));
    // Two runs that failed alike would also have equal transcripts; this makes sure that the
    // export was completed.
    EXPECT_NE(theExport(onFuse.output).find("Done:"), std::string::npos);
    EXPECT_EQ(entriesOf(destination_.path()), std::set<std::string>{"TONE.W99"});
    EXPECT_EQ(destination_.directory().readFile("TONE.W99"), plain.readFile("TONE.W99"));
    // Comes last because the checks above read through the mount.
    EXPECT_EQ(destination_.unmountAndCheck(), "");
}

using FuseDialogueSignal = FuseDialogue;

// The alias gives the fixture a second suite name, so this test gets only the cases that carry a
// signal. The expected status for SIGTERM is 128 + 15 = 143.
TEST_P(FuseDialogueSignal, WhileTheWaveIsWrittenEndsTheRunWith128PlusNAndLeavesNothing) {
    startLongExport();
    program_->sendSignal(GetParam().signalNumber);
    const testing::ProgramResult result = program_->finish();
    EXPECT_EQ(result.exitStatus, 128 + GetParam().signalNumber);
    EXPECT_EQ(result.output.find("Done:"), std::string::npos);
    EXPECT_TRUE(entriesOf(destination_.path()).empty());
    EXPECT_EQ(destination_.unmountAndCheck(), "");
}

TEST_P(FuseDialogue, AFileMadeWhileTheWaveIsWrittenIsNotReplaced) {
    startLongExport();
    // Made through the mount while the program still writes under its hidden name, so the clash
    // comes only when the finished file is to get its own name.
    destination_.directory().writeFile("LONG.W99", "made meanwhile");
    // These answers would leave the menus if the export succeeded, so even then the run would come
    // to an end and fail on the checks below.
    program_->send("0\n\n");
    const testing::ProgramResult result = program_->finish();
    EXPECT_TRUE(endsWith(result.output, "line: 10020 Error 75 \n" + usage)) << result.output;
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(destination_.directory().readFile("LONG.W99"), "made meanwhile");
    // The hidden file must be gone as well, not just kept from replacing the other one.
    EXPECT_EQ(entriesOf(destination_.path()), std::set<std::string>{"LONG.W99"});
}

INSTANTIATE_TEST_SUITE_P(FileSystems, FuseDialogue,
                         ::testing::Values(DialogueCase{"FatImage", Kind::fatImage},
                                           DialogueCase{"Bindfs", Kind::bindfs}),
                         [](const auto& info) { return info.param.name; });

// The FAT image is tried with one signal, and bindfs with eight.
INSTANTIATE_TEST_SUITE_P(Signals, FuseDialogueSignal,
                         ::testing::Values(DialogueCase{"FatTerminate", Kind::fatImage, SIGTERM},
                                           DialogueCase{"Terminate", Kind::bindfs, SIGTERM},
                                           DialogueCase{"HangUp", Kind::bindfs, SIGHUP},
                                           DialogueCase{"User1", Kind::bindfs, SIGUSR1},
                                           DialogueCase{"User2", Kind::bindfs, SIGUSR2},
                                           DialogueCase{"Alarm", Kind::bindfs, SIGALRM},
                                           DialogueCase{"VirtualAlarm", Kind::bindfs, SIGVTALRM},
                                           DialogueCase{"Profiling", Kind::bindfs, SIGPROF},
                                           DialogueCase{"CpuLimit", Kind::bindfs, SIGXCPU}),
                         [](const auto& info) { return info.param.name; });

// fusefat refuses the write to a full floppy with EPERM; the dialogue reports a full disk all the
// same, and the floppy holds what it held.
TEST(FuseFloppyDialogue, AFullFloppyIsADiskFullAndKeepsNothingOfTheFile) {
    ScratchFuseMount floppy(Kind::fatImage);
    if (!floppy.mounted()) {
        WAVECOPY_SKIP_UNMOUNTED(floppy);
    }
    floppy.fill("FILLER.BIN");
    ScratchDirectory source;
    writeImage(source);
    const testing::ProgramResult result = testing::runProgram(
        WAVECOPY_BINARY, {"A:", "B:"}, drivesFor(source.path(), floppy.path()), "DISK1\n1\n1\n");
    const std::size_t creating = result.output.find("Creating: ");
    ASSERT_NE(creating, std::string::npos) << result.output;
    EXPECT_EQ(result.output.substr(creating),
              "Creating: B:TONE.w99\nline: 10020 Error 61 \n" + usage);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(entriesOf(floppy.path()), std::set<std::string>{"FILLER.BIN"});
    EXPECT_EQ(floppy.unmountAndCheck(), "");
}

}  // namespace
}  // namespace wavecopy
