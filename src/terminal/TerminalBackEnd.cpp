#include "terminal/TerminalBackEnd.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "console/Console.h"
#include "terminal/TerminalCharset.h"
#include "terminal/TerminalRestoration.h"

namespace wavecopy::host {
namespace {

// A text area of one row at least, below the bottom row.
constexpr int fewestRows = 2;

int screenRows(const Terminal& terminal) {
    return std::max(terminal.windowSize().rows, fewestRows);
}

// Without the keyboard the answer comes through the controlling terminal, when that is the
// terminal output goes to and the process may use it; its modes are put back right after.
std::optional<CellPosition> askThroughControllingTerminal(int outputFd, bool& asked) {
    const int controlling = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (controlling < 0) {
        return std::nullopt;
    }
    // Only the controlling terminal tells its session; so output goes to it when they agree.
    std::optional<CellPosition> position;
    asked = ::tcgetsid(outputFd) == ::getsid(0) && inForeground(controlling);
    if (asked) {
        Terminal asking(controlling, outputFd);
        asking.enterRawMode();
        position = asking.queryCursorPosition(TerminalBackEnd::cursorReportWait);
    }
    ::close(controlling);
    return position;
}

// Takes the terminal and asks where its cursor stands; `asked` unless that was not possible.
std::optional<CellPosition> takeTerminal(Terminal& terminal, bool keyboard, int outputFd,
                                         bool& asked) {
    if (!keyboard) {
        std::optional<CellPosition> position = askThroughControllingTerminal(outputFd, asked);
        terminal.takeForOutputOnly();
        return position;
    }
    terminal.enterRawMode();
    asked = true;
    return terminal.queryCursorPosition(TerminalBackEnd::cursorReportWait);
}

}  // namespace

TerminalBackEnd::TerminalBackEnd(int inputFd, int outputFd, bool keyboard)
    : terminal_(inputFd, outputFd),
      startCursor_(takeTerminal(terminal_, keyboard, outputFd, asked_)),
      rows_(screenRows(terminal_)),
      screen_(terminal_, rows_, localeCharsetIsUtf8() ? GlyphSet::Utf8 : GlyphSet::Ascii,
              terminal_.windowSize().columns) {
    if (keyboard) {
        keyboard_ = std::make_unique<TerminalKeyboard>(terminal_, localeCharsetIsUtf8());
    }
}

void TerminalBackEnd::attach(Console& console) {
    CellPosition start{rows_ - 1, 0};
    if (startCursor_) {
        start.row = std::clamp(startCursor_->row, 1, rows_);
        start.column = std::clamp(startCursor_->column, 0, Console::lineWidth - 1);
    }
    console.placeCursor(screen_.start(start));
    if (keyboard_) {
        keyboard_->onRedraw([this, &console] { redrawFromModel(console); });
    } else {
        // Without the keyboard nothing waits on the terminal: signals are acted on whenever the
        // redirected input is about to be read.
        screen_.onInputAwaited([this, &console] {
            if (terminal_.takeSignals()) {
                redrawFromModel(console);
            }
        });
    }
}

void TerminalBackEnd::redrawFromModel(Console& console) {
    const WindowSize size = terminal_.windowSize();
    rows_ = std::max(size.rows, fewestRows);
    if (rows_ != console.rows()) {
        console.resize(rows_);
    }
    std::vector<Text> page0Rows;
    for (int row = 1; row <= rows_; ++row) {
        page0Rows.push_back(console.rowText(0, row));
    }
    std::optional<CellPosition> cursor;
    if (console.activePage() == 0) {
        cursor = console.cursorPosition();
    }
    screen_.redraw(page0Rows, cursor, size.columns);
}

}  // namespace wavecopy::host
