// The whole program as a user scripts it: the real binary, temporary directories as drives, an
// image from the fixture builder, the answers piped in, and the whole standard output compared.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "support/HostScratch.h"
#include "support/ImageBuilder.h"
#include "support/ProgramRun.h"

namespace wavecopy {
namespace {

using scratch::ScratchDirectory;
using test::ImageBuilder;

using testing::usage;

// The free-space figure changes with the machine; every other byte of a transcript is fixed.
std::string withFreeSpaceHidden(const std::string& output) {
    // The figure is replaced only where blanks, digits and the words stand together at a line's
    // end, so a listing that lost its free-space line still differs from the expected text.
    return std::regex_replace(output, std::regex(" [0-9]+ Bytes free\n"), " N Bytes free\n");
}

// A listing as the console shows it: header, 18-character entries four to a line, free space.
std::string listing(const std::string& drive, const std::vector<std::string>& entries) {
    // A listing without entries is not built here: the scenarios write the header alone, as
    // "B:\\\n", because the program prints no free-space line when nothing matches.
    std::string text = drive + ":\\\n";
    for (std::size_t index = 0; index < entries.size(); ++index) {
        text += entries[index];
        // The fourth entry ends its own line, and the return adds another line end. Four entries
        // therefore leave an empty line before the free space, while one to three do not.
        if (index % 4 == 3) {
            text += "\n";
        }
    }
    return text + "\n N Bytes free\n";
}

// The name is padded to 8 characters, the dot and type take 4 and six blanks follow, which makes
// the 18 of one entry.
const std::string imageListing = listing("A", {"DISK1   .GKH      "});
// Opening lists the drive a second time, now for the name typed, and then clears the screen with a
// form feed. With one image on the drive both listings are the same text.
const std::string openDisk1 = "Open? DISK1\n" + imageListing + "\f";
// Each entry fills 28 columns: 3 for the number, 12 for the name and 13 blanks. The numbers are
// directory slots, not positions, so STRINGS keeps its 3 although slot 2 is left out.
const std::string instrumentMenu = " 1 PIANO A     " + std::string(13, ' ') + " 3 STRINGS     " +
                                   std::string(13, ' ') + "\nWhich Instrument by number? ";
// Lengths are hexadecimal bytes: 64 shows as 40 and 16 as 10, and -16 shows as the 32-bit pattern
// FFFFFFF0. The blanks fill the first two entries to 28 columns (18 + 10 and 24 + 4); the third
// ends the row and has none.
const std::string pianoWaves =
    "\fWaves from PIANO A     \n\n"
    " 1 PIANO C4     40" +
    std::string(10, ' ') + " 2 SHORT        FFFFFFF0" + std::string(4, ' ') +
    " 3 UNNAMED WS   10\n\n\nWhat Wave by number? ";
// The two lengths differ in unit and base: 40 is the wave's 64 bytes in hexadecimal, 32 is its
// count of 16-bit words in decimal.
const std::string exportPianoC4 = "Length: 40 of PIANO C4    \nLength: 32 \nLocated at B5A\n";
// Both figures are hexadecimal. 40 is the 64 bytes of the wave, and 34 is 52, one more than the 3
// * 17 = 51 data bytes of the file.
const std::string writtenPianoC4 = "\nCreating: B:PIANO_C4.w99\n\nDone:34       40\n\n";
const std::string plainDisk1Listing = listing("A", {"DISK1   .IMG      "});
// A 0 at the instrument menu clears the screen before the restart, hence the form feed. A 0 at the
// wave menu restarts without it, so the scenarios that do so spell out their own ending. The empty
// answer to "Open? " then ends the run with the usage text.
const std::string restartAndLeave = "\f" + imageListing + "Open? \n" + usage;

// Two instruments and a file of another type; the piano's waves: a named one, one too short to
// export and an unnamed one; the strings' one wave has a dot in its name.
ImageBuilder disk1() {
    ImageBuilder image(true);
    // The slot numbers and names here appear literally in instrumentMenu, and the wave names and
    // lengths in pianoWaves, so a change to the image needs the same change in those texts.
    image.instrument(1, "PIANO A     ", 4)
        .entry(2, 2, "SYSTEM FILE ", 0)
        .instrument(3, "STRINGS     ", 40)
        .pointers(4, {0x20, 0x40, 0x50})
        .pointers(40, {0x20});
    // The 32 words fill the 64 bytes of PIANO C4. The cast keeps the low 16 bits: from index 14 to
    // 15 nothing special happens, but 0x1234 * 15 = 69900 already wraps to 4364.
    std::vector<std::uint16_t> words;
    for (int index = 0; index < 32; ++index) {
        words.push_back(static_cast<std::uint16_t>(0x1234 * (index + 1)));
    }
    // Lengths are in bytes and may be negative: the -16 of SHORT is still listed, but choosing it
    // is answered with "not really". The dot of BOW.1 becomes a dash in the file name, BOW-1.W99.
    image.wave(4, 0x20, 64, "PIANO C4    ", words)
        .wave(4, 0x40, -16, "SHORT       ")
        .wave(4, 0x50, 16, "UNNAMED WS  ")
        .wave(40, 0x20, 32, "BOW.1       ");
    return image;
}

// Drive A holds the images and drive B receives the exports. The tests pass just these two to the
// program, which is why the scenario with Q: as its destination ends in an error.
struct Drives {
    ScratchDirectory a;
    ScratchDirectory b;
};

// One run of the program from start to exit. All the fields are given in this order by the
// initialisers below, so a new field in the middle shifts every scenario.
struct Scenario {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    std::vector<std::string> arguments;
    // Everything the user types, sent at once. When it runs out at a prompt, the program meets the
    // end of its input, which some scenarios rely on.
    std::string input;
    // Runs before the program starts, on two fresh directories.
    std::function<void(Drives&)> prepare;
    // Must already carry " N Bytes free" in place of a figure, since the real output is compared
    // after withFreeSpaceHidden.
    std::string expectedOutput;
    int expectedStatus;
    // Each name listed must exist with exactly this size; names that are not listed are not looked
    // for.
    std::vector<std::pair<std::string, std::size_t>> expectedFiles;  // on drive B, with sizes
};

// GoogleTest finds this overload by argument type and prints the name in failure messages instead
// of the bytes of the struct.
void PrintTo(const Scenario& scenario, std::ostream* out) {
    *out << scenario.name;
}

// Has the signature of Scenario::prepare, so it serves as that field directly, and the lambdas
// call it first when they add more files.
void withDisk1(Drives& drives) {
    disk1().writeTo(drives.a, "DISK1.GKH");
}

const std::vector<Scenario> scenarios = {
    {"RoadOfOneExport",
     {"A:", "B:"},
     "DISK1\n1\n1\n0\n\n",
     withDisk1,
     imageListing + openDisk1 + instrumentMenu + "1\n" + pianoWaves + "1\n" + exportPianoC4 +
         "B:\\\n" + writtenPianoC4 + instrumentMenu + "0\n" + restartAndLeave,
     0,
     {{"PIANO_C4.W99", 32 + 3 * 17}}},
    {"LowerCaseCommandLine",
     {"a:", "b:"},
     "DISK1\n1\n1\n0\n\n",
     withDisk1,
     imageListing + openDisk1 + instrumentMenu + "1\n" + pianoWaves + "1\n" + exportPianoC4 +
         "B:\\\n" + writtenPianoC4 + instrumentMenu + "0\n" + restartAndLeave,
     0,
     {{"PIANO_C4.W99", 83}}},
    {"TwoBlanksBeforeTheDestination",
     {"A:  B:"},
     "DISK1\n1\n1\n0\n\n",
     withDisk1,
     imageListing + openDisk1 + instrumentMenu + "1\n" + pianoWaves + "1\n" + exportPianoC4 +
         "B:\\\n" + writtenPianoC4 + instrumentMenu + "0\n" + restartAndLeave,
     0,
     {{"PIANO_C4.W99", 83}}},
    {"SourceDriveAlone", {"A:"}, "", withDisk1, "line: 0 Error 5 \n" + usage, 1, {}},
    {"EmptyCommandLine", {}, "", withDisk1, "line: 0 Error 5 \n" + usage, 1, {}},
    {"NoImageOnTheDrive",
     {"A:", "B:"},
     "",
     [](Drives&) {},
     "A:\\\nline: 0 Error 53 \n" + usage,
     1,
     {}},
    {"NamedImageMissing",
     {"A:", "B:"},
     "NOPE\n",
     withDisk1,
     imageListing + "Open? NOPE\nA:\\\nline: 0 Error 53 \n" + usage,
     1,
     {}},
    {"EmptyOpenEntry", {"A:", "B:"}, "\n", withDisk1, imageListing + "Open? \n" + usage, 0, {}},
    {"ImageNameUsedAsTyped",
     {"A:", "B:"},
     "DISK1.IMG\n0\n\n",
     [](Drives& drives) {
         withDisk1(drives);
         // Both images have the base name DISK1. The single instrument ONLY IN IMG shows in the
         // menu which of them was opened.
         ImageBuilder(false).instrument(1, "ONLY IN IMG ", 4).writeTo(drives.a, "DISK1.IMG");
     },
     imageListing + plainDisk1Listing + "Open? DISK1.IMG\n" + plainDisk1Listing +
         "\f 1 ONLY IN IMG " + std::string(13, ' ') + "\nWhich Instrument by number? 0\n\f" +
         imageListing + plainDisk1Listing + "Open? \n" + usage,
     0,
     {}},
    // Names near the image patterns but outside them leave the listing of a GKH drive as it was.
    {"OtherFilesBesideAGkhImage",
     {"A:", "B:"},
     "\n",
     [](Drives& drives) {
         withDisk1(drives);
         // Each name misses in its own way: no type at all, a type cut short, a type with a wrong
         // last letter, another type, and an image type used as the base name.
         for (const char* name : {"README", "DISK1.IM", "DISK1.EDX", "SONG.W99", "EDE", "IMG.X"}) {
             drives.a.writeFile(name, "x");
         }
     },
     imageListing + "Open? \n" + usage,
     0,
     {}},
    // The second listing holds the plain and Giebler images in the directory's order, not in the
    // order of their patterns.
    {"ImagesOfEveryKindInTwoListings",
     {"A:", "B:"},
     "\n",
     [](Drives& drives) {
         withDisk1(drives);
         // Empty files are enough because the run ends at "Open? " without reading an image. The
         // names are created out of alphabetical order, and BASS.GK belongs with the GKH image in
         // the first listing.
         for (const char* name : {"PIANO.EDE", "DRUMS.IMG", "ASR.EDA", "TS.EDT", "BASS.GK"}) {
             drives.a.writeFile(name, "");
         }
     },
     listing("A", {"BASS    .GK       ", "DISK1   .GKH      "}) +
         listing("A", {"ASR     .EDA      ", "DRUMS   .IMG      ", "PIANO   .EDE      ",
                       "TS      .EDT      "}) +
         "Open? \n" + usage,
     0,
     {}},
    // CD-ROM images and instrument files join the second listing; near names stay out of it.
    {"CdImagesAndInstrumentFilesInTheSecondListing",
     {"A:", "B:"},
     "\n",
     [](Drives& drives) {
         withDisk1(drives);
         for (const char* name : {"VOICES.EFE", "CD.ISO", "CD.BIN", "ASR.EFA", "DRUMS.IMG", "CD.BI",
                                  "VOICES.EF", "EFE"}) {
             drives.a.writeFile(name, "");
         }
     },
     imageListing +
         listing("A", {"ASR     .EFA      ", "CD      .BIN      ", "CD      .ISO      ",
                       "DRUMS   .IMG      ", "VOICES  .EFE      "}) +
         "Open? \n" + usage,
     0,
     {}},
    {"OnlyAPlainImage",
     {"A:", "B:"},
     "DISK1.IMG\n0\n\n",
     [](Drives& drives) { disk1().writeTo(drives.a, "DISK1.IMG"); },
     plainDisk1Listing + "Open? DISK1.IMG\n" + plainDisk1Listing + "\f" + instrumentMenu + "0\n\f" +
         plainDisk1Listing + "Open? \n" + usage,
     0,
     {}},
    {"NoImageAmongOtherFiles",
     {"A:", "B:"},
     "",
     [](Drives& drives) {
         // Neither file counts as an image, so the run ends with error 53 before it asks for a
         // name, and needs no input.
         drives.a.writeFile("README", "x");
         drives.a.writeFile("DISK1.IM", "x");
     },
     "A:\\\nline: 0 Error 53 \n" + usage,
     1,
     {}},
    {"ZeroAtTheWaveMenuRestarts",
     {"A:", "B:"},
     "DISK1\n1\n0\n\n",
     withDisk1,
     imageListing + openDisk1 + instrumentMenu + "1\n" + pianoWaves + "0\n" + imageListing +
         "Open? \n" + usage,
     0,
     {}},
    {"InstrumentOutOfRangeRestarts",
     {"A:", "B:"},
     "DISK1\n4\nDISK1\n-1\n\n",
     withDisk1,
     imageListing + openDisk1 + instrumentMenu + "4\n\f" + imageListing + openDisk1 +
         instrumentMenu + "-1\n\f" + imageListing + "Open? \n" + usage,
     0,
     {}},
    {"WavesTooShortOrOutOfRange",
     {"A:", "B:"},
     "DISK1\n1\n2\n65\n-1\n0\n\n",
     withDisk1,
     imageListing + openDisk1 + instrumentMenu + "1\n" + pianoWaves + "2\nnot really\n\n\n" +
         "What Wave by number? 65\nnot really\n\n\nWhat Wave by number? -1\nnot really\n\n\n" +
         "What Wave by number? 0\n" + imageListing + "Open? \n" + usage,
     0,
     {}},
    {"UnnamedWaveAsksForAName",
     {"A:", "B:"},
     "DISK1\n1\n3\nkick\n0\n\n",
     withDisk1,
     imageListing + openDisk1 + instrumentMenu + "1\n" + pianoWaves + "3\n" +
         "Length: 10 of UNNAMED WS  \nThis is an unnamed wave.  What name to use? kick\n" +
         "Length: 8 \nLocated at E5A\nB:\\\n\nCreating: B:kick.w99\n\nDone:10       10\n\n" +
         instrumentMenu + "0\n" + restartAndLeave,
     0,
     {{"KICK.W99", 32 + 3 * 5}}},
    {"ExistingFileAsksAgainWhileTheNameExists",
     {"A:", "B:"},
     "DISK1\n1\n1\npiano2\npiano3\n0\n\n",
     [](Drives& drives) {
         withDisk1(drives);
         // The wave's own name and the first answer are both taken, so the question comes twice
         // before piano3 is accepted. The contents are 5 and 6 bytes long, and finding those sizes
         // afterwards shows that neither file was overwritten by an 83-byte export.
         drives.b.writeFile("PIANO_C4.W99", "first");
         drives.b.writeFile("PIANO2.W99", "second");
     },
     imageListing + openDisk1 + instrumentMenu + "1\n" + pianoWaves + "1\n" + exportPianoC4 +
         listing("B", {"PIANO_C4.W99      "}) + "File exists.  What new name to use?? piano2\n" +
         listing("B", {"PIANO2  .W99      "}) + "File exists.  What new name to use?? piano3\n" +
         "B:\\\n\nCreating: B:piano3.w99\n\nDone:34       40\n\n" + instrumentMenu + "0\n" +
         restartAndLeave,
     0,
     {{"PIANO_C4.W99", 5}, {"PIANO2.W99", 6}, {"PIANO3.W99", 83}}},
    {"InputEndingAtTheRenamePromptKeepsTheFile",
     {"A:", "B:"},
     "DISK1\n1\n1\n",
     [](Drives& drives) {
         withDisk1(drives);
         // The 5 bytes of "first" are the size expected after the run, so an export over this file
         // would show.
         drives.b.writeFile("PIANO_C4.W99", "first");
     },
     imageListing + openDisk1 + instrumentMenu + "1\n" + pianoWaves + "1\n" + exportPianoC4 +
         listing("B", {"PIANO_C4.W99      "}) +
         "File exists.  What new name to use?? line: 10000 Error 62 \n" + usage,
     1,
     {{"PIANO_C4.W99", 5}}},
    {"DestinationDriveMissing",
     {"A:", "Q:"},
     "DISK1\n1\n1\n",
     withDisk1,
     imageListing + openDisk1 + instrumentMenu + "1\n" + pianoWaves + "1\n" + exportPianoC4 +
         "\nCreating: Q:PIANO_C4.w99\nline: 10020 Error 68 \n" + usage,
     1,
     {}},
    {"BreakInTheMiddleOfAnEntry",
     {"A:", "B:"},
     "DIS\x03MORE\n",
     withDisk1,
     imageListing + "Open? DIS*Break*",
     130,
     {}},
    {"TwoExportsInARow",
     {"A:", "B:"},
     "DISK1\n1\n1\n3\n1\n0\n\n",
     withDisk1,
     imageListing + openDisk1 + instrumentMenu + "1\n" + pianoWaves + "1\n" + exportPianoC4 +
         "B:\\\n" + writtenPianoC4 + instrumentMenu + "3\n\fWaves from STRINGS     \n\n" +
         " 1 BOW.1        20" + std::string(10, ' ') + "\n\nWhat Wave by number? 1\n" +
         "Length: 20 of BOW.1       \nLength: 16 \nLocated at 535A\n" +
         "B:\\\n\nCreating: B:BOW-1.w99\n\nDone:1C       20\n\n" + instrumentMenu + "0\n" +
         restartAndLeave,
     0,
     {{"PIANO_C4.W99", 83}, {"BOW-1.W99", 32 + 3 * 9}}},
};

class Dialogue : public ::testing::TestWithParam<Scenario> {};

// Each scenario gets its own directories, so no file passes from one run to the next. The
// transcript is compared as a whole, and the files are checked after the program has ended.
TEST_P(Dialogue, TranscriptStatusAndFiles) {
    const Scenario& scenario = GetParam();
    Drives drives;
    scenario.prepare(drives);
    const testing::ProgramResult result = testing::runProgram(
        WAVECOPY_BINARY, scenario.arguments,
        {{"WAVECOPY_DRIVE_A", drives.a.path()}, {"WAVECOPY_DRIVE_B", drives.b.path()}},
        scenario.input);
    EXPECT_EQ(withFreeSpaceHidden(result.output), scenario.expectedOutput);
    EXPECT_EQ(result.exitStatus, scenario.expectedStatus);
    for (const auto& [name, size] : scenario.expectedFiles) {
        // The assertion ends the test at a missing file, so that its size is not read.
        ASSERT_TRUE(drives.b.exists(name)) << name;
        EXPECT_EQ(drives.b.readFile(name).size(), size) << name;
    }
}

// The signal must arrive in the middle of an entry, so each step waits for the output of the one
// before. The result is the same as for a Ctrl-C character in the input: the text so far,
// "*Break*" and status 130.
TEST(DialogueInterrupt, SigintWhileInputIsRedirectedIsTheBreak) {
    Drives drives;
    withDisk1(drives);
    testing::RunningProgram program(
        WAVECOPY_BINARY, {"A:", "B:"},
        {{"WAVECOPY_DRIVE_A", drives.a.path()}, {"WAVECOPY_DRIVE_B", drives.b.path()}});
    ASSERT_TRUE(program.waitForOutput("Open? "));
    program.send("DIS");
    // The echo proves that the program has read the three letters. Without this wait the signal
    // could come first, and the transcript would lack "DIS".
    ASSERT_TRUE(program.waitForOutput("Open? DIS"));
    program.sendSignal(SIGINT);
    // Seen before finish() is called, so the break comes from the signal and not from the way the
    // run is brought to its end.
    ASSERT_TRUE(program.waitForOutput("*Break*"));
    const testing::ProgramResult result = program.finish();
    EXPECT_EQ(withFreeSpaceHidden(result.output), imageListing + "Open? DIS*Break*");
    // 128 plus 2, the number of SIGINT.
    EXPECT_EQ(result.exitStatus, 130);
}

// A quoted answer keeps its trailing blank: "IMG .gkh" is the listed IMG.GKH, padded in its 8.3
// form, and the open reads that image; nothing is made on the source drive.
TEST(DialogueSourceDrive, AQuotedNameWithATrailingBlankOpensTheImageTheListingFound) {
    Drives drives;
    disk1().writeTo(drives.a, "IMG.GKH");
    const testing::ProgramResult result = testing::runProgram(
        WAVECOPY_BINARY, {"A:", "B:"},
        {{"WAVECOPY_DRIVE_A", drives.a.path()}, {"WAVECOPY_DRIVE_B", drives.b.path()}},
        "\"IMG \n0\n\n");
    // The listing pads the name to eight characters, so the blank typed after IMG falls into the
    // padding and still matches.
    const std::string images = listing("A", {"IMG     .GKH      "});
    EXPECT_EQ(withFreeSpaceHidden(result.output), images + "Open? \"IMG \n" + images + "\f" +
                                                      instrumentMenu + "0\n\f" + images +
                                                      "Open? \n" + usage);
    EXPECT_EQ(result.exitStatus, 0);
    // The names are compared exactly, so a second file such as one with the blank in its name
    // would fail the test. With a single name expected, the iterator's unspecified order does not
    // matter.
    std::vector<std::string> sourceNames;
    for (const auto& entry : std::filesystem::directory_iterator(drives.a.path())) {
        sourceNames.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(sourceNames, std::vector<std::string>{"IMG.GKH"});
}

// The last argument names each case after its scenario instead of its index, so a filter can pick
// one, as in Scenarios/Dialogue.TranscriptStatusAndFiles/EmptyOpenEntry.
INSTANTIATE_TEST_SUITE_P(Scenarios, Dialogue, ::testing::ValuesIn(scenarios),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wavecopy
