/*
 * Checks that a Console's cells, cursor and print position agree with the events it sends while it
 * prints, changes pages, clears, scrolls and redraws an entry line. RecordedConsole ties a Console
 * to a RecordingObserver, which turns each callback into a line of text; the tests drive the
 * console and then compare those lines in order. Rows count from 1 and columns from 0 to 79. Text
 * scrolls within rows up to 24, while row 25 stays in place.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "console/Console.h"
#include "console/ScreenFixtures.h"
#include "console/ScreenObserver.h"

namespace wavecopy {
namespace {

using testing::NoEntries;
using testing::shownRow;

// Keeps each event as a line, so a test reads what a positional back end would be told.
class RecordingObserver final : public ScreenObserver {
  public:
    // The byte goes in raw, so an echoed carriage return stands in the event as the character
    // itself.
    void glyphShown(int page, int row, int column, unsigned char byte) override {
        add("glyph " + std::to_string(page) + " " + std::to_string(row) + "," +
            std::to_string(column) + " " + static_cast<char>(byte));
    }
    void lineEnded(int page, bool scrolled) override {
        add("line end " + std::to_string(page) + (scrolled ? " scrolled" : ""));
    }
    void cursorMoved(int page, int row, int column) override {
        add("cursor " + std::to_string(page) + " " + std::to_string(row) + "," +
            std::to_string(column));
    }
    void screenCleared(int page, bool bottomRowToo) override {
        add("cleared " + std::to_string(page) + (bottomRowToo ? " with bottom row" : ""));
    }
    void bell() override { add("bell"); }
    void pagesSelected(int active, int visible) override {
        add("pages " + std::to_string(active) + "," + std::to_string(visible));
    }
    void keyLabelsChanged(bool shown) override { add(shown ? "labels on" : "labels off"); }
    void cellsRedrawn(int page, int row, int column, const Text& bytes) override {
        add("redrawn " + std::to_string(page) + " " + std::to_string(row) + "," +
            std::to_string(column) + " '" + bytes + "'");
    }
    void textAreaScrolled(int page) override { add("scrolled " + std::to_string(page)); }

    std::vector<Text> events;

  private:
    void add(Text event) { events.push_back(std::move(event)); }
};

// The console is declared last because it is handed the other two members: they are built before
// it and destroyed after it.
struct RecordedConsole {
    explicit RecordedConsole(int highestPage = 1) : console(observer, entries, 25, highestPage) {}

    RecordingObserver observer;
    NoEntries entries;
    Console console;
};

using Events = std::vector<Text>;

// One cell is left at column 79 and "ab" needs two, so the line ends and scrolls before the first
// glyph. Byte 1E gives a cursor event and no glyph. The two clears differ because key labels, once
// on, keep the bottom row from being cleared.
TEST(ConsoleEvents, CarryPageRowAndColumnAfterTheModelChanged) {
    RecordedConsole screen;
    Console& console = screen.console;
    console.placeCursor({24, 79});
    console.printItem("ab", Separator::Semicolon);
    console.setPages(1, 0);
    console.writeDirect("x\x1E");
    console.clearScreen();
    console.toggleKeyLabels();
    console.clearScreen();
    EXPECT_EQ(screen.observer.events,
              (Events{"cursor 0 24,79", "line end 0 scrolled", "glyph 0 24,0 a", "glyph 0 24,1 b",
                      "pages 1,0", "glyph 1 1,0 x", "cursor 1 1,1", "cleared 1 with bottom row",
                      "labels on", "cleared 1"}));
}

TEST(ConsoleEvents, FailedPageSelectionTellsNothing) {
    RecordedConsole screen(0);
    EXPECT_EQ(testing::raisedCode([&] { screen.console.setPages(1, 0); }), 5);
    // Selecting the pages already in use is silent too. Had the failed call changed the active
    // page, this one would have reported a change.
    screen.console.setPages(0, 0);
    EXPECT_TRUE(screen.observer.events.empty());
}

// The glyph at column 79 does not end the line by itself; the wrap comes when Z needs a cell,
// which is why the line end stands between the two glyph events.
TEST(ConsoleEntryDisplay, EchoShowsControlBytesAsGlyphsAndWraps) {
    RecordedConsole screen;
    Console& console = screen.console;
    console.placeCursor({24, 78});
    console.echoGlyphs("\r\nZ");
    // The wrap scrolled the row of the first two glyphs up.
    EXPECT_EQ(console.cell(0, 23, 78), '\r');
    EXPECT_EQ(console.cell(0, 23, 79), '\n');
    EXPECT_EQ(shownRow(console, 24), "Z");
    EXPECT_EQ(console.printPosition(), 1);
    EXPECT_EQ(screen.observer.events,
              (Events{"cursor 0 24,78", "glyph 0 24,78 \r", "glyph 0 24,79 \n",
                      "line end 0 scrolled", "glyph 0 24,0 Z"}));
}

TEST(ConsoleEntryDisplay, RedrawAcrossRowsBlanksStaleCellsAndPlacesTheCursor) {
    RecordedConsole screen;
    Console& console = screen.console;
    console.placeCursor({3, 0});
    console.writeDirect(Text(80, '#') + "########");
    CellPosition origin{3, 76};
    // Draws 6 characters and 3 blanks, 9 cells from column 76: four fill row 3 and five go to row
    // 4, leaving the last 3 of its 8 marks. The final argument is the cursor's offset into the
    // text: 76 + 1 = 77.
    console.drawEntry(origin, "ABCDEF", 3, 1);
    EXPECT_EQ(console.rowText(0, 3).substr(74), "##ABCD");
    EXPECT_EQ(shownRow(console, 4), "EF   ###");
    EXPECT_EQ(console.cursorPosition().row, 3);
    EXPECT_EQ(console.cursorPosition().column, 77);
    EXPECT_EQ(console.printPosition(), 77);
    EXPECT_EQ(origin.row, 3);
    // Takes the last three events, since the glyphs written as background come before them.
    const Events redraw(screen.observer.events.end() - 3, screen.observer.events.end());
    EXPECT_EQ(redraw, (Events{"redrawn 0 3,76 'ABCD'", "redrawn 0 4,0 'EF   '", "cursor 0 3,77"}));
}

TEST(ConsoleEntryDisplay, CursorBehindALineEndingAtColumn79KeepsItsRow) {
    RecordedConsole screen;
    Console& console = screen.console;
    CellPosition origin{5, 76};
    // Offset 4 from column 76 is 80, one past the row. The cursor is reported at column 79 of the
    // same row, and the print position of 80 tells this state from a cursor really on column 79,
    // as after the second draw. The line end then moves one row down, not two.
    console.drawEntry(origin, "ABCD", 0, 4);
    EXPECT_EQ(console.cursorPosition().row, 5);
    EXPECT_EQ(console.cursorPosition().column, 79);
    EXPECT_EQ(console.printPosition(), 80);
    console.lineEnd();
    EXPECT_EQ(console.cursorPosition().row, 6);
    console.drawEntry(origin, "ABC", 1, 3);
    EXPECT_EQ(console.cursorPosition().row, 5);
    EXPECT_EQ(console.printPosition(), 79);
}

TEST(ConsoleEntryDisplay, RedrawScrollsWhenTheLineOutgrowsTheTextArea) {
    RecordedConsole screen;
    Console& console = screen.console;
    console.placeCursor({23, 0});
    console.writeDirect("prompt");
    console.placeCursor({25, 0});
    console.writeDirect("bottom");
    // A named variable, because drawEntry changes it when the text scrolls, so that the next
    // redraw starts where the line now stands.
    CellPosition origin{24, 70};
    // Ten characters fit behind column 70 and 75 are left for a row below 24, so the text area
    // scrolls once. The line's start moves to row 23 and the prompt to 22, and the cursor lands at
    // 70 + 85 = 155, which is column 75 of the next row.
    console.drawEntry(origin, Text(85, 'e'), 0, 85);
    EXPECT_EQ(origin.row, 23);
    EXPECT_EQ(shownRow(console, 22), "prompt");
    EXPECT_EQ(console.rowText(0, 23).substr(70), Text(10, 'e'));
    EXPECT_EQ(shownRow(console, 24), Text(75, 'e'));
    EXPECT_EQ(shownRow(console, 25), "bottom");
    EXPECT_EQ(console.cursorPosition().row, 24);
    EXPECT_EQ(console.printPosition(), 75);
    const auto scrolls = std::count(screen.observer.events.begin(), screen.observer.events.end(),
                                    Text("scrolled 0"));
    EXPECT_EQ(scrolls, 1);
}

}  // namespace
}  // namespace wavecopy
