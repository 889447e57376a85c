// The progress line of an export when standard error is a terminal: redrawn in place, never wider
// than the terminal, and erased before the summary.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "../terminal/PseudoTerminal.h"
#include "BatchFixtures.h"

namespace wavecopy {
namespace {

using scratch::ScratchDirectory;

// A return to the first column, then the terminal's sequence for erasing the whole line. Searching
// for it together with the text behind it proves that a state was drawn on a cleared line.
const std::string redraw = "\r\x1b[2K";

struct TerminalRun {
    std::string terminalOutput;
    // Stays outside the 0 to 255 a process can exit with, so a child ended by a signal can't pass
    // for one that exited.
    int exitStatus = -1;
};

// Runs an export of the images with standard error on a pseudo-terminal of `columns` columns and
// standard output into /dev/null; TERM is `term` (null: unset).
TerminalRun exportOnTerminal(const std::string& out, const std::vector<std::string>& images,
                             unsigned short columns, const char* term = "xterm") {
    host::PseudoTerminal pty;
    EXPECT_TRUE(pty.ok());
    winsize size{};
    size.ws_row = 24;
    // Set before the fork, so that the child finds this width however early it asks.
    size.ws_col = columns;
    ::ioctl(pty.terminal, TIOCSWINSZ, &size);
    std::vector<std::string> arguments = {WAVECOPY_BINARY, "--export", out};
    arguments.insert(arguments.end(), images.begin(), images.end());
    // Points into the strings of `arguments`, which must not change from here to the exec; execv
    // also needs the null pointer at the end.
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    const pid_t child = ::fork();
    if (child == 0) {
        // Standard error alone stays a terminal, so what the pseudo-terminal collects holds none
        // of the lines for standard output.
        const int nothing = ::open("/dev/null", O_RDWR);
        ::dup2(nothing, STDIN_FILENO);
        ::dup2(nothing, STDOUT_FILENO);
        ::dup2(pty.terminal, STDERR_FILENO);
        // Changed in the child only; the test process keeps its own TERM for the tests that
        // follow.
        if (term != nullptr) {
            ::setenv("TERM", term, 1);
        } else {
            ::unsetenv("TERM");
        }
        ::execv(WAVECOPY_BINARY, argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Read once the child has been waited for, so the summary, its last output, is included.
    return {pty.output(), WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

struct Collection {
    ScratchDirectory root;
    // Initialized through `root`, which must therefore stay declared before it.
    std::vector<std::string> images = {root.pathOf("DISK1.GKH"), root.pathOf("ODDNAMES.GKH")};

    Collection() {
        root.makeDirectory("out");
        batchtest::disk1().writeTo(root, "DISK1.GKH");
        batchtest::oddNames().writeTo(root, "ODDNAMES.GKH");
    }
};

TEST(BatchProgress, CountsImagesAndFilesInPlaceAndIsErasedBeforeTheSummary) {
    Collection collection;

    const TerminalRun run = exportOnTerminal(collection.root.pathOf("out"), collection.images, 250);

    EXPECT_EQ(run.exitStatus, 0);
    const std::string& shown = run.terminalOutput;
    const std::string first = "image 1 of 2: " + collection.images[0] + ": ";
    const std::string second = "image 2 of 2: " + collection.images[1] + ": ";
    // The count runs on across images: the second one starts at the 3 files of the first and ends
    // at 3 + 5 = 8.
    for (const std::string& state :
         {first + "0 files written", first + "1 file written", first + "3 files written",
          second + "3 files written", second + "8 files written"}) {
        EXPECT_NE(shown.find(redraw + state), std::string::npos) << state;
    }
    EXPECT_EQ(shown.find(redraw + first + "4 files written"), std::string::npos);
    // The erasing sequence stands directly before the summary, so nothing of the progress line is
    // left in front of it. The terminal turns the newline into "\r\n".
    const std::string ending = redraw + "wavecopy: 8 files written, 0 already there, 0 failed\r\n";
    ASSERT_GE(shown.size(), ending.size());
    EXPECT_EQ(shown.substr(shown.size() - ending.size()), ending);
}

TEST(BatchProgress, NeverWiderThanTheTerminal) {
    Collection collection;

    const TerminalRun run = exportOnTerminal(collection.root.pathOf("out"), collection.images, 30);

    EXPECT_EQ(run.exitStatus, 0);
    const std::string& shown = run.terminalOutput;
    const std::string summary = "wavecopy: 8 files written, 0 already there, 0 failed\r\n";
    ASSERT_GT(shown.size(), summary.size());
    // The summary is longer than 30 columns and may be, so it is cut off before measuring.
    const std::string progress = shown.substr(0, shown.size() - summary.size());
    std::size_t redraws = 0;
    for (std::size_t at = progress.find(redraw); at != std::string::npos; ++redraws) {
        const std::size_t next = progress.find(redraw, at + redraw.size());
        const std::size_t end = next == std::string::npos ? progress.size() : next;
        // One less than the 30 columns, which leaves the last column free. The final erasure has
        // no text behind it and measures 0.
        EXPECT_LE(end - at - redraw.size(), 29u) << progress.substr(at, end - at);
        at = next;
    }
    // Without this the loop would also pass on output with no progress line in it.
    EXPECT_GT(redraws, 8u);
}

// A terminal that takes no escape sequences, the one the dialogue runs in line mode on, gets no
// progress line: only the summary.
TEST(BatchProgress, NoneOnATerminalWithoutEscapeSequences) {
    for (const char* term : {static_cast<const char*>(nullptr), "", "dumb"}) {
        Collection collection;

        const TerminalRun run =
            exportOnTerminal(collection.root.pathOf("out"), collection.images, 80, term);

        const char* shown = term == nullptr ? "unset" : term;
        EXPECT_EQ(run.exitStatus, 0) << shown;
        EXPECT_EQ(run.terminalOutput, "wavecopy: 8 files written, 0 already there, 0 failed\r\n")
            << shown;
    }
}

}  // namespace
}  // namespace wavecopy
