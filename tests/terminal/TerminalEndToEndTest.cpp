// The program in a real terminal: tmux runs build/wavecopy in an 80x25 pane, keys are sent as a
// user types them, and the screen is read back row by row.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "PseudoTerminal.h"
#include "TmuxPane.h"
#include "support/HostScratch.h"
#include "support/ImageBuilder.h"
#include "support/NeededTool.h"
#include "support/ProgramRun.h"
#include "terminal/TerminalScreen.h"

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
        const pid_t child = pty.run(WAVECOPY_BINARY, {}, {"TERM=xterm"});
        const std::string output = pty.output(std::chrono::milliseconds(1000));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        return output.find("\x1b[6n") != std::string::npos;
    }();
    return drives;
}

// Polls `condition` until it holds; false when it still does not after a few seconds.
bool eventually(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

class TerminalRun : public ::testing::Test {
  protected:
    void SetUp() override {
        WAVECOPY_REQUIRE_TOOL("tmux", "tmux");
        if (!programDrivesTerminal()) {
            GTEST_SKIP() << "build/wavecopy does not drive a terminal: its entry point does not "
                            "choose the terminal back end (runOnTerminal)";
        }
        scratch_.makeDirectory("a");
        scratch_.makeDirectory("b");
    }

    // B: as a write-protected disk for the program alone: a read-only tmpfs mounted in a mount
    // namespace of its own, on a private mount point of the test process. False where it cannot be.
    bool canMountReadOnlyDestination() {
        destinationPlace_.emplace(scratch_.pathOf("b"));
        return destinationPlace_->failure().empty() &&
               std::system((readOnlyDestination("true") + " >/dev/null 2>&1").c_str()) == 0;
    }

    std::string readOnlyDestination(const std::string& then) const {
        return "unshare --mount --propagation unchanged sh -c " +
               shellQuoted("mount -t tmpfs -o ro,size=64k tmpfs " +
                           shellQuoted(scratch_.pathOf("b")) + " && " + then);
    }

    void makeDemoImage() {
        const std::string command = std::string(WAVECOPY_BUILD_DIR) + "/make_demo_image " +
                                    shellQuoted(scratch_.pathOf("a/DISK1.gkh"));
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    // How the program is started: by a shell without job control in the foreground, by one
    // with job control (a stopped program is then continued with `fg` once the test says "go"),
    // or in the background of an interactive shell (which ends it with `kill %1` once the test
    // says "go").
    enum class Shell { plain, jobControl, background };
    struct Launch {
        bool readOnlyDestination = false;  // a read-only file system on B:, a write-protected disk
        std::string before{};              // shell commands run just before the program
        std::string input{};               // when not empty, standard input is a file of it
        std::string inputCommand{};        // when not empty, its output is standard input
        int columns = 80;
        Shell shell = Shell::plain;
    };

    // Starts the program on 'A: B:' with a UTF-8 locale. The terminal's modes before and after
    // it, and while it is stopped under job control, are written to files, and so is its exit
    // status.
    void start() { start(Launch{}); }
    void start(const Launch& launch) {
        std::string program = "env LANG=C.UTF-8 LC_ALL=C.UTF-8 WAVECOPY_DRIVE_A=" +
                              shellQuoted(scratch_.pathOf("a")) +
                              " WAVECOPY_DRIVE_B=" + shellQuoted(scratch_.pathOf("b")) + " " +
                              shellQuoted(WAVECOPY_BINARY) + " A: B:";
        if (!launch.input.empty()) {
            scratch_.writeFile("input", launch.input);
            program += " < " + shellQuoted(scratch_.pathOf("input"));
        }
        // The program's process id, for the tests that end it with a signal.
        program = "sh -c " + shellQuoted("echo $$ > " + shellQuoted(scratch_.pathOf("pid")) +
                                         " && exec " + program);
        if (!launch.inputCommand.empty()) {
            program = launch.inputCommand + " | " + program;
        }
        if (launch.readOnlyDestination) {
            program = readOnlyDestination("exec " + program);
        }
        const auto file = [this](const char* name) { return shellQuoted(scratch_.pathOf(name)); };
        std::string script = launch.shell == Shell::jobControl ? "set -m\n" : "";
        script += "stty -g > " + file("before") + "\n" + launch.before + "\n";
        if (launch.shell == Shell::background) {
            script += program + " &\nwhile [ ! -e " + file("go") + " ]; do sleep 0.1; done\n" +
                      "kill %1\n";
        } else {
            script += program + "\nstatus=$?\n";
        }
        if (launch.shell == Shell::jobControl) {
            script += "if [ $status -ge 128 ]; then stty -g > " + file("stopped") +
                      "; while [ ! -e " + file("go") +
                      " ]; do sleep 0.1; done; fg; status=$?; fi\n";
        }
        if (launch.shell != Shell::background) {
            script += "echo $status > " + file("status.tmp") + "\nstty -g > " + file("after") +
                      "\nmv " + file("status.tmp") + " " + file("status") + "\n";
        }
        script += "exec sleep 600\n";
        scratch_.writeFile("run.sh", script);
        const char* shell = launch.shell == Shell::plain        ? "sh "
                            : launch.shell == Shell::jobControl ? "bash "
                                                                : "bash --norc --noprofile -i ";
        pane_ = std::make_unique<TmuxPane>(shell + shellQuoted(scratch_.pathOf("run.sh")),
                                           launch.columns);
    }

    TmuxPane& pane() { return *pane_; }

    pid_t programId() {
        eventually([this] { return scratch_.exists("pid"); });
        return scratch_.exists("pid") ? static_cast<pid_t>(std::stol(scratch_.readFile("pid")))
                                      : -1;
    }

    void signalProgram(int signal) {
        const pid_t program = programId();
        ASSERT_GT(program, 0);
        ::kill(program, signal);
    }

    // Whether the shell has seen the program stop and written the terminal's modes down: the
    // file exists from the moment its redirection opens it, before stty has written a line.
    bool programStoppedAndTold() {
        return scratch_.exists("stopped") && !scratch_.readFile("stopped").empty();
    }

    // Stops the program by `stop` under the shell with job control: the terminal is given back as
    // it was found, and once the shell continues it the screen is drawn again as it was and the
    // terminal is taken again.
    void expectStoppedAndContinued(const std::function<void()>& stop);

    // Waits until the program's state (from /proc: 'S' sleeping, 'T' stopped, 'Z' ended but not
    // yet waited for) is one of `states`; an ended and reaped program counts as 'Z'.
    bool waitForProgramState(const std::string& states) {
        const pid_t program = programId();
        return eventually([&] {
            std::ifstream file("/proc/" + std::to_string(program) + "/stat");
            const std::string stat((std::istreambuf_iterator<char>(file)),
                                   std::istreambuf_iterator<char>());
            const std::size_t close = stat.rfind(") ");
            const char state = close == std::string::npos ? 'Z' : stat[close + 2];
            return states.find(state) != std::string::npos;
        });
    }

    // Waits for the program to end; then its exit status and the terminal's modes before and
    // after it are known.
    void expectEndedWithTerminalRestored(const std::string& status = "0\n") {
        ASSERT_TRUE(eventually([this] { return scratch_.exists("status"); }))
            << "the program did not end";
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
    std::optional<scratch::PrivateMountPoint> destinationPlace_;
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
    if (!canMountReadOnlyDestination()) {
        GTEST_SKIP() << "no mount namespace for a read-only disk";
    }
    makeDemoImage();
    start({.readOnlyDestination = true});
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
        // Held mid-file, so that the signal lands inside the export however fast it runs; the
        // file is looked for at once, as the pane shows "Creating:" only some time later.
        const int pid = std::stoi(scratch_.readFile("pid"));
        ASSERT_TRUE(testing::stopWhileWritingUnnamedFile(pid, scratch_.pathOf("b")));
        ASSERT_TRUE(pane().waitFor("Creating: B:LONG.w99"));
        signalProgram(signal);
        ::kill(pid, SIGCONT);
        // "Done:" may show already: it comes before the file is closed and named, and the stop
        // can land between the two. The file is never named.
        expectEndedWithTerminalRestored(std::to_string(128 + signal) + "\n");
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

// The rows of the instrument menu of the demo image, as an 80-column window shows them.
const Rows instrumentMenu = {
    " 1 SYNTH LEAD                2 BELL                      4 STRING PAD",
    "",
    "Which Instrument by number?",
};

std::string joinedRows(const Rows& rows) {
    std::string text;
    for (const std::string& row : rows) {
        if (!row.empty()) {
            text += (text.empty() ? "" : " ") + row;
        }
    }
    return text;
}

TEST_F(TerminalRun, ANarrowWindowShowsANoticeUntilItIsWideEnough) {
    makeDemoImage();
    start({.columns = 60});
    const std::string notice = "wavecopy needs a window at least 80 columns wide; this one is 60";
    eventually([&] { return joinedRows(pane().screen()) == notice; });
    ASSERT_EQ(joinedRows(pane().screen()), notice);
    // Typed while the notice shows, the keys still make the entry.
    pane().type("DISK1");
    pane().keys({"Enter"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(joinedRows(pane().screen()), notice);
    pane().resize(25, 80);
    ASSERT_TRUE(pane().waitForPrompt("Which Instrument by number? "));
    EXPECT_EQ(pane().screen(), rowsThen(instrumentMenu));
    pane().resize(25, 40);
    ASSERT_TRUE(pane().waitFor("wavecopy needs a window at least 80"));
    EXPECT_EQ(joinedRows(pane().screen()),
              "wavecopy needs a window at least 80 columns wide; this one is 40");
    pane().resize(25, 80);
    ASSERT_TRUE(pane().waitForPrompt("Which Instrument by number? "));
    EXPECT_EQ(pane().screen(), rowsThen(instrumentMenu));
    breakOff();
    expectEndedWithTerminalRestored(interrupted);
}

TEST_F(TerminalRun, ShrinkingTheWindowKeepsThePromptAndTheTypedText) {
    makeDemoImage();
    start();
    answer("Open? ", "DISK1");
    answer("Which Instrument by number? ", "x");
    answer("Which Instrument by number? ", "x");
    ASSERT_TRUE(pane().waitForPrompt("Which Instrument by number? "));
    ASSERT_EQ(pane().cursor().second, 8);  // the prompt stands on row 9
    pane().type("7");
    ASSERT_TRUE(pane().waitForRow(8, "Which Instrument by number? 7"));
    pane().resize(8);
    ASSERT_TRUE(pane().waitForRow(6, "Which Instrument by number? 7"));
    EXPECT_EQ(pane().screen()[5], "Redo from start");
    pane().type("2");
    ASSERT_TRUE(pane().waitForRow(6, "Which Instrument by number? 72"));
    EXPECT_EQ(pane().cursor(), std::make_pair(30, 6));
    // Larger again, the window shows the screen as it is now: nothing comes back from above.
    pane().resize(25);
    ASSERT_TRUE(pane().waitForRow(6, "Which Instrument by number? 72"));
    EXPECT_EQ(pane().screen()[7], "");
    pane().keys({"BSpace", "BSpace", "1", "Enter"});
    ASSERT_TRUE(pane().waitForPrompt("What Wave by number? "));
    EXPECT_EQ(pane().screen()[0], "Waves from SYNTH LEAD");
    breakOff();
    expectEndedWithTerminalRestored(interrupted);
}

TEST_F(TerminalRun, AStartAfterAFullScreenBeginsAboveTheBottomRow) {
    makeDemoImage();
    start({.before = "seq 1 30"});
    ASSERT_TRUE(pane().waitForPrompt("Open? "));
    const Rows screen = pane().screen();
    EXPECT_EQ(screen[19], "30");  // the shell's lines moved up by one row
    EXPECT_EQ(screen[20], "A:\\");
    EXPECT_EQ(screen[21], "DISK1   .GKH");
    EXPECT_EQ(screen[23], "Open?");
    EXPECT_EQ(screen[24], "");
    pane().keys({"Enter"});
    expectEndedWithTerminalRestored();
}

TEST_F(TerminalRun, RedirectedInputStartsWhereTheCursorStands) {
    makeDemoImage();
    start({.before = "printf 'one\\ntwo\\nthree\\n'", .input = "\n"});
    ASSERT_TRUE(pane().waitFor("Usage: 'wavecopy x: y%'"));
    const Rows screen = pane().screen();
    EXPECT_EQ(screen[2], "three");
    EXPECT_EQ(screen[3], "A:\\");
    EXPECT_EQ(screen[6], "Open?");
    expectEndedWithTerminalRestored();
}

TEST_F(TerminalRun, EveryEndingErasesTheKeyLabelLine) {
    const std::string labels = TerminalScreen::keyLabelLine();
    const std::string shownLabels = labels.substr(0, labels.find_last_not_of(' ') + 1);
    makeDemoImage();
    for (const bool bySignal : {false, true}) {
        std::remove(scratch_.pathOf("status").c_str());
        start();
        ASSERT_TRUE(pane().waitForPrompt("Open? "));
        pane().keys({"C-t"});
        ASSERT_TRUE(pane().waitForRow(24, shownLabels));
        if (bySignal) {
            signalProgram(SIGTERM);
            expectEndedWithTerminalRestored(std::to_string(128 + SIGTERM) + "\n");
        } else {
            pane().keys({"Enter"});
            expectEndedWithTerminalRestored();
        }
        EXPECT_EQ(pane().screen()[24], "") << (bySignal ? "SIGTERM" : "the usage text");
    }
}

const std::string screenModesAtStart = "scrolling rows 0 to 24, autowrap 1";
const std::string screenModesTaken = "scrolling rows 0 to 23, autowrap 0";

void TerminalRun::expectStoppedAndContinued(const std::function<void()>& stop) {
    const Rows before = pane().screen();
    stop();
    ASSERT_TRUE(eventually([this] { return programStoppedAndTold(); }))
        << "the program did not stop";
    EXPECT_EQ(scratch_.readFile("stopped"), scratch_.readFile("before"));
    EXPECT_EQ(pane().screenModes(), screenModesAtStart);
    scratch_.writeFile("go", "");  // the shell continues the program with fg
    ASSERT_TRUE(waitForProgramState("SR"));
    eventually([&] { return pane().screen() == before; });
    EXPECT_EQ(pane().screen(), before);
    EXPECT_EQ(pane().screenModes(), screenModesTaken);
}

TEST_F(TerminalRun, StoppedAndContinuedTheProgramGivesTheTerminalBackAndTakesItAgain) {
    makeDemoImage();
    start({.shell = Shell::jobControl});
    answer("Open? ", "DISK1");
    ASSERT_TRUE(pane().waitForPrompt("Which Instrument by number? "));
    expectStoppedAndContinued([this] { signalProgram(SIGTSTP); });
    answer("Which Instrument by number? ", "1");
    ASSERT_TRUE(pane().waitForPrompt("What Wave by number? "));
    EXPECT_EQ(pane().screen()[0], "Waves from SYNTH LEAD");
    breakOff();
    expectEndedWithTerminalRestored(interrupted);
}

// Ctrl-Z as in vim and less: under job control the program stops with the terminal given back,
// and `fg` brings the screen back with the entry as it was typed, to go on from there.
TEST_F(TerminalRun, CtrlZUnderJobControlSuspendsAndFgGoesOnWithTheEntry) {
    makeDemoImage();
    start({.shell = Shell::jobControl});
    answer("Open? ", "DISK1");
    ASSERT_TRUE(pane().waitForPrompt("Which Instrument by number? "));
    pane().type("1");
    ASSERT_TRUE(pane().waitForPrompt("Which Instrument by number? 1"));
    expectStoppedAndContinued([this] { pane().keys({"C-z"}); });
    pane().keys({"Enter"});
    ASSERT_TRUE(pane().waitForPrompt("What Wave by number? "));
    EXPECT_EQ(pane().screen()[0], "Waves from SYNTH LEAD");
    breakOff();
    expectEndedWithTerminalRestored(interrupted);
}

// A shell without job control could not continue a stopped program: Ctrl-Z does nothing, and
// types nothing either.
TEST_F(TerminalRun, CtrlZWithoutJobControlDoesNothing) {
    makeDemoImage();
    start();
    answer("Open? ", "DISK1");
    ASSERT_TRUE(pane().waitForPrompt("Which Instrument by number? "));
    pane().type("1");
    pane().keys({"C-z"});
    pane().type("0");
    ASSERT_TRUE(pane().waitForPrompt("Which Instrument by number? 10"));
    EXPECT_TRUE(waitForProgramState("SR"));
    EXPECT_FALSE(scratch_.exists("status"));
    pane().keys({"BSpace", "Enter"});
    ASSERT_TRUE(pane().waitForPrompt("What Wave by number? "));
    EXPECT_EQ(pane().screen()[0], "Waves from SYNTH LEAD");
    breakOff();
    expectEndedWithTerminalRestored(interrupted);
}

TEST_F(TerminalRun, StoppedWhileInputIsRedirectedTheProgramGivesTheScreenBack) {
    makeDemoImage();
    // Input that never comes: the program waits at "Open" in a read of the pipe.
    start({.inputCommand = "sleep 600", .shell = Shell::jobControl});
    ASSERT_TRUE(pane().waitForPrompt("Open? "));
    const Rows before = pane().screen();
    EXPECT_EQ(pane().screenModes(), screenModesTaken);
    signalProgram(SIGTSTP);
    ASSERT_TRUE(waitForProgramState("T")) << "the program did not stop";
    EXPECT_EQ(pane().screenModes(), screenModesAtStart);
    signalProgram(SIGCONT);
    EXPECT_TRUE(eventually([&] { return pane().screenModes() == screenModesTaken; }));
    EXPECT_EQ(pane().screen(), before);
    signalProgram(SIGTERM);
    ASSERT_TRUE(waitForProgramState("Z")) << "the program did not end";
    EXPECT_EQ(pane().screenModes(), screenModesAtStart);
}

TEST_F(TerminalRun, KillEndsAProgramStoppedInTheBackground) {
    makeDemoImage();
    start({.shell = Shell::background});
    ASSERT_TRUE(waitForProgramState("T")) << "the program did not stop in the background";
    // The shell's kill sends SIGTERM, and SIGCONT behind it, since the job is stopped.
    scratch_.writeFile("go", "");
    EXPECT_TRUE(waitForProgramState("Z")) << "the program did not end";
    EXPECT_EQ(pane().terminalModes(), scratch_.readFile("before"));
}

// Without a terminal that can show the screen, line mode: the dialogue as a stream, with the
// terminal's own echo of each answer and nothing else.
TEST(LineModeRun, TheDialogueRunsToTheEndWithoutAnEscapeSequence) {
    struct Case {
        const char* name;
        const char* term;  // TERM=... to set, or TERM alone to remove it
        bool asked;        // the program asks where the cursor stands, and gets no answer
    };
    const Case cases[] = {
        {"TERM=dumb", "TERM=dumb", false},
        {"TERM unset", "TERM", false},
        {"a terminal that does not answer", "TERM=xterm", true},
    };
    for (const Case& c : cases) {
        scratch::ScratchDirectory scratch;
        scratch.makeDirectory("a");
        scratch.makeDirectory("b");
        const std::string image = std::string(WAVECOPY_BUILD_DIR) + "/make_demo_image " +
                                  shellQuoted(scratch.pathOf("a/DISK1.gkh"));
        ASSERT_EQ(std::system(image.c_str()), 0);
        PseudoTerminal pty;
        ASSERT_TRUE(pty.ok());
        const termios modesBefore = pty.modes();
        const pid_t child = pty.run(
            WAVECOPY_BINARY, {"A:", "B:"},
            {c.term, "LANG=C.UTF-8", "LC_ALL=C.UTF-8", "WAVECOPY_DRIVE_A=" + scratch.pathOf("a"),
             "WAVECOPY_DRIVE_B=" + scratch.pathOf("b")});
        for (const auto& [prompt, answer] :
             std::vector<std::pair<std::string, std::string>>{{"Open? ", "DISK1\r"},
                                                              {"by number? ", "1\r"},
                                                              {"What Wave by number? ", "1\r"},
                                                              {"by number? ", "0\r"},
                                                              {"Open? ", "\r"}}) {
            ASSERT_TRUE(pty.waitForOutput(prompt)) << c.name << ": no " << prompt;
            pty.type(answer);
        }
        ASSERT_TRUE(pty.waitForOutput("Usage: 'wavecopy x: y%'")) << c.name;
        int status = -1;
        eventually([&] { return ::waitpid(child, &status, WNOHANG) != 0; });
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name;
        pty.received += pty.output();

        std::string dialogue = pty.received;
        if (c.asked) {
            ASSERT_EQ(dialogue.find("\x1b[6n"), 0u) << c.name;
            dialogue.erase(0, dialogue.find("A:\\"));
        }
        EXPECT_EQ(dialogue.find('\x1b'), std::string::npos) << c.name << ": " << dialogue;
        // Each answer shows once, as the terminal echoed it, and one line end follows it.
        EXPECT_NE(dialogue.find("Which Instrument by number? 1\r\n\f"), std::string::npos)
            << c.name;
        EXPECT_NE(dialogue.find("What Wave by number? 1\r\nLength: 4000 of SINE 440"),
                  std::string::npos)
            << c.name;
        EXPECT_NE(dialogue.find("Done:3004     4000"), std::string::npos) << c.name;
        EXPECT_TRUE(scratch.exists("b/SINE_440.W99")) << c.name;
        EXPECT_TRUE(sameModes(pty.modes(), modesBefore)) << c.name;
    }
}

}  // namespace
}  // namespace wavecopy::host
