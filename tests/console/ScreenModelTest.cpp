#include <gtest/gtest.h>

#include <stdexcept>

#include "console/ScreenModel.h"

namespace wavecopy {
namespace {

TEST(ScreenModel, GlyphAtTheFullRowEndsTheLineFirst) {
    ScreenModel model(25, 2);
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
    for (int row = 1; row <= 4; ++row) {
        model.putCell(row, 0, static_cast<unsigned char>('0' + row));
    }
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
    model.selectPages(1, 0);
    EXPECT_EQ(model.cursorRow(), 1);
    model.showGlyph('1');
    model.clear(true);
    model.selectPages(0, 0);
    EXPECT_EQ(model.cursorRow(), 10);
    EXPECT_EQ(model.printPosition(), 21);
    EXPECT_EQ(model.cell(0, 10, 20), '0');
    EXPECT_EQ(model.cell(1, 1, 0), ' ');
    EXPECT_THROW(model.selectPages(2, 0), std::out_of_range);
}

TEST(ScreenModel, ResizeKeepsTheTopRowsAndTheCursorOnScreen) {
    ScreenModel model(25, 1);
    model.putCell(1, 0, 'x');
    model.placeCursor(25, 3);
    model.resize(10);
    EXPECT_EQ(model.rows(), 10);
    EXPECT_EQ(model.lastTextRow(), 9);
    EXPECT_EQ(model.cursorRow(), 10);
    EXPECT_EQ(model.cell(0, 1, 0), 'x');
    model.resize(1);
    EXPECT_EQ(model.rows(), 2);
}

}  // namespace
}  // namespace wavecopy
