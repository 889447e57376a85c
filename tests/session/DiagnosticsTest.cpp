// The lines on standard error beside the dialogue: each failure that ends the program names what
// was being done, with a hint where one helps, while standard output stays the DOS transcript byte
// for byte. The real binary runs on temporary directories (and small or read-only tmpfs) as drives.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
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
// Matches real output only after withFreeSpaceHidden has put N in place of the byte count.
const std::string imageListing = "A:\\\nDISK1   .GKH      \n N Bytes free\n";
// The typed answer is part of the transcript because the program echoes it. The directory is
// listed a second time once the name is entered, then a form feed clears the way for the menu.
const std::string openDisk1 = "Open? DISK1\n" + imageListing + "\f";
// The entry has 3 + 12 = 15 columns, and 13 blanks fill it up to 28, the width of two print zones.
const std::string leadMenu =
    " 1 LEAD        " + std::string(13, ' ') + "\nWhich Instrument by number? ";

// toneLength is the length in hex as the listing prints it. The entry is 16 columns plus that
// text, padded to 28: "40" gets 10 blanks, "10000" gets 7. The text must not exceed 12 characters,
// or the unsigned subtraction wraps around.
std::string leadWaves(const std::string& toneLength) {
    const std::string tone = " 2 TONE         " + toneLength;
    return "\fWaves from LEAD        \n\n 1 UNNAMED WS   10" + std::string(10, ' ') + tone +
           std::string(28 - tone.size(), ' ') + "\n\nWhat Wave by number? ";
}

// Up to the writing of TONE.W99, which is wave 2.
std::string toTone(const std::string& toneLength, const std::string& samples) {
    // The two arguments describe the same wave, first as bytes in hex, then as two-byte samples in
    // decimal with the blank that follows a printed number. 64 bytes are "40" and "32 "; 65536
    // bytes are "10000" and "32768 ".
    return imageListing + openDisk1 + leadMenu + "1\n" + leadWaves(toneLength) +
           "2\nLength: " + toneLength + " of TONE        \nLength: " + samples +
           "\nLocated at D20\n";
}

// The count depends on the host's file system and may change between runs, so it cannot be
// compared. The pattern needs the whole phrase up to the line end, which leaves other numbers in
// the transcript as they are.
std::string withFreeSpaceHidden(const std::string& output) {
    return std::regex_replace(output, std::regex(" [0-9]+ Bytes free\n"), " N Bytes free\n");
}

// Instrument LEAD: an unnamed wave of 16 bytes, then TONE of `toneBytes`.
void writeDisk1(const ScratchDirectory& drive, long long toneBytes) {
    // Menu answer 1 selects LEAD; wave answer 1 then leads to the prompt for a name and answer 2
    // to TONE. toneBytes should be even, since the samples are made as toneBytes / 2 words.
    ImageBuilder image(false);
    image.instrument(1, "LEAD        ", 4).pointers(4, {0x20, 0x40});
    image.wave(4, 0x20, 16, "UNNAMED WS  ", std::vector<std::uint16_t>(8, 0x1111));
    image.wave(4, 0x40, toneBytes, "TONE        ",
               std::vector<std::uint16_t>(static_cast<std::size_t>(toneBytes / 2), 0x2222));
    image.writeTo(drive, "DISK1.GKH");
}

// What drive B: stands for in a run. The last two kinds need a tmpfs of their own, because a plain
// scratch directory can neither be filled up nor remounted read-only.
enum class Destination { directory, directoryWithTone, fullDisk, writeProtected };

// One run of the program: how it is set up, what is typed, and the exact results expected from it.
struct Failure {
    // Becomes part of the test's name, so it must be unique in the table and made of letters and
    // digits.
    const char* name;
    std::vector<std::string> arguments;
    // The whole of standard input. When it runs out before the dialogue is over, the next prompt
    // meets the end of input, which the InputEnds rows rely on.
    std::string input;
    Destination destination;
    // 0 means that no image is written and drive A: stays empty.
    long long toneBytes;
    // Written with the free space already hidden, as the test compares it.
    std::string expectedOutput;
    std::string expectedErrors;
    int expectedStatus;
};

// GoogleTest finds this overload through the namespace of Failure and then shows the row's name in
// messages instead of a dump of its bytes.
void PrintTo(const Failure& failure, std::ostream* out) {
    *out << failure.name;
}

// Appears twice on standard error when the drive is used: first in a warning, then as the subject
// of the failure. If the drive is named but not reached, the warning stands alone.
const std::string driveQNotSet = "drive Q: is not set (set WAVECOPY_DRIVE_Q to a directory)";

// The strings used here must be defined above, since objects in one source file are initialised in
// order. Rows that end in an error expect the DOS message on standard output and its explanation
// on standard error, with status 1. An empty Open? entry is a normal end with status 0, and a
// break typed in mid-line gives 130 with nothing on standard error.
// MissingDriveWarnedOnceAcrossARestart answers 0 at the menu, which leads back to Open?, and
// expects no second warning there.
const std::vector<Failure> failures = {
    {"UnsetSourceDrive",
     {"Q:", "B:"},
     "",
     Destination::directory,
     64,
     "line: 0 Error 68 \n" + usage,
     "wavecopy: warning: " + driveQNotSet + "\nwavecopy: " + driveQNotSet +
         ": Device unavailable\n",
     1},
    {"UnsetDestinationDrive",
     {"A:", "Q:"},
     "DISK1\n1\n2\n",
     Destination::directory,
     64,
     toTone("40", "32 ") + "\nCreating: Q:TONE.w99\nline: 10020 Error 68 \n" + usage,
     "wavecopy: warning: " + driveQNotSet + "\nwavecopy: " + driveQNotSet +
         ": Device unavailable\n",
     1},
    {"MissingDriveWarnedOnceAcrossARestart",
     {"A:", "Q:"},
     "DISK1\n0\n\n",
     Destination::directory,
     64,
     imageListing + openDisk1 + leadMenu + "0\n\f" + imageListing + "Open? \n" + usage,
     "wavecopy: warning: " + driveQNotSet + "\n",
     0},
    {"NoDiskImage",
     {"a:", "B:"},
     "",
     Destination::directory,
     0,
     "A:\\\nline: 0 Error 53 \n" + usage,
     "wavecopy: A:*.G??: File not found (no disk images on drive A:)\n",
     1},
    {"MissingImage",
     {"A:", "B:"},
     "nope\n",
     Destination::directory,
     64,
     imageListing + "Open? nope\nA:\\\nline: 0 Error 53 \n" + usage,
     "wavecopy: A:NOPE.GKH: File not found\n",
     1},
    {"FullDisk",
     {"A:", "B:"},
     "DISK1\n1\n2\n",
     Destination::fullDisk,
     65536,
     toTone("10000", "32768 ") + "B:\\\n\nCreating: B:TONE.w99\nline: 10020 Error 61 \n" + usage,
     "wavecopy: B:\\TONE.W99: Disk full\n",
     1},
    {"BadName",
     {"A:", "B:"},
     "DISK1\n1\n1\nki+ck\n",
     Destination::directory,
     64,
     imageListing + openDisk1 + leadMenu + "1\n" + leadWaves("40") +
         "1\nLength: 10 of UNNAMED WS  \nThis is an unnamed wave.  What name to use? ki+ck\n"
         "Length: 8 \nLocated at B20\n\nCreating: B:ki+ck.w99\nline: 10020 Error 64 \n" +
         usage,
     "wavecopy: B:\\KI+CK.W99: Bad file name (not a DOS file name)\n",
     1},
    {"NoBlankOnTheCommandLine",
     {"A:"},
     "",
     Destination::directory,
     64,
     "line: 0 Error 5 \n" + usage,
     "wavecopy: command line: Illegal function call (give a source and a destination drive, as "
     "in 'wavecopy A: B:')\n",
     1},
    {"InputEndsAtTheMenu",
     {"A:", "B:"},
     "DISK1\n",
     Destination::directory,
     64,
     imageListing + openDisk1 + leadMenu + "line: 0 Error 62 \n" + usage,
     "wavecopy: standard input: Input past end of file (no answer for \"Which Instrument by "
     "number\")\n",
     1},
    {"InputEndsAtTheRenamePrompt",
     {"A:", "B:"},
     "DISK1\n1\n2\n",
     Destination::directoryWithTone,
     64,
     toTone("40", "32 ") + "B:\\\nTONE    .W99      \n N Bytes free\n" +
         "File exists.  What new name to use?? line: 10000 Error 62 \n" + usage,
     "wavecopy: B:\\TONE.W99 exists; the next input line names the new file\n"
     "wavecopy: standard input: Input past end of file (no answer for \"File exists.  What new "
     "name to use?\")\n",
     1},
    {"InputEndsAtTheWriteProtectPrompt",
     {"A:", "B:"},
     "DISK1\n1\n2\n",
     Destination::writeProtected,
     64,
     toTone("40", "32 ") +
         "B:\\\n\nCreating: B:TONE.w99\nWrite protected disk. Hit <ret>.\nInput past end of file "
         "in line 30000 of module WAVECOPY at address 3000:0003\n",
     "wavecopy: standard input: Input past end of file (no answer for \"Write protected disk. "
     "Hit <ret>.\")\n",
     1},
    {"EmptyOpenEntry",
     {"A:", "B:"},
     "\n",
     Destination::directory,
     64,
     imageListing + "Open? \n" + usage,
     "",
     0},
    {"RenameAnswered",
     {"A:", "B:"},
     "DISK1\n1\n2\ncopy\n0\n\n",
     Destination::directoryWithTone,
     64,
     toTone("40", "32 ") + "B:\\\nTONE    .W99      \n N Bytes free\n" +
         "File exists.  What new name to use?? copy\nB:\\\n\nCreating: B:copy.w99\n\n"
         "Done:34       40\n\n" +
         leadMenu + "0\n\f" + imageListing + "Open? \n" + usage,
     "wavecopy: B:\\TONE.W99 exists; the next input line names the new file\n",
     0},
    {"BreakIsNoFailure",
     {"A:", "B:"},
     "DIS\x03",
     Destination::directory,
     64,
     imageListing + "Open? DIS*Break*",
     "",
     130},
};

class FailureDiagnostics : public ::testing::TestWithParam<Failure> {};

// Sets up both drives as the row asks, runs the program once and compares both streams and the
// status. Standard error is compared unchanged, so an extra or missing line fails the test.
TEST_P(FailureDiagnostics, StandardErrorNamesTheFailureAndOutputStaysTheTranscript) {
    const Failure& failure = GetParam();
    ScratchDirectory source;
    if (failure.toneBytes > 0) {
        writeDisk1(source, failure.toneBytes);
    }
    ScratchDirectory directory;
    // Held outside the branch below so that the mount lasts until the program has run; it stays
    // null for rows that use a plain directory.
    std::unique_ptr<ScratchTmpfs> disk;
    std::string destination = directory.path();
    if (failure.destination == Destination::directoryWithTone) {
        directory.writeFile("TONE.W99", "kept");
    }
    if (failure.destination == Destination::fullDisk ||
        failure.destination == Destination::writeProtected) {
        // 16384 bytes are too few for the 65536 bytes of TONE in the FullDisk row, so writing
        // fails after the file has been created.
        disk = std::make_unique<ScratchTmpfs>(16384);
        // Mounting depends on what the host permits, so a refusal skips the row instead of failing
        // it.
        if (!disk->mounted()) {
            GTEST_SKIP() << disk->skipReason();
        }
        // Without the remount the copy would simply succeed, so the row must not go on if it
        // fails.
        if (failure.destination == Destination::writeProtected) {
            ASSERT_TRUE(disk->remountReadOnly());
        }
        destination = disk->path();
    }

    // Drive Q: is left out of the environment on purpose: the rows that name it depend on
    // WAVECOPY_DRIVE_Q being unset.
    const testing::ProgramResult result = testing::runProgram(
        WAVECOPY_BINARY, failure.arguments,
        {{"WAVECOPY_DRIVE_A", source.path()}, {"WAVECOPY_DRIVE_B", destination}}, failure.input);
    EXPECT_EQ(result.errors, failure.expectedErrors);
    EXPECT_EQ(withFreeSpaceHidden(result.output), failure.expectedOutput);
    EXPECT_EQ(result.exitStatus, failure.expectedStatus);
}

INSTANTIATE_TEST_SUITE_P(Failures, FailureDiagnostics, ::testing::ValuesIn(failures),
                         [](const auto& info) { return std::string(info.param.name); });

// A script that did not expect the rename prompt learns which file is in the way before the prompt
// takes its next line.
TEST(RenameNotice, ComesBeforeThePromptReadsItsAnswer) {
    ScratchDirectory source;
    writeDisk1(source, 64);
    ScratchDirectory destination;
    destination.writeFile("TONE.W99", "kept");
    testing::RunningProgram program(
        WAVECOPY_BINARY, {"A:", "B:"},
        {{"WAVECOPY_DRIVE_A", source.path()}, {"WAVECOPY_DRIVE_B", destination.path()}});
    // These answers stop just short of the rename prompt. Sending the rest as well would not show
    // whether the notice came before the answer was read.
    program.send("DISK1\n1\n2\n");
    // Once the prompt is visible the program is waiting for input, so the notice must already be
    // on standard error.
    ASSERT_TRUE(program.waitForOutput("File exists.  What new name to use?? "));
    EXPECT_EQ(program.errorsSoFar(),
              "wavecopy: B:\\TONE.W99 exists; the next input line names the new file\n");
    // The new name, then 0 to leave the instrument menu, then an empty Open? entry to end the
    // program.
    program.send("copy\n0\n\n");
    const testing::ProgramResult result = program.finish();
    EXPECT_EQ(result.exitStatus, 0);
    // The file in the way must keep its contents, and the copy goes to the new name, stored in
    // upper case though typed as "copy".
    EXPECT_EQ(destination.readFile("TONE.W99"), "kept");
    EXPECT_TRUE(destination.exists("COPY.W99"));
}

// With both outputs in one log (`> log 2>&1`), each line to standard error stands where it
// happened in the transcript: standard output is flushed before it.
TEST(OneLog, ReadsInTheOrderThingsHappened) {
    struct Case {
        const char* name;
        std::string input;
        bool toneExists;
        std::string expectedLog;
    };
    // In the first log the error line falls between "Error 53" and the usage text, in the second
    // between the listing of B: and the prompt. Unflushed standard output would move both lines
    // ahead of text printed earlier.
    const Case cases[] = {
        {"MissingImage", "nope\n", false,
         imageListing + "Open? nope\nA:\\\nline: 0 Error 53 \n" +
             "wavecopy: A:NOPE.GKH: File not found\n" + usage},
        {"RenameNotice", "DISK1\n1\n2\ncopy\n0\n\n", true,
         toTone("40", "32 ") + "B:\\\nTONE    .W99      \n N Bytes free\n" +
             "wavecopy: B:\\TONE.W99 exists; the next input line names the new file\n" +
             "File exists.  What new name to use?? copy\nB:\\\n\nCreating: B:copy.w99\n\nDone:34   "
             "    40\n\n" +
             leadMenu + "0\n\f" + imageListing + "Open? \n" + usage},
    };
    // Each case gets fresh directories, so a file written by one run cannot bring up the rename
    // prompt in another.
    for (const Case& c : cases) {
        ScratchDirectory source;
        writeDisk1(source, 64);
        ScratchDirectory destination;
        if (c.toneExists) {
            destination.writeFile("TONE.W99", "kept");
        }
        const testing::ProgramResult result = testing::runProgramIntoOneLog(
            WAVECOPY_BINARY, {"A:", "B:"},
            {{"WAVECOPY_DRIVE_A", source.path()}, {"WAVECOPY_DRIVE_B", destination.path()}},
            c.input);
        // result.output holds both streams here, so this one comparison covers their text and
        // their order.
        EXPECT_EQ(withFreeSpaceHidden(result.output), c.expectedLog) << c.name;
    }
}

}  // namespace
}  // namespace wavecopy
