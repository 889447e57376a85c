#pragma once

#include <termios.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "console/Console.h"
#include "terminal/TerminalOutput.h"

namespace wavecopy::host {

struct WindowSize {
    int rows = 25;
    int columns = 80;
};

// What a wait for input brought.
struct TerminalInput {
    // Redraw: the window changed its size, or the program was stopped by a signal and has the
    // terminal again, modes and all; the screen must be drawn again.
    enum class Kind { Byte, Timeout, Redraw, Ended };
    Kind kind = Kind::Timeout;
    unsigned char byte = 0;
};

// Ctrl-Z. In raw mode it suspends the program as the terminal's suspend character would (under
// job control only, see underJobControl); it is never handed out as a byte, so the entry cannot
// take the character 1Ah from the keyboard.
inline constexpr unsigned char suspendKey = 0x1A;

// The modes raw input and output need: no echo, no line editing, no signals and no flow control
// from keys, no CR/LF translation either way; a read returns as soon as one byte is there.
termios rawModes(const termios& original);

// The one owner of the terminal's modes. Raw mode, once entered, is left with exactly the modes
// found before, by `restore()`, by the destructor, at exit, and on every signal that ends the
// process (SIGTERM, SIGHUP, SIGINT, SIGQUIT and the crash signals) before it takes its course.
// A change of the window size is noticed through a self-pipe and reported by `read`; so is a stop
// signal, which `read` answers by giving the terminal back, stopping, and taking it again once
// the process is continued in the foreground.
class Terminal final : public TerminalOutput {
  public:
    Terminal(int inputFd, int outputFd);
    ~Terminal() override;
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Saves the current modes and switches to raw mode for reading keys. Only one terminal is
    // taken at a time. A process in the background of the terminal first stops until it is
    // brought to the foreground, as any reader of a terminal would.
    void enterRawMode();
    // For a terminal that only shows output (input is redirected): its modes stay as they are,
    // but what the screen back end sets is reset on every way out all the same, and before a
    // stop too (noted for `takeSignals`).
    void takeForOutputOnly();
    // Resets what the screen back end set (scrolling region, autowrap, cursor) and, after raw
    // mode, puts the saved modes back. Nothing happens when the terminal was not taken.
    void restore();
    bool raw() const { return raw_; }

    WindowSize windowSize() const;

    // Writes all of `bytes` at once, going on after interrupted writes. A terminal that has gone
    // away takes nothing more; there is no one left to tell.
    void write(std::string_view bytes) override;

    // The next input byte, waiting up to `timeout`; a negative timeout waits as long as it takes.
    // A change of the window size ends the wait early, and so does Ctrl-Z once the process has
    // been stopped by it and continued.
    TerminalInput read(std::chrono::milliseconds timeout);

    // Acts on the signals noted since the last read, without reading: a stop signal gives the
    // terminal back, stops the process and takes the terminal again once it is continued. True
    // when the screen must be drawn again (after a stop, or for a new window size).
    bool takeSignals();

    // Throws away every byte typed and not read yet.
    void discardInput();

    // Asks the terminal where its cursor stands and waits up to `timeout` for the answer. Keys
    // typed meanwhile are kept for `read`.
    std::optional<CellPosition> queryCursorPosition(std::chrono::milliseconds timeout);

  private:
    // Gives the terminal back, stops with `signal`, and takes it again after SIGCONT.
    void stopAndResume(int signal);
    bool fillPending(std::chrono::milliseconds timeout, bool watchSignals,
                     TerminalInput::Kind& instead);

    int inputFd_;
    int outputFd_;
    bool raw_ = false;
    bool taken_ = false;
    termios saved_{};
    std::string pending_;  // bytes read but not handed out yet
};

}  // namespace wavecopy::host
