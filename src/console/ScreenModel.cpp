/*
 * Keeps the screen as pages of cell rows and applies glyphs, line ends and cursor moves to the
 * active page. `showGlyph` puts off the wrap: p may rest at 80 until the next glyph calls
 * `lineEnd`, which goes down a row or has `scrollTextArea` move the text up. Scrolling leaves the
 * bottom row alone. Scrolls and resizes add to the page's `scrolledRows`, so that a position noted
 * earlier can be corrected.
 */
#include "console/ScreenModel.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace wavecopy {

namespace {

// One text row and the bottom row, so `lastTextRow` is at least 1.
constexpr int minimumRows = 2;

// The key-label line: the ten function keys' numbers, eight columns apart. No key has a text in
// this program, so the numbers stand alone.
Text keyLabelLine() {
    Text line(ScreenModel::width, static_cast<char>(ScreenModel::blank));
    for (int key = 1; key <= 10; ++key) {
        const std::string number = std::to_string(key);
        // Replaces as many characters as it writes, so the line stays 80 wide; "10" lands on
        // columns 72 and 73.
        line.replace(static_cast<std::size_t>((key - 1) * 8), number.size(), number);
    }
    return line;
}

}  // namespace

ScreenModel::ScreenModel(int rows, int pageCount)
    : rows_(std::max(rows, minimumRows)), pages_(static_cast<std::size_t>(std::max(pageCount, 1))) {
    for (Page& each : pages_) {
        each.cells.assign(static_cast<std::size_t>(rows_), blankRow());
    }
}

// The bottom row is taken off first and put back last, so the text rows can be cut or filled up on
// their own. With the cursor on row 20, a change to 10 rows leaves 9 text rows: 11 rows go at the
// top and the cursor stands on row 9.
void ScreenModel::resize(int rows) {
    const int newRows = std::max(rows, minimumRows);
    const int newTextRows = newRows - 1;
    for (Page& each : pages_) {
        const Text bottomRow = each.cells.back();
        each.cells.pop_back();
        const bool onBottomRow = each.row == rows_;
        // Rows that no longer fit above the cursor leave at the top, as a terminal keeps its
        // newest lines, so the cursor's row and the rows above it stay in view.
        const int dropped = onBottomRow ? 0 : std::max(each.row - newTextRows, 0);
        // Must come before the `resize` of the cells, which cuts at the end and would take the
        // cursor's row with it.
        each.cells.erase(each.cells.begin(), each.cells.begin() + dropped);
        each.cells.resize(static_cast<std::size_t>(newTextRows), blankRow());
        each.cells.push_back(bottomRow);
        each.row = onBottomRow ? newRows : each.row - dropped;
        each.scrolledRows += dropped;
    }
    rows_ = newRows;
}

void ScreenModel::selectPages(int activePage, int visiblePage) {
    // Both are checked before either is set, so a refused call changes nothing.
    if (activePage < 0 || activePage >= pageCount() || visiblePage < 0 ||
        visiblePage >= pageCount()) {
        throw std::out_of_range("ScreenModel::selectPages: no such page");
    }
    active_ = activePage;
    visible_ = visiblePage;
}

ScreenModel::GlyphPlacement ScreenModel::showGlyph(unsigned char byte) {
    GlyphPlacement placement;
    // Ending the line only now means that a full last row does not scroll until another glyph
    // needs the room.
    if (page().p == width) {
        placement.lineEndedFirst = true;
        placement.scrolled = lineEnd();
    }
    Page& current = page();
    current.cells[static_cast<std::size_t>(current.row - 1)][static_cast<std::size_t>(current.p)] =
        static_cast<char>(byte);
    placement.row = current.row;
    placement.column = current.p;
    ++current.p;
    return placement;
}

bool ScreenModel::lineEnd() {
    Page& current = page();
    current.p = 0;
    if (current.row < lastTextRow()) {
        ++current.row;
        return false;
    }
    // Matters when the cursor stood on the bottom row: it returns to the text area.
    current.row = lastTextRow();
    scrollTextArea();
    return true;
}

void ScreenModel::scrollTextArea() {
    auto& cells = page().cells;
    const auto last = cells.begin() + lastTextRow();
    // `last` is the bottom row, which the rotation leaves out. The old top row lands at the end of
    // the text area and is blanked there.
    std::rotate(cells.begin(), cells.begin() + 1, last);
    *(last - 1) = blankRow();
    ++page().scrolledRows;
}

void ScreenModel::cursorHome() {
    page().row = 1;
    page().p = 0;
}

// With p at 80 the column is 79, so the cursor goes on to the next row; on the last text row p
// stays as it is.
void ScreenModel::cursorRight() {
    Page& current = page();
    const int column = cursorColumn();
    if (column < width - 1) {
        current.p = column + 1;
    } else if (current.row < lastTextRow()) {
        ++current.row;
        current.p = 0;
    }
}

// From p = 80 the column counts as 79, so one step left gives p = 78.
void ScreenModel::cursorLeft() {
    Page& current = page();
    const int column = cursorColumn();
    if (column > 0) {
        current.p = column - 1;
    } else if (current.row > 1) {
        --current.row;
        current.p = width - 1;
    }
}

// p is kept, 80 included, so a line end still due stays due on the new row.
void ScreenModel::cursorUp() {
    if (page().row > 1) {
        --page().row;
    }
}

void ScreenModel::cursorDown() {
    if (page().row < lastTextRow()) {
        ++page().row;
    }
}

// Never leaves p at 80, so the next glyph goes into the cell under the cursor;
// `placeCursorBehindRow` sets the other state.
void ScreenModel::placeCursor(int row, int column) {
    page().row = std::clamp(row, 1, rows_);
    page().p = std::clamp(column, 0, width - 1);
}

void ScreenModel::placeCursorBehindRow(int row) {
    page().row = std::clamp(row, 1, rows_);
    page().p = width;
}

// `scrolledRows` stays as it is, since clearing moves no row.
void ScreenModel::clear(bool bottomRowToo) {
    auto& cells = page().cells;
    const int cleared = bottomRowToo ? rows_ : lastTextRow();
    std::fill(cells.begin(), cells.begin() + cleared, blankRow());
    cursorHome();
}

void ScreenModel::putCell(int row, int column, unsigned char byte) {
    // `at` throws `std::out_of_range` for a cell off the page; row 0 turns into a huge index and
    // throws too.
    page().cells.at(static_cast<std::size_t>(row - 1)).at(static_cast<std::size_t>(column)) =
        static_cast<char>(byte);
}

unsigned char ScreenModel::cell(int page, int row, int column) const {
    return static_cast<unsigned char>(pages_.at(static_cast<std::size_t>(page))
                                          .cells.at(static_cast<std::size_t>(row - 1))
                                          .at(static_cast<std::size_t>(column)));
}

Text ScreenModel::rowText(int page, int row) const {
    return pages_.at(static_cast<std::size_t>(page)).cells.at(static_cast<std::size_t>(row - 1));
}

void ScreenModel::showKeyLabels(bool shown) {
    keyLabelsShown_ = shown;
    page().cells[static_cast<std::size_t>(rows_ - 1)] = shown ? keyLabelLine() : blankRow();
}

}  // namespace wavecopy
