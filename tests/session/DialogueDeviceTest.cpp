// The dialogue against real device refusals: a write-protected destination (a tmpfs remounted
// read-only), a full one (a small tmpfs), a file-size limit, and standard output on a full device
// or a closed pipe.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "support/HostScratch.h"
#include "support/ImageBuilder.h"
#include "support/ProgramRun.h"

namespace wavecopy {
namespace {

using scratch::ScratchDirectory;
using scratch::ScratchTmpfs;
using test::ImageBuilder;

using testing::usage;
const std::string writeProtectPrompt = "Write protected disk. Hit <ret>.";

// One instrument with one wave of `waveBytes` bytes named "TONE".
void writeImage(const ScratchDirectory& drive, long long waveBytes) {
    ImageBuilder image(false);
    image.instrument(1, "LEAD        ", 4).pointers(4, {0x20});
    std::vector<std::uint16_t> words(static_cast<std::size_t>(waveBytes / 2));
    for (std::size_t index = 0; index < words.size(); ++index) {
        words[index] = static_cast<std::uint16_t>(index * 977);
    }
    image.wave(4, 0x20, waveBytes, "TONE        ", words);
    image.writeTo(drive, "DISK1.GKH");
}

std::vector<std::pair<std::string, std::string>> drivesFor(const std::string& a,
                                                           const std::string& b) {
    return {{"WAVECOPY_DRIVE_A", a}, {"WAVECOPY_DRIVE_B", b}};
}

// What the output holds from the first "Creating: " on.
std::string fromCreating(const std::string& output) {
    const std::size_t at = output.find("Creating: ");
    return at == std::string::npos ? output : output.substr(at);
}

TEST(DialogueDevices, WriteProtectCycleRunsUntilTheDiskIsWritable) {
    ScratchDirectory source;
    writeImage(source, 64);
    ScratchTmpfs destination(1 << 20);
    if (!destination.mounted()) {
        GTEST_SKIP() << destination.skipReason();
    }
    ASSERT_TRUE(destination.remountReadOnly());
    testing::RunningProgram program(WAVECOPY_BINARY, {"A:", "B:"},
                                    drivesFor(source.path(), destination.path()));
    program.send("DISK1\n1\n1\n");
    ASSERT_TRUE(program.waitForOutput(writeProtectPrompt, 1));
    program.send("\n");
    ASSERT_TRUE(program.waitForOutput(writeProtectPrompt, 2));
    ASSERT_TRUE(destination.remountWritable());
    program.send("\n");
    ASSERT_TRUE(program.waitForOutput("Which Instrument by number? ", 2));
    program.send("0\n\n");
    const testing::ProgramResult result = program.finish();

    // Each attempt: the prompt, the probe (its header shows, as output is not a screen), the
    // writing's empty line ending the prompt's line, and "Creating: " with the same name again.
    const std::string attempt = "Creating: B:TONE.w99\n" + writeProtectPrompt + "B:\\\n\n";
    const std::string expected = attempt + attempt + "Creating: B:TONE.w99\n\nDone:34       40\n\n";
    EXPECT_EQ(fromCreating(result.output).substr(0, expected.size()), expected);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(destination.directory().readFile("TONE.W99").size(), 32u + 3 * 17);
}

TEST(DialogueDevices, InputEndingAtTheWriteProtectPromptIsAnUnrecoverableFailure) {
    ScratchDirectory source;
    writeImage(source, 64);
    ScratchTmpfs destination(1 << 20);
    if (!destination.mounted()) {
        GTEST_SKIP() << destination.skipReason();
    }
    ASSERT_TRUE(destination.remountReadOnly());
    const testing::ProgramResult result =
        testing::runProgram(WAVECOPY_BINARY, {"A:", "B:"},
                            drivesFor(source.path(), destination.path()), "DISK1\n1\n1\n");
    EXPECT_EQ(fromCreating(result.output),
              "Creating: B:TONE.w99\n" + writeProtectPrompt +
                  "\nInput past end of file in line 30000 of module WAVECOPY at address "
                  "3000:0003\n");
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_FALSE(destination.directory().exists("TONE.W99"));
}

// A run whose writing the destination stops: the report of a full disk, and no file left.
void expectDiskFullAndNoFile(const testing::ProgramResult& result, const std::string& destination) {
    EXPECT_EQ(fromCreating(result.output), "Creating: B:TONE.w99\nline: 10020 Error 61 \n" + usage);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(std::filesystem::is_empty(destination));
}

TEST(DialogueDevices, FullDestinationLeavesNoFile) {
    ScratchDirectory source;
    writeImage(source, 65536);
    ScratchTmpfs destination(16384);
    if (!destination.mounted()) {
        GTEST_SKIP() << destination.skipReason();
    }
    expectDiskFullAndNoFile(
        testing::runProgram(WAVECOPY_BINARY, {"A:", "B:"},
                            drivesFor(source.path(), destination.path()), "DISK1\n1\n1\n"),
        destination.path());
}

// A file-size limit stops the writing as a full disk does; the file it cut short is gone.
TEST(DialogueDevices, FileSizeLimitLeavesNoFile) {
    ScratchDirectory source;
    writeImage(source, 65536);
    ScratchDirectory destination;
    expectDiskFullAndNoFile(
        testing::runProgram("/bin/sh", {"-c", "ulimit -f 16 && exec \"$0\" A: B:", WAVECOPY_BINARY},
                            drivesFor(source.path(), destination.path()), "DISK1\n1\n1\n"),
        destination.path());
}

// Standard output that takes nothing: the dialogue runs as ever, the export is made, and the end
// says what went wrong, as coreutils do.
TEST(DialogueDevices, StandardOutputOnAFullDeviceEndsWithStatus1AndOneLine) {
    ScratchDirectory source;
    writeImage(source, 64);
    ScratchDirectory destination;
    const testing::ProgramResult result =
        testing::runProgram("/bin/sh", {"-c", "exec \"$0\" A: B: > /dev/full", WAVECOPY_BINARY},
                            drivesFor(source.path(), destination.path()), "DISK1\n1\n1\n0\n\n");
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.errors, "wavecopy: write error: No space left on device\n");
    EXPECT_EQ(destination.readFile("TONE.W99").size(), 32u + 3 * 17);
}

// A reader that has gone away ends the program by SIGPIPE, the default, at its first write.
TEST(DialogueDevices, AClosedPipeEndsTheProgramBySigpipe) {
    ScratchDirectory source;
    writeImage(source, 64);
    ScratchDirectory destination;
    int output[2];
    ASSERT_EQ(::pipe(output), 0);
    ::close(output[0]);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(output[1], STDOUT_FILENO);
        ::dup2(::open("/dev/null", O_RDONLY), STDIN_FILENO);
        ::setenv("WAVECOPY_DRIVE_A", source.path().c_str(), 1);
        ::setenv("WAVECOPY_DRIVE_B", destination.path().c_str(), 1);
        ::execl(WAVECOPY_BINARY, WAVECOPY_BINARY, "A:", "B:", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(output[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGPIPE);
}

}  // namespace
}  // namespace wavecopy
