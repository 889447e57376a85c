// The program in a real terminal: tmux runs build/wavecopy in an 80x25 pane, keys are sent as a
// user types them, and the screen is read back row by row.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "PseudoTerminal.h"
#include "TmuxPane.h"
#include "host/TerminalScreen.h"
#include "support/HostScratch.h"
#include "support/ImageBuilder.h"
#include "support/ProgramRun.h"

namespace wavecopy::host {
namespace {

using Rows = std::vector<std::string>;

// The pause the program makes before it waits for the key that ends it.
constexpr auto beforeLastKey = std::chrono::milliseconds(400);
// The exit status after the break, as the shell records it.
const std::string interrupted = "130\n";

// Whether build/wavecopy takes a terminal on its standard output as a terminal: it then asks the
// terminal where its cursor stands before it shows anything.
bool programDrivesTerminal() {
    static const bool drives = [] {
        PseudoTerminal pty;
        if (!pty.ok()) {
            return false;
        }
        const pid_t child = ::fork();
        if (child == 0) {
            ::setsid();
            for (int fd = 0; fd <= 2; ++fd) {
                ::dup2(pty.terminal, fd);
            }
            ::execl(WAVECOPY_BINARY, WAVECOPY_BINARY, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        const std::string output = pty.output(std::chrono::milliseconds(1000));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        return output.find("\x1b[6n") != std::string::npos;
    }();
    return drives;
}

bool canMountReadOnlyDisk() {
    return std::system(
               "unshare --mount sh -c 'mount -t tmpfs -o ro,size=64k tmpfs /mnt' "
               ">/dev/null 2>&1") == 0;
}

class TerminalRun : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!TmuxPane::available()) {
            GTEST_SKIP() << "tmux is not installed";
        }
        if (!programDrivesTerminal()) {
            GTEST_SKIP() << "build/wavecopy does not drive a terminal: its entry point does not "
                            "choose the terminal back end (runOnTerminal)";
        }
        scratch_.makeDirectory("a");
        scratch_.makeDirectory("b");
    }

    void makeDemoImage() {
        const std::string command = std::string(WAVECOPY_BUILD_DIR) + "/make_demo_image " +
                                    shellQuoted(scratch_.pathOf("a/DISK1.gkh"));
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    // Starts the program on 'A: B:' with a UTF-8 locale; `readOnlyDestination` mounts a
    // read-only file system on B: for it, a write-protected disk.
    void start(bool readOnlyDestination = false) {
        std::string program = "env LANG=C.UTF-8 LC_ALL=C.UTF-8 WAVECOPY_DRIVE_A=" +
                              shellQuoted(scratch_.pathOf("a")) +
                              " WAVECOPY_DRIVE_B=" + shellQuoted(scratch_.pathOf("b")) + " " +
                              shellQuoted(WAVECOPY_BINARY) + " A: B:";
        // The program's process id, for the tests that end it with a signal.
        program = "sh -c " + shellQuoted("echo $$ > " + shellQuoted(scratch_.pathOf("pid")) +
                                         " && exec " + program);
        if (readOnlyDestination) {
            program = "unshare --mount sh -c " +
                      shellQuoted("mount -t tmpfs -o ro,size=64k tmpfs " +
                                  shellQuoted(scratch_.pathOf("b")) + " && exec " + program);
        }
        const std::string script =
            "stty -g > " + shellQuoted(scratch_.pathOf("before")) + "\n" + program + "\n" +
            "echo $? > " + shellQuoted(scratch_.pathOf("status.tmp")) + "\n" + "stty -g > " +
            shellQuoted(scratch_.pathOf("after")) + "\n" + "mv " +
            shellQuoted(scratch_.pathOf("status.tmp")) + " " +
            shellQuoted(scratch_.pathOf("status")) + "\n" + "exec sleep 600\n";
        scratch_.writeFile("run.sh", script);
        pane_ = std::make_unique<TmuxPane>("sh " + shellQuoted(scratch_.pathOf("run.sh")));
    }

    TmuxPane& pane() { return *pane_; }

    void signalProgram(int signal) {
        ASSERT_TRUE(scratch_.exists("pid"));
        ::kill(static_cast<pid_t>(std::stol(scratch_.readFile("pid"))), signal);
    }

    // Waits for the program to end; then its exit status and the terminal's modes before and
    // after it are known.
    void expectEndedWithTerminalRestored(const std::string& status = "0\n") {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!scratch_.exists("status") && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_TRUE(scratch_.exists("status")) << "the program did not end";
        EXPECT_EQ(scratch_.readFile("status"), status);
        EXPECT_EQ(scratch_.readFile("after"), scratch_.readFile("before"));
    }

    void answer(const std::string& prompt, const std::string& entry) {
        ASSERT_TRUE(pane().waitForPrompt(prompt)) << "no prompt " << prompt;
        pane().type(entry);
        pane().keys({"Enter"});
    }

    // Ends the program with the break; it then ends with status 130.
    void breakOff() {
        pane().keys({"C-c"});
        ASSERT_TRUE(pane().waitFor("Hit any key to return to system"));
        std::this_thread::sleep_for(beforeLastKey);
        pane().keys({"Space"});
    }

    scratch::ScratchDirectory scratch_;
    std::unique_ptr<TmuxPane> pane_;
};

Rows rowsThen(Rows top) {
    top.resize(25);
    return top;
}

TEST_F(TerminalRun, OneExportOfTheDemoImage) {
    makeDemoImage();
    start();
    ASSERT_TRUE(pane().waitForPrompt("Open? "));
    Rows listing = pane().screen();
    EXPECT_EQ(listing[0], "A:\\");
    EXPECT_EQ(listing[1], "DISK1   .GKH");
    EXPECT_NE(listing[2].find(" Bytes free"), std::string::npos) << listing[2];
    EXPECT_EQ(listing[3], "Open?");

    pane().type("DISK1");
    pane().keys({"Enter"});
    answer("Which Instrument by number? ", "1");
    answer("What Wave by number? ", "1");
    ASSERT_TRUE(pane().waitForPrompt("Which Instrument by number? "));
    EXPECT_EQ(pane().screen(),
              rowsThen({
                  "Waves from SYNTH LEAD",
                  "",
                  " 1 SINE 440     4000         2 SAW.220      4000",
                  "",
                  "What Wave by number? 1",
                  "Length: 4000 of SINE 440",
                  "Length: 8192",
                  "Located at 2320",
                  "",
                  "Creating: B:SINE_440.w99",
                  "",
                  "Done:3004     4000",
                  "",
                  " 1 SYNTH LEAD                2 BELL                      4 STRING PAD",
                  "",
                  "Which Instrument by number?",
              }));
    EXPECT_TRUE(scratch_.exists("b/SINE_440.W99"));

    // The same wave again: the probe finds the file on the hidden page and only the question
    // shows; the visible screen keeps what it had.
    pane().type("1");
    pane().keys({"Enter"});
    answer("What Wave by number? ", "1");
    ASSERT_TRUE(pane().waitForPrompt("File exists.  What new name to use?? "));
    EXPECT_EQ(pane().screen(), rowsThen({
                                   "Waves from SYNTH LEAD",
                                   "",
                                   " 1 SINE 440     4000         2 SAW.220      4000",
                                   "",
                                   "What Wave by number? 1",
                                   "Length: 4000 of SINE 440",
                                   "Length: 8192",
                                   "Located at 2320",
                                   "File exists.  What new name to use??",
                               }));
    pane().type("OTHER");
    pane().keys({"Enter"});
    ASSERT_TRUE(pane().waitFor("Creating: B:OTHER.w99"));
    ASSERT_TRUE(pane().waitForPrompt("Which Instrument by number? "));
    breakOff();
    expectEndedWithTerminalRestored(interrupted);
    EXPECT_TRUE(scratch_.exists("b/OTHER.W99"));
}

TEST_F(TerminalRun, EditingKeysAtAPrompt) {
    makeDemoImage();
    start();
    ASSERT_TRUE(pane().waitForPrompt("Open? "));
    const auto row = [&] { return pane().screen()[3]; };
    const auto column = [&] { return pane().cursor().first; };
    const auto settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(150)); };

    pane().type("ABCDEF");
    ASSERT_TRUE(pane().waitFor("Open? ABCDEF"));
    pane().keys({"Home"});
    pane().type("xy");  // overwrite by default
    settle();
    EXPECT_EQ(row(), "Open? xyCDEF");
    EXPECT_EQ(column(), 8);
    pane().keys({"IC"});
    pane().type("12");
    settle();
    EXPECT_EQ(row(), "Open? xy12CDEF");
    EXPECT_EQ(column(), 10);
    pane().keys({"End"});
    settle();
    EXPECT_EQ(column(), 14);

    pane().keys({"Escape"});
    settle();
    EXPECT_EQ(row(), "Open?");
    EXPECT_EQ(column(), 6);

    pane().type("one two three");
    pane().keys({"C-Left"});
    settle();
    EXPECT_EQ(column(), 6 + 8);
    pane().keys({"C-Left", "C-Left"});
    settle();
    EXPECT_EQ(column(), 6);
    pane().keys({"C-Right"});
    settle();
    EXPECT_EQ(column(), 6 + 4);
    pane().keys({"Home", "BSpace"});  // at position 0 it deletes the character under the cursor
    settle();
    EXPECT_EQ(row(), "Open? ne two three");
    EXPECT_EQ(column(), 6);
    pane().keys({"End", "Tab"});
    pane().type("|");
    settle();
    EXPECT_EQ(row(), "Open? ne two three    |");

    pane().keys({"Escape"});
    settle();                            // a key right behind Esc would make it Alt with that key
    pane().type(std::string(260, 'a'));  // five more than an entry holds
    settle();
    const Rows screen = pane().screen();
    EXPECT_EQ(screen[3], "Open? " + std::string(74, 'a'));
    EXPECT_EQ(screen[4], std::string(80, 'a'));
    EXPECT_EQ(screen[5], std::string(80, 'a'));
    EXPECT_EQ(screen[6], std::string(21, 'a'));
    EXPECT_EQ(pane().cursor(), std::make_pair(21, 6));

    pane().keys({"Escape"});
    settle();
    EXPECT_EQ(pane().screen()[4], "");
    pane().keys({"Enter"});  // an empty entry at "Open": the usage text, the end
    ASSERT_TRUE(pane().waitFor("Usage: 'wavecopy x: y%'"));
    expectEndedWithTerminalRestored();
}

TEST_F(TerminalRun, CtrlCBreaksOffAndAKeyEndsTheProgram) {
    makeDemoImage();
    start();
    ASSERT_TRUE(pane().waitForPrompt("Open? "));
    pane().type("DIS");
    pane().keys({"C-c"});
    ASSERT_TRUE(pane().waitFor("Hit any key to return to system"));
    const Rows screen = pane().screen();
    EXPECT_EQ(screen[3], "Open? DIS*Break*");
    EXPECT_EQ(screen[4], "Hit any key to return to system");
    std::this_thread::sleep_for(beforeLastKey);
    EXPECT_FALSE(scratch_.exists("status"));
    pane().keys({"Up"});  // one key, though an escape sequence
    expectEndedWithTerminalRestored(interrupted);
}

// Standard error is the same terminal: its line waits until the screen is given back, and then
// stands below the dialogue's last line instead of inside the screen.
TEST_F(TerminalRun, TheStandardErrorLineFollowsOnceTheTerminalIsBack) {
    makeDemoImage();
    start();
    answer("Open? ", "NOPE");
    expectEndedWithTerminalRestored("1\n");
    const Rows screen = pane().screen();
    EXPECT_EQ(Rows(screen.begin() + 3, screen.begin() + 9),
              Rows({"Open? NOPE", "A:\\", "line: 0 Error 53",
                    "Usage: 'wavecopy x: y%' where x: is source drive / y: is destination drive.",
                    "wavecopy: A:NOPE.GKH: File not found", ""}));
}

TEST_F(TerminalRun, WriteProtectedDiskAsksWithTheCursorBehindTheFullStop) {
    if (!canMountReadOnlyDisk()) {
        GTEST_SKIP() << "no mount namespace for a read-only disk";
    }
    makeDemoImage();
    start(true);
    answer("Open? ", "DISK1");
    answer("Which Instrument by number? ", "1");
    answer("What Wave by number? ", "1");
    const std::string prompt = "Write protected disk. Hit <ret>.";
    ASSERT_TRUE(pane().waitForPrompt(prompt));
    Rows screen = pane().screen();
    const int row = pane().cursor().second;
    EXPECT_EQ(pane().cursor().first, static_cast<int>(prompt.size()));
    EXPECT_EQ(screen[static_cast<std::size_t>(row) - 1], "Creating: B:SINE_440.w99");

    pane().keys({"Enter"});
    ASSERT_TRUE(pane().waitFor(prompt));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    screen = pane().screen();
    EXPECT_EQ(screen[static_cast<std::size_t>(row)], prompt);
    EXPECT_EQ(screen[static_cast<std::size_t>(row) + 1], "Creating: B:SINE_440.w99");
    EXPECT_EQ(screen[static_cast<std::size_t>(row) + 2], prompt);
    breakOff();
    expectEndedWithTerminalRestored(interrupted);
}

TEST_F(TerminalRun, TheTextAreaScrollsAboveTheKeyLabelLine) {
    makeDemoImage();
    start();
    answer("Open? ", "DISK1");
    ASSERT_TRUE(pane().waitForPrompt("Which Instrument by number? "));
    pane().keys({"C-t"});
    const std::string labels = TerminalScreen::keyLabelLine();
    const std::string shownLabels = labels.substr(0, labels.find_last_not_of(' ') + 1);
    ASSERT_TRUE(pane().waitFor(shownLabels));
    // Each rejected entry adds three rows; ten of them run past the bottom of the text area.
    for (int i = 0; i < 10; ++i) {
        answer("Which Instrument by number? ", "x");
    }
    ASSERT_TRUE(pane().waitForPrompt("Which Instrument by number? "));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const Rows screen = pane().screen();
    EXPECT_EQ(screen[24], shownLabels);
    EXPECT_EQ(screen[23], "Which Instrument by number?");
    EXPECT_EQ(screen[22], "Redo from start");
    EXPECT_EQ(screen[21], "");
    EXPECT_EQ(screen[20], "Which Instrument by number? x");
    EXPECT_EQ(pane().cursor(), std::make_pair(28, 23));
    // Clearing the screen keeps the key-label line.
    pane().type("1");
    pane().keys({"Enter"});
    ASSERT_TRUE(pane().waitForPrompt("What Wave by number? "));
    EXPECT_EQ(pane().screen()[0], "Waves from SYNTH LEAD");
    EXPECT_EQ(pane().screen()[24], shownLabels);
    breakOff();
    expectEndedWithTerminalRestored(interrupted);
}

TEST_F(TerminalRun, TheTextAreaFollowsALargerWindow) {
    makeDemoImage();
    start();
    answer("Open? ", "DISK1");
    ASSERT_TRUE(pane().waitForPrompt("Which Instrument by number? "));
    pane().keys({"C-t"});
    const std::string labels = TerminalScreen::keyLabelLine();
    const std::string shownLabels = labels.substr(0, labels.find_last_not_of(' ') + 1);
    ASSERT_TRUE(pane().waitFor(shownLabels));
    pane().resize(30);
    ASSERT_TRUE(pane().waitForRow(29, shownLabels));
    for (int i = 0; i < 12; ++i) {
        answer("Which Instrument by number? ", "x");
    }
    ASSERT_TRUE(pane().waitForPrompt("Which Instrument by number? "));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const Rows screen = pane().screen();
    EXPECT_EQ(screen[29], shownLabels);
    EXPECT_EQ(screen[28], "Which Instrument by number?");
    EXPECT_EQ(screen[27], "Redo from start");
    for (int row = 0; row < 29; ++row) {  // the old bottom row is text area now
        EXPECT_NE(screen[static_cast<std::size_t>(row)], shownLabels) << "row " << row;
    }
    EXPECT_EQ(pane().cursor(), std::make_pair(28, 28));
    breakOff();
    expectEndedWithTerminalRestored(interrupted);
}

TEST_F(TerminalRun, SignalsFromOtherProcessesGiveTheTerminalBack) {
    for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGSEGV}) {
        std::remove(scratch_.pathOf("status").c_str());
        makeDemoImage();
        start();
        answer("Open? ", "DISK1");
        ASSERT_TRUE(pane().waitForPrompt("Which Instrument by number? "));
        pane().type("12");
        signalProgram(signal);
        expectEndedWithTerminalRestored(std::to_string(128 + signal) + "\n");
    }
}

TEST_F(TerminalRun, EndingSignalsDuringAnExportLeaveNoFileAndTheTerminalAsItWas) {
    test::longExportImage().writeTo(scratch_, "a/DISK1.GKH");
    for (int signal : {SIGTERM, SIGHUP, SIGQUIT}) {
        std::remove(scratch_.pathOf("status").c_str());
        start();
        answer("Open? ", "DISK1");
        answer("Which Instrument by number? ", "1");
        answer("What Wave by number? ", "1");
        ASSERT_TRUE(pane().waitFor("Creating: B:LONG.w99"));
        ASSERT_TRUE(
            testing::waitForUnnamedFile(std::stoi(scratch_.readFile("pid")), scratch_.pathOf("b")));
        signalProgram(signal);
        expectEndedWithTerminalRestored(std::to_string(128 + signal) + "\n");
        for (const std::string& row : pane().screen()) {
            EXPECT_EQ(row.find("Done:"), std::string::npos) << row;
        }
        EXPECT_TRUE(std::filesystem::is_empty(scratch_.pathOf("b")));
    }
}

TEST_F(TerminalRun, NamesWithEscAndHighBytesShowAsGlyphs) {
    test::ImageBuilder image;
    image.instrument(1,
                     std::string("A\x1b[2J\x82\xC9\x01\x10"
                                 "B   ",
                                 12),
                     16);
    image.writeTo(scratch_, "a/ODD.gkh");
    start();
    answer("Open? ", "ODD");
    ASSERT_TRUE(pane().waitForPrompt("Which Instrument by number? "));
    EXPECT_EQ(pane().screen()[0], " 1 A\u2190[2J\u00E9\u2554\u263A\u25BAB");
    breakOff();
    expectEndedWithTerminalRestored(interrupted);
}

}  // namespace
}  // namespace wavecopy::host
