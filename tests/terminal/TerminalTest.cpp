#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdlib>
#include <thread>

#include "PseudoTerminal.h"
#include "terminal/AnsiSequences.h"
#include "terminal/Terminal.h"

namespace wavecopy::host {
namespace {

using std::chrono::milliseconds;

bool contains(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

void expectRaw(const termios& t) {
    EXPECT_EQ(t.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
    EXPECT_EQ(t.c_iflag & (IXON | ICRNL | INLCR | IGNCR), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_cc[VMIN], 1);
    EXPECT_EQ(t.c_cc[VTIME], 0);
}

TEST(TerminalTest, RawModeIsEnteredAndTheModesFoundBeforeComeBackExactly) {
    PseudoTerminal pty;
    ASSERT_TRUE(pty.ok());
    const termios before = pty.modes();
    ASSERT_NE(before.c_lflag & ICANON, 0u);
    {
        Terminal terminal(pty.terminal, pty.terminal);
        terminal.enterRawMode();
        EXPECT_TRUE(terminal.raw());
        expectRaw(pty.modes());
        terminal.restore();
        EXPECT_TRUE(sameModes(pty.modes(), before));
        EXPECT_EQ(pty.output(), ansi::resetSequence());

        terminal.enterRawMode();
        expectRaw(pty.modes());
    }
    // The end of the object restores too.
    EXPECT_TRUE(sameModes(pty.modes(), before));
    EXPECT_TRUE(contains(pty.output(), ansi::resetSequence()));
}

TEST(TerminalTest, OutputOnlyLeavesTheModesButResetsTheScreen) {
    PseudoTerminal pty;
    ASSERT_TRUE(pty.ok());
    const termios before = pty.modes();
    Terminal terminal(pty.terminal, pty.terminal);
    terminal.takeForOutputOnly();
    EXPECT_TRUE(sameModes(pty.modes(), before));
    terminal.restore();
    EXPECT_TRUE(sameModes(pty.modes(), before));
    EXPECT_EQ(pty.output(), ansi::resetSequence());
}

TEST(TerminalTest, KeysArriveUntranslatedAndReadsTimeOut) {
    PseudoTerminal pty;
    ASSERT_TRUE(pty.ok());
    Terminal terminal(pty.terminal, pty.terminal);
    terminal.enterRawMode();
    pty.type("a\r\x03\x13\x11");
    for (unsigned char expected : {'a', '\r', '\x03', '\x13', '\x11'}) {
        const TerminalInput input = terminal.read(milliseconds(1000));
        ASSERT_EQ(input.kind, TerminalInput::Kind::Byte);
        EXPECT_EQ(input.byte, expected);
    }
    EXPECT_EQ(terminal.read(milliseconds(20)).kind, TerminalInput::Kind::Timeout);
    EXPECT_EQ(pty.output(milliseconds(20)), "");  // nothing echoed
}

// The test's process has no job control on this terminal, which is not even its controlling one:
// Ctrl-Z does nothing, and the keys around it come as typed.
TEST(TerminalTest, CtrlZWithoutJobControlIsNoKey) {
    PseudoTerminal pty;
    ASSERT_TRUE(pty.ok());
    Terminal terminal(pty.terminal, pty.terminal);
    terminal.enterRawMode();
    pty.type(
        "a\x1a\x1a"
        "b");
    for (unsigned char expected : {'a', 'b'}) {
        const TerminalInput input = terminal.read(milliseconds(1000));
        ASSERT_EQ(input.kind, TerminalInput::Kind::Byte);
        EXPECT_EQ(input.byte, expected);
    }
    EXPECT_EQ(terminal.read(milliseconds(20)).kind, TerminalInput::Kind::Timeout);
    expectRaw(pty.modes());
    EXPECT_EQ(pty.output(milliseconds(20)), "");
}

// Stands in for a shell with job control: makes the terminal its session's, runs `job` in a
// process group of its own in the foreground, and when the job stops takes the terminal back,
// writes 's' to `told`, waits for a byte on `resume`, and continues the job in the foreground as
// `fg` would. Ends with the job's exit status (99 for anything amiss).
[[noreturn]] void runAsJobControlShell(const PseudoTerminal& pty, int told, int resume,
                                       void (*job)(const PseudoTerminal&)) {
    ::setsid();
    ::ioctl(pty.terminal, TIOCSCTTY, 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::setpgid(0, 0);
        while (::tcgetpgrp(pty.terminal) != ::getpgrp()) {
            std::this_thread::sleep_for(milliseconds(1));
        }
        job(pty);
        ::_exit(0);
    }
    ::setpgid(child, child);
    ::signal(SIGTTOU, SIG_IGN);
    ::tcsetpgrp(pty.terminal, child);
    int status = 0;
    for (;;) {
        if (::waitpid(child, &status, WUNTRACED) != child) {
            ::_exit(99);
        }
        if (!WIFSTOPPED(status)) {
            ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 99);
        }
        ::tcsetpgrp(pty.terminal, ::getpgrp());
        char byte = WSTOPSIG(status) == SIGTSTP ? 's' : '?';
        [[maybe_unused]] const ssize_t written = ::write(told, &byte, 1);
        if (::read(resume, &byte, 1) != 1) {
            ::_exit(99);
        }
        ::tcsetpgrp(pty.terminal, child);
        ::kill(-child, SIGCONT);
    }
}

// The job: raw mode, then "r" on the terminal; then each read told on it, 'R' for a redraw, the
// byte itself for a byte, until 'x' arrives.
void readUntilX(const PseudoTerminal& pty) {
    Terminal terminal(pty.terminal, pty.terminal);
    terminal.enterRawMode();
    terminal.write("r");
    for (;;) {
        const TerminalInput input = terminal.read(milliseconds(10000));
        if (input.kind == TerminalInput::Kind::Redraw) {
            terminal.write("R");
        } else if (input.kind == TerminalInput::Kind::Byte) {
            terminal.write(std::string(1, static_cast<char>(input.byte)));
            if (input.byte == 'x') {
                return;
            }
        } else {
            ::_exit(98);
        }
    }
}

TEST(TerminalTest, CtrlZUnderJobControlStopsWithTheModesGivenBackAndComesBackRaw) {
    PseudoTerminal pty;
    ASSERT_TRUE(pty.ok());
    const termios before = pty.modes();
    int told[2];
    int resume[2];
    ASSERT_EQ(::pipe(told), 0);
    ASSERT_EQ(::pipe(resume), 0);
    const pid_t shell = ::fork();
    if (shell == 0) {
        runAsJobControlShell(pty, told[1], resume[0], readUntilX);
    }
    ASSERT_TRUE(pty.waitForOutput("r"));
    expectRaw(pty.modes());

    pty.type("a\x1a");
    char byte = 0;
    ASSERT_EQ(::read(told[0], &byte, 1), 1);
    EXPECT_EQ(byte, 's');
    EXPECT_TRUE(sameModes(pty.modes(), before));
    EXPECT_TRUE(pty.waitForOutput("a" + std::string(ansi::resetSequence())));

    ASSERT_EQ(::write(resume[1], "g", 1), 1);
    ASSERT_TRUE(pty.waitForOutput("R"));
    expectRaw(pty.modes());
    pty.type("x");
    EXPECT_TRUE(pty.waitForOutput("x"));
    int status = 0;
    ::waitpid(shell, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    for (int fd : {told[0], told[1], resume[0], resume[1]}) {
        ::close(fd);
    }
}

// No shell could continue the job: it is its session's leader, or it was started with SIGTSTP
// ignored. Ctrl-Z is then no key at all.
TEST(TerminalTest, CtrlZWhereNoShellWouldContinueTheProgramIsNoKey) {
    const struct {
        const char* name;
        bool underShell;
        void (*job)(const PseudoTerminal&);
    } cases[] = {
        {"session leader", false, readUntilX},
        {"SIGTSTP ignored", true,
         [](const PseudoTerminal& pty) {
             ::signal(SIGTSTP, SIG_IGN);
             readUntilX(pty);
         }},
    };
    for (const auto& c : cases) {
        PseudoTerminal pty;
        ASSERT_TRUE(pty.ok());
        int told[2];
        int resume[2];
        ASSERT_EQ(::pipe(told), 0);
        ASSERT_EQ(::pipe(resume), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            if (c.underShell) {
                runAsJobControlShell(pty, told[1], resume[0], c.job);
            }
            ::setsid();
            ::ioctl(pty.terminal, TIOCSCTTY, 0);
            c.job(pty);
            ::_exit(0);
        }
        ASSERT_TRUE(pty.waitForOutput("r")) << c.name;
        pty.type("a\x1a");
        EXPECT_TRUE(pty.waitForOutput("a")) << c.name;
        pty.type("x");
        EXPECT_TRUE(pty.waitForOutput("x")) << c.name;
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name << ": " << status;
        EXPECT_EQ(pty.received.find('R'), std::string::npos) << c.name;
        pollfd stopTold{told[0], POLLIN, 0};
        EXPECT_EQ(::poll(&stopTold, 1, 0), 0) << c.name;
        for (int fd : {told[0], told[1], resume[0], resume[1]}) {
            ::close(fd);
        }
    }
}

TEST(TerminalTest, TypedAheadInputIsDiscarded) {
    PseudoTerminal pty;
    ASSERT_TRUE(pty.ok());
    Terminal terminal(pty.terminal, pty.terminal);
    terminal.enterRawMode();
    pty.type("xyz");
    std::this_thread::sleep_for(milliseconds(50));
    ASSERT_EQ(terminal.read(milliseconds(1000)).byte, 'x');
    terminal.discardInput();
    EXPECT_EQ(terminal.read(milliseconds(20)).kind, TerminalInput::Kind::Timeout);
}

TEST(TerminalTest, EndOfTheTerminalEndsInput) {
    PseudoTerminal pty;
    ASSERT_TRUE(pty.ok());
    Terminal terminal(pty.terminal, pty.terminal);
    terminal.enterRawMode();
    pty.closeController();
    EXPECT_EQ(terminal.read(milliseconds(1000)).kind, TerminalInput::Kind::Ended);
}

TEST(TerminalTest, WindowSizeChangeEndsTheWaitAndTheNewSizeIsRead) {
    PseudoTerminal pty;
    ASSERT_TRUE(pty.ok());
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ASSERT_EQ(::ioctl(pty.controller, TIOCSWINSZ, &size), 0);
    Terminal terminal(pty.terminal, pty.terminal);
    terminal.enterRawMode();
    EXPECT_EQ(terminal.windowSize().rows, 25);
    EXPECT_EQ(terminal.windowSize().columns, 80);

    size.ws_row = 40;
    size.ws_col = 100;
    ASSERT_EQ(::ioctl(pty.controller, TIOCSWINSZ, &size), 0);
    // The pseudo-terminal is not ours to control, so its SIGWINCH is sent by hand.
    ::raise(SIGWINCH);
    EXPECT_EQ(terminal.read(milliseconds(1000)).kind, TerminalInput::Kind::Redraw);
    EXPECT_EQ(terminal.windowSize().rows, 40);
    EXPECT_EQ(terminal.windowSize().columns, 100);
    EXPECT_EQ(terminal.read(milliseconds(20)).kind, TerminalInput::Kind::Timeout);
}

TEST(TerminalTest, CursorPositionReportIsParsedAndKeysAroundItKept) {
    PseudoTerminal pty;
    ASSERT_TRUE(pty.ok());
    Terminal terminal(pty.terminal, pty.terminal);
    terminal.enterRawMode();
    pty.type("q\x1b[12;34Rw");
    const std::optional<CellPosition> position = terminal.queryCursorPosition(milliseconds(1000));
    ASSERT_TRUE(position.has_value());
    EXPECT_EQ(position->row, 12);
    EXPECT_EQ(position->column, 33);
    EXPECT_EQ(pty.output(), "\x1b[6n");
    EXPECT_EQ(terminal.read(milliseconds(100)).byte, 'q');
    EXPECT_EQ(terminal.read(milliseconds(100)).byte, 'w');
}

TEST(TerminalTest, CursorPositionQueryGivesUpWhenTheTerminalDoesNotAnswer) {
    PseudoTerminal pty;
    ASSERT_TRUE(pty.ok());
    Terminal terminal(pty.terminal, pty.terminal);
    terminal.enterRawMode();
    pty.type("\x1b[A");
    EXPECT_FALSE(terminal.queryCursorPosition(milliseconds(50)).has_value());
    for (unsigned char expected : {'\x1b', '[', 'A'}) {
        EXPECT_EQ(terminal.read(milliseconds(100)).byte, expected);
    }
}

TEST(TerminalTest, LongWritesArriveWhole) {
    PseudoTerminal pty;
    ASSERT_TRUE(pty.ok());
    Terminal terminal(pty.terminal, pty.terminal);
    terminal.enterRawMode();
    std::string text;
    for (int i = 0; i < 20000; ++i) {
        text += static_cast<char>('a' + i % 26);
    }
    std::string received;
    std::thread reader([&] { received = pty.output(milliseconds(500)); });
    terminal.write(text);
    reader.join();
    EXPECT_EQ(received, text);
}

// Forks a child that takes the terminal in raw mode and then waits. Once the parent has seen raw
// mode, it sends `signal`, or with no signal lets the child run `ending`. Gives the wait status.
int statusOfChildEnding(const PseudoTerminal& pty, int signal, void (*ending)() = nullptr) {
    int ready[2];
    int go[2];
    if (::pipe(ready) != 0 || ::pipe(go) != 0) {
        return -1;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        Terminal terminal(pty.terminal, pty.terminal);
        terminal.enterRawMode();
        [[maybe_unused]] const ssize_t written = ::write(ready[1], "r", 1);
        char byte = 0;
        if (::read(go[0], &byte, 1) == 1 && ending != nullptr) {
            ending();
        }
        for (;;) {
            ::pause();
        }
    }
    char byte = 0;
    [[maybe_unused]] const ssize_t got = ::read(ready[0], &byte, 1);
    expectRaw(pty.modes());
    if (signal != 0) {
        ::kill(child, signal);
    } else {
        [[maybe_unused]] const ssize_t written = ::write(go[1], "g", 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    for (int fd : {ready[0], ready[1], go[0], go[1]}) {
        ::close(fd);
    }
    return status;
}

TEST(TerminalTest, EveryEndingSignalRestoresTheModesAndStillEndsTheProcess) {
    for (int signal : {SIGTERM,  SIGHUP,    SIGINT,  SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2,
                       SIGALRM,  SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,   SIGPWR,  SIGRTMIN,
                       SIGRTMAX, SIGSEGV,   SIGBUS,  SIGFPE,  SIGILL,  SIGABRT, SIGSYS}) {
        PseudoTerminal pty;
        ASSERT_TRUE(pty.ok());
        const termios before = pty.modes();
        const int status = statusOfChildEnding(pty, signal);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal)
            << "signal " << signal << ", status " << status;
        EXPECT_TRUE(sameModes(pty.modes(), before)) << "signal " << signal;
        EXPECT_TRUE(contains(pty.output(), ansi::resetSequence())) << "signal " << signal;
    }
}

TEST(TerminalTest, ExitWithoutUnwindingAndAbortRestoreTheModes) {
    const struct {
        const char* name;
        void (*ending)();
    } endings[] = {
        {"exit", [] { std::exit(0); }},
        {"abort", [] { std::abort(); }},
    };
    for (const auto& e : endings) {
        PseudoTerminal pty;
        ASSERT_TRUE(pty.ok());
        const termios before = pty.modes();
        statusOfChildEnding(pty, 0, e.ending);
        EXPECT_TRUE(sameModes(pty.modes(), before)) << e.name;
        EXPECT_TRUE(contains(pty.output(), ansi::resetSequence())) << e.name;
    }
}

TEST(TerminalTest, RawModesTurnOffEveryTranslation) {
    termios cooked{};
    cooked.c_iflag = ICRNL | INLCR | IXON | BRKINT | IUTF8;
    cooked.c_oflag = OPOST | ONLCR;
    cooked.c_lflag = ECHO | ICANON | ISIG | IEXTEN | ECHOE;
    cooked.c_cflag = CS8 | CREAD;
    const termios raw = rawModes(cooked);
    expectRaw(raw);
    EXPECT_EQ(raw.c_cflag, cooked.c_cflag);
    EXPECT_NE(raw.c_iflag & IUTF8, 0u);
}

}  // namespace
}  // namespace wavecopy::host
