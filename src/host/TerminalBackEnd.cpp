#include "host/TerminalBackEnd.h"

#include <algorithm>
#include <vector>

#include "console/Console.h"
#include "host/TerminalCharset.h"

namespace wavecopy::host {
namespace {

// A text area of one row at least, below the bottom row.
constexpr int fewestRows = 2;

int screenRows(const Terminal& terminal) {
    return std::max(terminal.windowSize().rows, fewestRows);
}

// Takes the terminal; with the keyboard, also asks where its cursor stands.
std::optional<CellPosition> takeTerminal(Terminal& terminal, bool keyboard) {
    if (!keyboard) {
        terminal.takeForOutputOnly();
        return std::nullopt;
    }
    terminal.enterRawMode();
    return terminal.queryCursorPosition(TerminalBackEnd::cursorReportWait);
}

}  // namespace

TerminalBackEnd::TerminalBackEnd(int inputFd, int outputFd, bool keyboard)
    : terminal_(inputFd, outputFd),
      startCursor_(takeTerminal(terminal_, keyboard)),
      rows_(screenRows(terminal_)),
      screen_(terminal_, rows_, localeCharsetIsUtf8() ? GlyphSet::Utf8 : GlyphSet::Ascii) {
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
    screen_.start(start);
    console.placeCursor(start);
    if (keyboard_) {
        keyboard_->onResize([this, &console] { followResize(console); });
    }
}

void TerminalBackEnd::followResize(Console& console) {
    rows_ = screenRows(terminal_);
    if (rows_ == console.rows()) {
        return;
    }
    // The key-label line belongs on the bottom row, wherever that is now: it is taken off the
    // old one before the model changes its size and put on the new one after.
    const bool keyLabels = console.keyLabelsShown();
    if (keyLabels) {
        console.toggleKeyLabels();
    }
    console.resize(rows_);
    std::vector<Text> page0Rows;
    for (int row = 1; row <= rows_; ++row) {
        page0Rows.push_back(console.rowText(0, row));
    }
    std::optional<CellPosition> cursor;
    if (console.activePage() == 0) {
        cursor = console.cursorPosition();
    }
    screen_.redraw(page0Rows, cursor);
    if (keyLabels) {
        console.toggleKeyLabels();
    }
}

}  // namespace wavecopy::host
