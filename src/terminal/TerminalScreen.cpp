#include "terminal/TerminalScreen.h"

#include <algorithm>

#include "terminal/AnsiSequences.h"
#include "terminal/Cp437.h"
#include "terminal/TerminalOutput.h"
#include "terminal/TerminalRestoration.h"

namespace wavecopy::host {
namespace {

constexpr int shownPage = 0;
constexpr int lastColumn = Console::lineWidth - 1;
constexpr int keyLabelWidth = 8;
constexpr int functionKeyCount = 10;

const Text& rowAt(const std::vector<Text>& rows, int row) {
    static const Text blankRow;
    return row >= 1 && row <= static_cast<int>(rows.size())
               ? rows[static_cast<std::size_t>(row - 1)]
               : blankRow;
}

bool samePosition(const std::optional<CellPosition>& a, CellPosition b) {
    return a && a->row == b.row && a->column == b.column;
}

}  // namespace

TerminalScreen::TerminalScreen(TerminalOutput& output, int rows, GlyphSet glyphs, int columns)
    : output_(output), rows_(std::max(rows, 2)), glyphs_(glyphs), columns_(columns) {}

std::vector<std::string> TerminalScreen::narrowWindowNotice(int columns) {
    const std::string notice = "wavecopy needs a window at least " +
                               std::to_string(Console::lineWidth) + " columns wide; this one is " +
                               std::to_string(columns);
    const std::size_t width = static_cast<std::size_t>(std::max(columns, 1));
    std::vector<std::string> rows;
    std::size_t at = 0;
    while (at < notice.size()) {
        std::size_t end = std::min(at + width, notice.size());
        if (end < notice.size()) {
            const std::size_t blank = notice.rfind(' ', end);
            if (blank != std::string::npos && blank > at) {
                end = blank;
            }
        }
        rows.push_back(notice.substr(at, end - at));
        at = end;
        while (at < notice.size() && notice[at] == ' ') {
            ++at;
        }
    }
    return rows;
}

Text TerminalScreen::keyLabelLine() {
    Text line;
    for (int key = 1; key <= functionKeyCount; ++key) {
        Text label = std::to_string(key);
        label.resize(keyLabelWidth, ' ');
        line += label;
    }
    return line;
}

CellPosition TerminalScreen::start(CellPosition cursor) {
    std::string out;
    if (cursor.row >= rows_) {
        // Still the whole screen scrolls: the row the cursor leaves moves up with the rest.
        ansi::moveTo(out, rows_, cursor.column);
        ansi::lineFeed(out);
        cursor.row = textRows();
    }
    ansi::setAutowrap(out, false);
    ansi::setScrollingRegion(out, 1, textRows());
    page0Cursor_ = cursor;
    terminalCursor_.reset();
    moveCursor(out, cursor);
    if (tooNarrow()) {
        appendNarrowWindowNotice(out);
    }
    output_.write(out);
    return cursor;
}

void TerminalScreen::appendNarrowWindowNotice(std::string& out) {
    ansi::eraseScreen(out);
    const std::vector<std::string> notice = narrowWindowNotice(columns_);
    for (std::size_t row = 0; row < notice.size() && static_cast<int>(row) < rows_; ++row) {
        ansi::moveTo(out, static_cast<int>(row) + 1, 0);
        out += notice[row];
    }
    terminalCursor_.reset();
}

void TerminalScreen::redraw(const std::vector<Text>& page0Rows,
                            std::optional<CellPosition> page0Cursor, int columns) {
    rows_ = std::max(static_cast<int>(page0Rows.size()), 2);
    columns_ = columns;
    page0Cursor_ = page0Cursor.value_or(page0Cursor_);
    page0Cursor_.row = std::min(page0Cursor_.row, rows_);
    if (tooNarrow()) {
        std::string out;
        appendNarrowWindowNotice(out);
        output_.write(out);
        return;
    }
    std::string out;
    ansi::setAutowrap(out, false);
    ansi::setScrollingRegion(out, 1, textRows());
    ansi::eraseScreen(out);
    for (int row = 1; row <= textRows(); ++row) {
        ansi::moveTo(out, row, 0);
        appendCells(out, rowAt(page0Rows, row));
    }
    drawBottomRow(out, keyLabelsShown_ ? keyLabelLine() : rowAt(page0Rows, rows_));
    noteKeyLabelLine(keyLabelsShown_);
    terminalCursor_.reset();
    moveCursor(out, page0Cursor_);
    send(out);
}

void TerminalScreen::glyphShown(int page, int row, int column, unsigned char byte) {
    if (page != shownPage) {
        return;
    }
    std::string out;
    moveCursor(out, {row, column});
    appendGlyph(out, byte);
    page0Cursor_ = {row, std::min(column + 1, lastColumn)};
    terminalCursor_.reset();
    if (column < lastColumn) {
        terminalCursor_ = page0Cursor_;
    }
    send(out);
}

void TerminalScreen::lineEnded(int page, bool scrolled) {
    if (page != shownPage) {
        return;
    }
    std::string out;
    if (scrolled) {
        moveCursor(out, {textRows(), 0});
        ansi::lineFeed(out);
        page0Cursor_ = {textRows(), 0};
    } else {
        page0Cursor_ = {std::min(page0Cursor_.row + 1, textRows()), 0};
        moveCursor(out, page0Cursor_);
    }
    send(out);
}

void TerminalScreen::cursorMoved(int page, int row, int column) {
    if (page != shownPage) {
        return;
    }
    std::string out;
    page0Cursor_ = {row, column};
    moveCursor(out, page0Cursor_);
    send(out);
}

void TerminalScreen::screenCleared(int page, bool bottomRowToo) {
    if (page != shownPage) {
        return;
    }
    std::string out;
    if (bottomRowToo) {
        ansi::eraseScreen(out);
    } else {
        ansi::moveTo(out, textRows(), 0);
        ansi::eraseLine(out);
        ansi::eraseAbove(out);
    }
    terminalCursor_.reset();
    page0Cursor_ = {1, 0};
    moveCursor(out, page0Cursor_);
    send(out);
}

void TerminalScreen::bell() {
    std::string out;
    ansi::bell(out);
    send(out);
}

void TerminalScreen::pagesSelected(int activePage, int /*visiblePage*/) {
    if (activePage != shownPage) {
        return;
    }
    std::string out;
    terminalCursor_.reset();
    moveCursor(out, page0Cursor_);
    send(out);
}

void TerminalScreen::keyLabelsChanged(bool shown) {
    keyLabelsShown_ = shown;
    noteKeyLabelLine(shown);
    std::string out;
    drawBottomRow(out, shown ? keyLabelLine() : Text());
    terminalCursor_.reset();
    moveCursor(out, page0Cursor_);
    send(out);
}

void TerminalScreen::flush() {
    if (inputAwaited_) {
        inputAwaited_();
    }
}

void TerminalScreen::cellsRedrawn(int page, int row, int column, const Text& bytes) {
    if (page != shownPage) {
        return;
    }
    std::string out;
    moveCursor(out, {row, column});
    for (std::size_t i = 0; i < bytes.size() && column + static_cast<int>(i) < Console::lineWidth;
         ++i) {
        appendGlyph(out, static_cast<unsigned char>(bytes[i]));
    }
    const int end = column + static_cast<int>(bytes.size());
    terminalCursor_.reset();
    if (end < Console::lineWidth) {
        terminalCursor_ = CellPosition{row, end};
    }
    send(out);
}

void TerminalScreen::textAreaScrolled(int page) {
    if (page != shownPage) {
        return;
    }
    std::string out;
    const CellPosition cursor = page0Cursor_;
    moveCursor(out, {textRows(), 0});
    ansi::lineFeed(out);
    terminalCursor_.reset();
    moveCursor(out, cursor);
    send(out);
}

void TerminalScreen::drawBottomRow(std::string& out, const Text& cells) {
    ansi::moveTo(out, rows_, 0);
    ansi::eraseLine(out);
    appendCells(out, cells);
    terminalCursor_.reset();
}

void TerminalScreen::appendCells(std::string& out, const Text& cells) const {
    // Blank cells at the end of a row are already blank after erasing.
    const std::size_t end = cells.find_last_not_of(std::string_view(" \0", 2));
    if (end == Text::npos) {
        return;
    }
    for (std::size_t i = 0; i <= end && i < Console::lineWidth; ++i) {
        appendGlyph(out, static_cast<unsigned char>(cells[i]));
    }
}

void TerminalScreen::appendGlyph(std::string& out, unsigned char byte) const {
    if (glyphs_ == GlyphSet::Utf8) {
        out += cp437Glyph(byte);
    } else if (byte >= 0x20 && byte < 0x7F) {
        out += static_cast<char>(byte);
    } else if (byte == 0 || byte == 0xFF) {
        out += ' ';  // both are blank cells on the PC screen
    } else {
        out += '?';
    }
}

void TerminalScreen::moveCursor(std::string& out, CellPosition position) {
    if (!samePosition(terminalCursor_, position)) {
        ansi::moveTo(out, position.row, position.column);
        terminalCursor_ = position;
    }
}

void TerminalScreen::send(const std::string& bytes) {
    // A window too narrow keeps its notice; the redraw in a wider one shows what was missed.
    if (!bytes.empty() && !tooNarrow()) {
        output_.write(bytes);
    }
}

}  // namespace wavecopy::host
