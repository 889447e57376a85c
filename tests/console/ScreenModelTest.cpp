/*
 * Checks the model of the screen on its own: cells, cursor and print position for several pages of
 * 80 columns. The last row lies outside the scrolling text area and can hold the key labels.
 * Glyphs and line ends move the cursor and scroll the text area; resizing may scroll as well, so
 * that the cursor's row stays visible.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "console/ScreenModel.h"

namespace wavecopy {
namespace {

TEST(ScreenModel, GlyphAtTheFullRowEndsTheLineFirst) {
    ScreenModel model(25, 2);
    // Row 24 is the last text row of 25. The a fills it and leaves the line end pending; the b
    // first carries that out, which scrolls the a up to row 23, and then lands in column 0.
    model.placeCursor(24, 79);
    const ScreenModel::GlyphPlacement last = model.showGlyph('a');
    EXPECT_FALSE(last.lineEndedFirst);
    EXPECT_EQ(model.printPosition(), 80);
    EXPECT_EQ(model.cursorColumn(), 79);
    const ScreenModel::GlyphPlacement next = model.showGlyph('b');
    EXPECT_TRUE(next.lineEndedFirst);
    EXPECT_TRUE(next.scrolled);
    EXPECT_EQ(next.row, 24);
    EXPECT_EQ(next.column, 0);
    EXPECT_EQ(model.cell(0, 23, 79), 'a');
    EXPECT_EQ(model.cell(0, 24, 0), 'b');
}

TEST(ScreenModel, ScrollingMovesTheTextAreaOnly) {
    ScreenModel model(4, 1);
    // Marks each row with its own number, so the checks below can tell which row moved where.
    for (int row = 1; row <= 4; ++row) {
        model.putCell(row, 0, static_cast<unsigned char>('0' + row));
    }
    // Row 3 is the last text row of four, so a line end here scrolls; from row 1 it merely moves
    // the cursor down.
    model.placeCursor(3, 5);
    EXPECT_TRUE(model.lineEnd());
    EXPECT_EQ(model.rowText(0, 1)[0], '2');
    EXPECT_EQ(model.rowText(0, 2)[0], '3');
    EXPECT_EQ(model.rowText(0, 3), Text(80, ' '));
    EXPECT_EQ(model.rowText(0, 4)[0], '4');
    model.placeCursor(1, 5);
    EXPECT_FALSE(model.lineEnd());
    EXPECT_EQ(model.cursorRow(), 2);
}

TEST(ScreenModel, PagesKeepTheirCellsAndCursors) {
    ScreenModel model(25, 2);
    model.placeCursor(10, 20);
    model.showGlyph('0');
    // Glyphs, cursor moves and clear() now act on page 1, which has a cursor of its own starting
    // on row 1.
    model.selectPages(1, 0);
    EXPECT_EQ(model.cursorRow(), 1);
    model.showGlyph('1');
    model.clear(true);
    model.selectPages(0, 0);
    EXPECT_EQ(model.cursorRow(), 10);
    EXPECT_EQ(model.printPosition(), 21);
    EXPECT_EQ(model.cell(0, 10, 20), '0');
    EXPECT_EQ(model.cell(1, 1, 0), ' ');
    // The model was made with two pages, 0 and 1.
    EXPECT_THROW(model.selectPages(2, 0), std::out_of_range);
}

TEST(ScreenModel, ResizeKeepsTheTopRowsAndTheCursorOnScreen) {
    ScreenModel model(25, 1);
    model.putCell(1, 0, 'x');
    model.placeCursor(25, 3);
    model.resize(10);
    EXPECT_EQ(model.rows(), 10);
    EXPECT_EQ(model.lastTextRow(), 9);
    // A cursor on the bottom row goes to the new bottom row, 10, and not to the last text row, 9.
    EXPECT_EQ(model.cursorRow(), 10);
    EXPECT_EQ(model.cell(0, 1, 0), 'x');
    model.resize(1);
    // Two rows are the least, one for text and one at the bottom.
    EXPECT_EQ(model.rows(), 2);
}

TEST(ScreenModel, ResizeKeepsTheCursorsRowAndTheRowsAboveIt) {
    struct Case {
        const char* name;
        int cursorRow;
        int rows;
        int toCursorRow;
        char topCell;  // column 0 of row 1 afterwards: each row r holds 'a' + r - 1 there
    };
    // Eight rows leave 7 as the last text row. A cursor on row 9 needs two rows scrolled off, so
    // row 1 then shows c; from row 24 it is 17 rows, which brings r to the top.
    const Case cases[] = {
        {"cursor above the new last text row", 5, 8, 5, 'a'},
        {"cursor on the new last text row", 7, 8, 7, 'a'},
        {"cursor two rows below it", 9, 8, 7, 'c'},
        {"cursor on the last text row", 24, 8, 7, 'r'},
        {"a larger window", 9, 30, 9, 'a'},
    };
    for (const Case& c : cases) {
        ScreenModel model(25, 2);
        for (int row = 1; row <= 24; ++row) {
            model.putCell(row, 0, static_cast<unsigned char>('a' + row - 1));
        }
        model.showKeyLabels(true);
        model.placeCursor(c.cursorRow, 4);
        // Gives page 1 a cursor on row 3, which is visible at each size tried, to show that
        // scrolling page 0 does not shift the cursor of the other page.
        model.selectPages(1, 0);
        model.placeCursor(3, 0);
        model.selectPages(0, 0);
        model.resize(c.rows);
        EXPECT_EQ(model.cursorRow(), c.toCursorRow) << c.name;
        EXPECT_EQ(model.cursorColumn(), 4) << c.name;
        EXPECT_EQ(model.cell(0, 1, 0), c.topCell) << c.name;
        // The letter in the cursor's row must have travelled with it, which rules out a cursor
        // that was just clamped to the last row.
        EXPECT_EQ(model.cell(0, model.cursorRow(), 0), 'a' + c.cursorRow - 1) << c.name;
        EXPECT_EQ(model.scrolledRows(), c.topCell - 'a') << c.name;
        EXPECT_EQ(model.rowText(0, c.rows).substr(0, 2), "1 ") << c.name << ": the key labels";
        model.selectPages(1, 0);
        EXPECT_EQ(model.cursorRow(), 3) << c.name << ": page 1 keeps its own rows";
    }
}

}  // namespace
}  // namespace wavecopy
