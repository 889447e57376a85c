// --list on a terminal: a table a person reads, in a real pseudo-terminal; the same command with
// its output on a pipe keeps the tab-separated lines scripts read.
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

TEST(ListingTerminalTest, ATerminalGetsAlignedColumnsWithTheNoteNames) {
    ScratchDirectory root;
    const std::string image = writeDisk(root);
    int status = -1;
    const std::string screen = listedOnTerminal({"--list", image, image}, status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << screen;
    const std::string heading =
        "inst  instrument  wave  wave name  bytes  samples  file          folder   rate  key  note"
        "  loop start  loop end\r\n";
    // The second time the image is listed, its waves' files are behind those of the first.
    const std::string first =
        "   2  SYNTH LEAD     1  SINE 440    2000     1000  SINE_440.W99  /       44643   69  A4"
        "             0      1000\r\n"
        "   2  SYNTH LEAD     2  CLICK        128       64  CLICK.W99     /       25000    1  C#-1"
        "           0        64\r\n"
        "  40  BASS           1  E1         40000    20000  E1.W99        /LOW/   44643   28  E1"
        "             0     20000\r\n";
    const std::string second =
        "   2  SYNTH LEAD     1  SINE 440    2000     1000  SINE_4~1.W99  /       44643   69  A4"
        "             0      1000\r\n"
        "   2  SYNTH LEAD     2  CLICK        128       64  CLICK~1.W99   /       25000    1  C#-1"
        "           0        64\r\n"
        "  40  BASS           1  E1         40000    20000  E1~1.W99      /LOW/   44643   28  E1"
        "             0     20000\r\n";
    EXPECT_EQ(screen,
              image + "\r\n" + heading + first + "\r\n" + image + "\r\n" + heading + second);
}

TEST(ListingTerminalTest, APipeGetsTheTabSeparatedLines) {
    ScratchDirectory root;
    const std::string image = writeDisk(root);
    const testing::ProgramResult piped =
        testing::runProgram(WAVECOPY_BINARY, {"--list", image}, {}, "");
    EXPECT_EQ(piped.exitStatus, 0) << piped.errors;
    EXPECT_EQ(piped.output,
              "image\tinstrument\tinstrument_name\twave\twave_name\tbytes\tsamples\tfile\tfolder"
              "\trate\troot_key\tloop_start\tloop_end\n" +
                  image +
                  "\t2\tSYNTH LEAD\t1\tSINE 440\t2000\t1000\tSINE_440.W99\t/\t44643\t69\t0"
                  "\t1000\n" +
                  image + "\t2\tSYNTH LEAD\t2\tCLICK\t128\t64\tCLICK.W99\t/\t25000\t1\t0\t64\n" +
                  image + "\t40\tBASS\t1\tE1\t40000\t20000\tE1.W99\t/LOW/\t44643\t28\t0\t20000\n");
}

}  // namespace
}  // namespace wavecopy::host
