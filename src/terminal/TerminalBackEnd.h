#pragma once

#include <memory>

#include "terminal/Terminal.h"
#include "terminal/TerminalKeyboard.h"
#include "terminal/TerminalScreen.h"

namespace wavecopy {
class Console;
}

namespace wavecopy::host {

// The program's side of a terminal on standard output: the screen back end, and, when standard
// input is the terminal too, its keyboard in raw mode. Taking it saves the terminal's state;
// the end of the object (or any way out of the process) gives it back.
class TerminalBackEnd {
  public:
    // Waits this long for the terminal to say where its cursor stands.
    static constexpr std::chrono::milliseconds cursorReportWait{300};

    // `keyboard`: keys are read from `inputFd`, which is the same terminal.
    TerminalBackEnd(int inputFd, int outputFd, bool keyboard);
    TerminalBackEnd(const TerminalBackEnd&) = delete;
    TerminalBackEnd& operator=(const TerminalBackEnd&) = delete;

    // False when the terminal was asked where its cursor stands and gave no answer: it shows no
    // screen that escape sequences could draw.
    bool drawable() const { return !asked_ || startCursor_.has_value(); }
    // Gives the terminal back now, as the end of the object would.
    void giveBack() { terminal_.restore(); }

    // Rows of the screen for the console, the bottom row included.
    int rows() const { return rows_; }
    TerminalScreen& screen() { return screen_; }
    // Null without the keyboard.
    TerminalKeyboard* keyboard() { return keyboard_.get(); }

    // Starts the screen where the terminal's cursor stood (on the last row of the text area when
    // the terminal did not say), and lets `console` follow changes of the window size and the
    // terminal's return after the program was stopped: while a key is awaited, or without the
    // keyboard, whenever the redirected input is about to be read.
    void attach(Console& console);

  private:
    // The window as it is now, showing the model as it is now.
    void redrawFromModel(Console& console);

    Terminal terminal_;
    bool asked_ = false;  // where the cursor stands
    std::optional<CellPosition> startCursor_;
    int rows_;
    TerminalScreen screen_;
    std::unique_ptr<TerminalKeyboard> keyboard_;
};

}  // namespace wavecopy::host
