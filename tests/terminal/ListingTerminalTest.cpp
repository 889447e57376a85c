// --list, of waves and of files of every kind, on a terminal: a table a person reads, in a real
// pseudo-terminal; the same command with its output on a pipe keeps the tab-separated lines
// scripts read.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "../../tools/EnsoniqDiskWriter.h"
#include "PseudoTerminal.h"
#include "support/HostScratch.h"
#include "support/ProgramRun.h"

namespace wavecopy::host {
namespace {

using scratch::ScratchDirectory;

// A real disk: a lead whose waves sit on A4 and on C#-1 (the lowest octave), and in a subdirectory
// a bass whose one wave is a low E.
std::string writeDisk(ScratchDirectory& root) {
    ensoniq::Disk disk(ensoniq::doubleDensityBlocks);
    disk.addDirectory("/LOW/");
    ensoniq::InstrumentPlan lead;
    lead.name = "SYNTH LEAD";
    lead.waves[1].name = "SINE 440";
    lead.waves[1].samples.assign(1000, 1200);
    lead.waves[1].rootKey = 69;
    lead.waves[2].name = "CLICK";
    lead.waves[2].samples.assign(64, -300);
    lead.waves[2].rootKey = 1;
    lead.waves[2].rateCode = 25;
    disk.addFile("/", ensoniq::instrumentFile(lead));
    ensoniq::InstrumentPlan bass;
    bass.name = "BASS";
    bass.waves[1].name = "E1";
    bass.waves[1].samples.assign(20000, 900);
    bass.waves[1].rootKey = 28;
    disk.addFile("/LOW/", ensoniq::instrumentFile(bass));
    const ensoniq::Bytes image = ensoniq::plainImage(disk);
    root.writeFile("LEADS.IMG", std::string(image.begin(), image.end()));
    return root.pathOf("LEADS.IMG");
}

// What the program writes to the terminal until it ends, and its exit status.
std::string listedOnTerminal(const std::vector<std::string>& arguments, int& status) {
    PseudoTerminal pty;
    EXPECT_TRUE(pty.ok());
    const pid_t child = pty.run(WAVECOPY_BINARY, arguments, {"TERM=xterm"});
    std::string text;
    for (int rounds = 0; rounds < 100; ++rounds) {
        text += pty.output();
        if (::waitpid(child, &status, WNOHANG) == child) {
            text += pty.output();
            return text;
        }
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    ADD_FAILURE() << "the listing did not end";
    return text;
}

// A listing of the disk: the arguments before the images, what a terminal shows of the disk listed
// twice, and what a pipe gets of it listed once.
struct ListingCase {
    const char* what;
    std::vector<std::string> options;
    std::string screen;
    std::string piped;
};

std::vector<ListingCase> listingCases(const std::string& image) {
    // The second time the image is listed, its files are behind those of the first.
    const std::string waveHeading =
        "inst  instrument  wave  wave name  bytes  samples  file          folder   rate  key  note"
        "  loop start  loop end\r\n";
    const std::string firstWaves =
        "   2  SYNTH LEAD     1  SINE 440    2000     1000  SINE_440.W99  /       44643   69  A4"
        "             0      1000\r\n"
        "   2  SYNTH LEAD     2  CLICK        128       64  CLICK.W99     /       25000    1  C#-1"
        "           0        64\r\n"
        "  40  BASS           1  E1         40000    20000  E1.W99        /LOW/   44643   28  E1"
        "             0     20000\r\n";
    const std::string secondWaves =
        "   2  SYNTH LEAD     1  SINE 440    2000     1000  SINE_4~1.W99  /       44643   69  A4"
        "             0      1000\r\n"
        "   2  SYNTH LEAD     2  CLICK        128       64  CLICK~1.W99   /       25000    1  C#-1"
        "           0        64\r\n"
        "  40  BASS           1  E1         40000    20000  E1~1.W99      /LOW/   44643   28  E1"
        "             0     20000\r\n";
    // Each table is as wide as its own cells: the second's EFE names are longer.
    const std::string firstFiles =
        "file  name        kind        type  blocks  part  inst  efe file        folder\r\n"
        "   2  SYNTH LEAD  instrument     3       7     0     2  SYNTH LEAD.EFE  /\r\n"
        "  40  BASS        instrument     3      81     0    40  BASS.EFE        /LOW/\r\n";
    const std::string secondFiles =
        "file  name        kind        type  blocks  part  inst  efe file            folder\r\n"
        "   2  SYNTH LEAD  instrument     3       7     0     2  SYNTH LEAD (2).EFE  /\r\n"
        "  40  BASS        instrument     3      81     0    40  BASS (2).EFE        /LOW/\r\n";
    return {
        {"waves",
         {"--list"},
         image + "\r\n" + waveHeading + firstWaves + "\r\n" + image + "\r\n" + waveHeading +
             secondWaves,
         "image\tinstrument\tinstrument_name\twave\twave_name\tbytes\tsamples\tfile\tfolder"
         "\trate\troot_key\tloop_start\tloop_end\n" +
             image +
             "\t2\tSYNTH LEAD\t1\tSINE 440\t2000\t1000\tSINE_440.W99\t/\t44643\t69\t0"
             "\t1000\n" +
             image + "\t2\tSYNTH LEAD\t2\tCLICK\t128\t64\tCLICK.W99\t/\t25000\t1\t0\t64\n" + image +
             "\t40\tBASS\t1\tE1\t40000\t20000\tE1.W99\t/LOW/\t44643\t28\t0\t20000\n"},
        {"files of every kind",
         {"--list", "--format", "efe"},
         image + "\r\n" + firstFiles + "\r\n" + image + "\r\n" + secondFiles,
         "image\tfile\tname\tkind\ttype\tblocks\tpart\tinstrument\tefe_file\tfolder\n" + image +
             "\t2\tSYNTH LEAD\tinstrument\t3\t7\t0\t2\tSYNTH LEAD.EFE\t/\n" + image +
             "\t40\tBASS\tinstrument\t3\t81\t0\t40\tBASS.EFE\t/LOW/\n"},
    };
}

TEST(ListingTerminalTest, ATerminalGetsATablePerImageInAlignedColumns) {
    ScratchDirectory root;
    const std::string image = writeDisk(root);
    for (const ListingCase& listing : listingCases(image)) {
        std::vector<std::string> arguments = listing.options;
        arguments.insert(arguments.end(), {image, image});
        int status = -1;
        const std::string screen = listedOnTerminal(arguments, status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << listing.what << "\n"
                                                                   << screen;
        EXPECT_EQ(screen, listing.screen) << listing.what;
    }
}

TEST(ListingTerminalTest, APipeGetsTheTabSeparatedLines) {
    ScratchDirectory root;
    const std::string image = writeDisk(root);
    for (const ListingCase& listing : listingCases(image)) {
        std::vector<std::string> arguments = listing.options;
        arguments.push_back(image);
        const testing::ProgramResult piped =
            testing::runProgram(WAVECOPY_BINARY, arguments, {}, "");
        EXPECT_EQ(piped.exitStatus, 0) << listing.what << "\n" << piped.errors;
        EXPECT_EQ(piped.output, listing.piped) << listing.what;
    }
}

}  // namespace
}  // namespace wavecopy::host
