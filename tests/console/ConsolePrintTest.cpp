/*
 * Prints through a console whose output goes to a text sink, then checks both results: the rows
 * and cursor the console keeps, and the bytes the sink received. The two can differ, because
 * cursor moves change the first and write nothing to the second. Rows count from 1 and columns
 * from 0. The print position counts the characters on the row, so it can reach 80 while the cursor
 * column stops at 79. The sink only grows, so table-driven tests build a new screen for each case.
 */
#include <gtest/gtest.h>

#include "console/Console.h"
#include "console/ScreenFixtures.h"

namespace wavecopy {
namespace {

using testing::raisedCode;
using testing::shownRow;
using testing::StreamConsole;

// The cursor's row and the print position of the active page.
void expectCursor(const Console& console, int row, int printPosition, const Text& context = "") {
    // The print position is compared instead of the column because only it tells a full row (80)
    // from a cursor standing on the last cell (79).
    EXPECT_EQ(console.cursorPosition().row, row) << "row " << context;
    EXPECT_EQ(console.printPosition(), printPosition) << "print position " << context;
}

// A number that is not negative gets a blank where the minus sign would stand, and every number
// gets one blank behind it. So 5 gives " 5 ", -32768 gives "-32768 ", and -0.5 drops its zero to
// give "-.5 ".
TEST(ConsolePrint, NumberItemsGetTheirTrailingBlank) {
    StreamConsole screen;
    Console& console = screen.console;
    console.printItem(std::int16_t{5}, Separator::Semicolon);
    console.printItem(std::int16_t{-32768}, Separator::Semicolon);
    console.printItem(std::int32_t{10000}, Separator::Semicolon);
    console.printItem(-0.5, Separator::EndOfLine);
    EXPECT_EQ(screen.sink.written, " 5 -32768  10000 -.5 \n");
}

TEST(ConsolePrint, ReportRows) {
    StreamConsole screen;
    Console& console = screen.console;
    console.printItem("Done:", Separator::Semicolon);
    // hexText returns text, so no sign blank or trailing blank is added. "Done:" and "3004" end at
    // position 9, and the comma fills 5 blanks up to 14.
    console.printItem(Console::hexText(12292), Separator::Comma);
    console.printItem(Console::hexText(16384), Separator::EndOfLine);
    console.printItem("Length:", Separator::Semicolon);
    console.printItem(8192.0, Separator::EndOfLine);
    console.printItem("Length:", Separator::Semicolon);
    console.printItem(131072.0, Separator::EndOfLine);
    console.printItem("line:", Separator::Semicolon);
    console.printItem(std::int32_t{0}, Separator::Semicolon);
    console.printItem("Error", Separator::Semicolon);
    console.printItem(std::int16_t{5}, Separator::EndOfLine);
    EXPECT_EQ(screen.sink.written,
              "Done:3004     4000\n"
              "Length: 8192 \n"
              "Length: 131072 \n"
              "line: 0 Error 5 \n");
    EXPECT_EQ(console.rowText(0, 1).substr(0, 20), "Done:3004     4000  ");
    EXPECT_EQ(console.rowText(0, 2).substr(0, 14), "Length: 8192  ");
    // Four line ends from row 1 leave the cursor at the start of row 5.
    expectCursor(console, 5, 0);
}

// Zones start every 14 columns, and a comma always moves on: from 14, already a zone start, it
// goes to 28. From 56 onwards there is no further zone, so the comma ends the line instead.
TEST(ConsolePrint, CommaMovesToTheNextZoneOrEndsTheLine) {
    struct Case {
        int from;
        int row;
        int to;
    };
    const Case cases[] = {
        {0, 3, 14},  {1, 3, 14},  {13, 3, 14}, {14, 3, 28}, {41, 3, 42},
        {42, 3, 56}, {55, 3, 56}, {56, 4, 0},  {65, 4, 0},  {79, 4, 0},
    };
    for (const Case& each : cases) {
        StreamConsole screen;
        screen.console.placeCursor({3, each.from});
        screen.console.printItem("", Separator::Comma);
        expectCursor(screen.console, each.row, each.to, "comma at " + std::to_string(each.from));
        // A comma that stays on the row is sent as real blanks, for example one blank from 41 to
        // 42.
        if (each.row == 3) {
            EXPECT_EQ(screen.sink.written,
                      Text(static_cast<std::size_t>(each.to - each.from), ' '));
        } else {
            // Ending the line sends no padding first, only the line end.
            EXPECT_EQ(screen.sink.written, "\n");
        }
    }
}

// The item leaves the position at 80, past the last zone start. The comma must then give exactly
// one line end, so the cursor is on row 2 and not on row 3.
TEST(ConsolePrint, CommaAtTheFullRowEndsTheLine) {
    StreamConsole screen;
    screen.console.printItem(Text(80, 'x'), Separator::Comma);
    expectCursor(screen.console, 2, 0);
    EXPECT_EQ(screen.sink.written, Text(80, 'x') + "\n");
}

// An item that would run past column 80 starts on a new row, unless the position is 0, where a
// line end would gain nothing.
TEST(ConsolePrint, FitRule) {
    {
        StreamConsole screen;
        // 70 + 10 = 80 just fits, so the item stays on row 3.
        screen.console.placeCursor({3, 70});
        screen.console.printItem("0123456789", Separator::EndOfLine);
        EXPECT_EQ(screen.console.rowText(0, 3).substr(70), "0123456789");
        expectCursor(screen.console, 4, 0);
        EXPECT_EQ(screen.sink.written, "0123456789\n");
    }
    {
        StreamConsole screen;
        screen.console.placeCursor({3, 70});
        // 70 + 20 = 90 does not fit, so the line end goes out before the item. Row 3 stays empty
        // because placing the cursor wrote nothing there.
        screen.console.printItem("ABCDEFGHIJKLMNOPQRST", Separator::Semicolon);
        EXPECT_EQ(shownRow(screen.console, 3), "");
        EXPECT_EQ(shownRow(screen.console, 4), "ABCDEFGHIJKLMNOPQRST");
        expectCursor(screen.console, 4, 20);
        EXPECT_EQ(screen.sink.written, "\nABCDEFGHIJKLMNOPQRST");
    }
    {
        // At p = 0 nothing comes first, however long the item.
        StreamConsole screen;
        Text hundred;
        for (int i = 0; i < 100; ++i) {
            hundred += static_cast<char>('0' + i % 10);
        }
        // The item is longer than a row, so it wraps after 80 characters. The stream gets a line
        // end at the same place, and the last 20 characters land on row 2.
        screen.console.printItem(hundred, Separator::Semicolon);
        EXPECT_EQ(screen.console.rowText(0, 1), hundred.substr(0, 80));
        EXPECT_EQ(shownRow(screen.console, 2), hundred.substr(80));
        expectCursor(screen.console, 2, 20);
        EXPECT_EQ(screen.sink.written, hundred.substr(0, 80) + "\n" + hundred.substr(80));
    }
}

// A full row does not move the cursor down by itself. The wrap waits for the next output, so the
// line end that follows uses it up instead of adding an empty row.
TEST(ConsolePrint, FullRowThenLineEndLeavesNoEmptyRow) {
    StreamConsole screen;
    Console& console = screen.console;
    console.printItem(Text(80, '='), Separator::Semicolon);
    expectCursor(console, 1, 80);
    EXPECT_EQ(console.cursorPosition().column, 79);
    console.printItem("", Separator::EndOfLine);
    console.printItem("next", Separator::EndOfLine);
    EXPECT_EQ(shownRow(console, 2), "next");
    EXPECT_EQ(screen.sink.written, Text(80, '=') + "\nnext\n");
}

// At position 0 an empty item still ends the line and leaves an empty row. After "abc" the same
// call just closes that row.
TEST(ConsolePrint, EmptyItemEndingTheLine) {
    StreamConsole screen;
    Console& console = screen.console;
    console.printItem("", Separator::EndOfLine);
    expectCursor(console, 2, 0);
    console.printItem("abc", Separator::Semicolon);
    console.printItem("", Separator::EndOfLine);
    expectCursor(console, 3, 0);
    EXPECT_EQ(screen.sink.written, "\nabc\n");
}

// Each entry is a number and a 12-character name, followed by a comma. With one-digit numbers the
// first ends at 15 and moves to 28, the second ends at 43 and moves to 56, and the third ends at
// 71, where the comma ends the line. Two-digit numbers add one character per entry but still give
// three entries to a row.
TEST(ConsolePrint, InstrumentListingThreeToARow) {
    struct Case {
        std::int16_t first;
        Text row1;
        Text row2;
        int p;
    };
    const Text blanks12(12, ' ');
    const Case cases[] = {
        {1,
         " 1 GRAND PIANO1" + Text(13, ' ') + " 2 STRINGS  ABC" + Text(13, ' ') + " 3 BRASS SECT 2" +
             Text(9, ' '),
         " 4 CHOIR AAH", 28},
        {10,
         " 10 GRAND PIANO1" + blanks12 + " 11 STRINGS  ABC" + blanks12 + " 12 BRASS SECT 2" +
             Text(8, ' '),
         " 13 CHOIR AAH", 28},
    };
    const Text names[] = {"GRAND PIANO1", "STRINGS  ABC", "BRASS SECT 2", "CHOIR AAH   "};
    for (const Case& each : cases) {
        StreamConsole screen;
        Console& console = screen.console;
        for (std::int16_t i = 0; i < 4; ++i) {
            console.printItem(static_cast<std::int16_t>(each.first + i), Separator::Semicolon);
            console.printItem(names[i], Separator::Comma);
        }
        EXPECT_EQ(console.rowText(0, 1), each.row1);
        EXPECT_EQ(shownRow(console, 2), each.row2);
        expectCursor(console, 2, each.p);
        // The stream holds what the rows show up to the cursor: the blanks of the last comma too.
        const Text shownRow1 = each.row1.substr(0, each.row1.find_last_not_of(' ') + 1);
        // Row 1 was closed without padding, so its trailing blanks never reach the stream. Row 2
        // ends in a comma that did write blanks, and the fourth name has three of its own, so the
        // stream reaches position 28.
        const Text upToCursor = each.row2 + Text(28 - each.row2.size(), ' ');
        EXPECT_EQ(screen.sink.written, shownRow1 + "\n" + upToCursor);
    }
}

// Row 25 lies outside the scrolling area, yet it can be written to by placing the cursor there. A
// line end on it brings the cursor back to row 24.
TEST(ConsolePrint, LineEndsScrollTheTextAreaOnly) {
    StreamConsole screen;
    Console& console = screen.console;
    console.placeCursor({25, 0});
    console.printItem("bottom", Separator::EndOfLine);
    expectCursor(console, 24, 0);
    for (int i = 1; i <= 30; ++i) {
        console.printItem("row " + std::to_string(i), Separator::EndOfLine);
    }
    expectCursor(console, 24, 0);
    // Rows 1 to 23 hold the last 23 of the 30 lines, so the first one shown is 30 - 23 + 1 = 8.
    // Row 24 is the fresh row below them.
    EXPECT_EQ(shownRow(console, 1), "row 8");
    EXPECT_EQ(shownRow(console, 23), "row 30");
    EXPECT_EQ(shownRow(console, 24), "");
    EXPECT_EQ(shownRow(console, 25), "bottom");
}

TEST(ConsolePrint, SmallerScreenScrollsAboveItsBottomRow) {
    StreamConsole screen(5);
    Console& console = screen.console;
    EXPECT_EQ(console.rows(), 5);
    for (int i = 1; i <= 6; ++i) {
        console.printItem("row " + std::to_string(i), Separator::EndOfLine);
    }
    expectCursor(console, 4, 0);
    EXPECT_EQ(shownRow(console, 1), "row 4");
    EXPECT_EQ(shownRow(console, 3), "row 6");
    EXPECT_EQ(shownRow(console, 5), "");
    console.resize(8);
    EXPECT_EQ(console.rows(), 8);
    EXPECT_EQ(shownRow(console, 1), "row 4");
}

TEST(ConsolePrint, ControlBytes) {
    struct Case {
        const char* name;
        int row, column;  // where the cursor stands first
        Text bytes;
        // toP is a print position, not a column, so a tab from 79 is expected at 80.
        int toRow, toP;
        Text written;  // by the stream back end
    };
    // Tab stops lie every 8 columns, and a tab is written as blanks. Line feed and carriage return
    // both end the line and reach the stream as "\n". The four cursor moves and home write
    // nothing. Left and right pass from one row to the next, but no move leaves the text area at
    // its ends. The last case needs an explicit length of 4, since its text holds a zero byte, and
    // each of its bytes takes one cell.
    const Case cases[] = {
        {"bell", 3, 5, "\a", 3, 5, "\a"},
        {"tab from 0", 3, 0, "\t", 3, 8, "        "},
        {"tab from 3", 3, 3, "\t", 3, 8, "     "},
        {"tab from 8", 3, 8, "\t", 3, 16, "        "},
        {"tab from 79", 3, 79, "\t", 3, 80, " "},
        {"line feed", 3, 5, "\n", 4, 0, "\n"},
        {"carriage return", 3, 5, "\r", 4, 0, "\n"},
        {"home", 5, 40, "\v", 1, 0, ""},
        {"right", 3, 5, "\x1C", 3, 6, ""},
        {"right at 79", 3, 79, "\x1C", 4, 0, ""},
        {"right at the text area's end", 24, 79, "\x1C", 24, 79, ""},
        {"left", 3, 5, "\x1D", 3, 4, ""},
        {"left at 0", 3, 0, "\x1D", 2, 79, ""},
        {"left at the top", 1, 0, "\x1D", 1, 0, ""},
        {"up", 3, 5, "\x1E", 2, 5, ""},
        {"up at the top", 1, 5, "\x1E", 1, 5, ""},
        {"down", 3, 5, "\x1F", 4, 5, ""},
        {"down at the text area's end", 24, 5, "\x1F", 24, 5, ""},
        {"down from the bottom row", 25, 5, "\x1F", 25, 5, ""},
        {"unlisted control bytes are glyphs", 3, 5, Text("\x01\x08\x1B\0", 4), 3, 9,
         Text("\x01\x08\x1B\0", 4)},
    };
    for (const Case& each : cases) {
        StreamConsole screen;
        Console& console = screen.console;
        console.placeCursor({each.row, each.column});
        console.writeDirect(each.bytes);
        expectCursor(console, each.toRow, each.toP, each.name);
        EXPECT_EQ(screen.sink.written, each.written) << each.name;
    }
}

// Moving the cursor over text must not erase it. Home, right, left, up and down all pass over or
// near "abc", which stays as printed.
TEST(ConsolePrint, ControlBytesShowNothing) {
    StreamConsole screen;
    Console& console = screen.console;
    console.printItem("abc", Separator::Semicolon);
    console.writeDirect("\a\v\x1C\x1D\x1E\x1F");
    EXPECT_EQ(shownRow(console, 1), "abc");
    console.placeCursor({3, 5});
    console.writeDirect(Text("\x01\x08\x1B\0", 4));
    // Control bytes without a function are stored in the row as they are, including the zero byte.
    EXPECT_EQ(console.rowText(0, 3).substr(5, 4), Text("\x01\x08\x1B\0", 4));
}

// At position 80 the pending wrap comes first, so the tab counts from column 0 of row 2 and gives
// eight blanks. From 79 it would only fill the last cell.
TEST(ConsolePrint, TabAfterAFullRowStartsTheNextRow) {
    StreamConsole screen;
    screen.console.printItem(Text(80, 'x'), Separator::Semicolon);
    screen.console.writeDirect("\t|");
    EXPECT_EQ(shownRow(screen.console, 2), "        |");
    EXPECT_EQ(screen.sink.written, Text(80, 'x') + "\n        |");
}

// A form feed empties the text area and sends the cursor to row 1, but leaves row 25 alone. The
// stream shows only the bytes written, with no trace of the cursor placements.
TEST(ConsolePrint, FormFeedClearsTheTextAreaOnly) {
    StreamConsole screen;
    Console& console = screen.console;
    console.placeCursor({25, 0});
    console.writeDirect("labels");
    console.placeCursor({10, 0});
    console.writeDirect("text\f");
    expectCursor(console, 1, 0);
    EXPECT_EQ(shownRow(console, 10), "");
    EXPECT_EQ(shownRow(console, 25), "labels");
    EXPECT_EQ(screen.sink.written, "labelstext\f");
}

TEST(ConsolePrint, ClearScreenKeepsTheKeyLabelLineOnly) {
    StreamConsole screen;
    Console& console = screen.console;
    console.placeCursor({25, 0});
    console.writeDirect("bottom");
    console.placeCursor({12, 40});
    console.writeDirect("text");
    console.clearScreen();
    expectCursor(console, 1, 0);
    // Unlike a form feed, clearScreen also empties row 25 while the key labels are off.
    for (int row = 1; row <= 25; ++row) {
        EXPECT_EQ(shownRow(console, row), "") << row;
    }
    EXPECT_FALSE(console.keyLabelsShown());
    console.toggleKeyLabels();
    EXPECT_TRUE(console.keyLabelsShown());
    const Text labels = shownRow(console, 25);
    // The first two labels start 8 columns apart.
    EXPECT_EQ(labels.substr(0, 9), "1       2");
    console.writeDirect("text");
    console.clearScreen();
    EXPECT_EQ(shownRow(console, 1), "");
    EXPECT_EQ(shownRow(console, 25), labels);
    console.toggleKeyLabels();
    EXPECT_EQ(shownRow(console, 25), "");
    // Each clearScreen sends one form feed. Switching the labels on or off sends nothing.
    EXPECT_EQ(screen.sink.written, "bottomtext\ftext\f");
}

// setPages takes the active page, which receives output, and then the visible one. Each page keeps
// its own cursor, so switching away and back resumes where printing stopped.
TEST(ConsolePrint, HiddenPageKeepsItsOwnTextAndCursor) {
    StreamConsole screen;
    Console& console = screen.console;
    console.printItem("page zero", Separator::EndOfLine);
    console.printItem("at", Separator::Semicolon);
    console.setPages(1, 0);
    EXPECT_EQ(console.activePage(), 1);
    EXPECT_EQ(console.visiblePage(), 0);
    expectCursor(console, 1, 0);
    // 26 lines scroll page 1 and leave its last 23 in rows 1 to 23, so row 1 shows 26 - 23 + 1 =
    // 4. Page 0 must not scroll with it.
    for (int i = 1; i <= 26; ++i) {
        console.printItem("probe " + std::to_string(i), Separator::EndOfLine);
    }
    console.printItem("tail", Separator::Semicolon);
    console.setPages(0, 0);
    expectCursor(console, 2, 2);
    EXPECT_EQ(shownRow(console, 1), "page zero");
    EXPECT_EQ(shownRow(console, 2), "at");
    EXPECT_EQ(shownRow(console, 3), "");
    EXPECT_EQ(shownRow(console, 1, 1), "probe 4");
    EXPECT_EQ(shownRow(console, 24, 1), "tail");
    console.printItem("!", Separator::Semicolon);
    EXPECT_EQ(shownRow(console, 2), "at!");
    console.setPages(1, 0);
    expectCursor(console, 24, 4);
}

// A page number out of range raises error 5, whether it is given as active or visible page. An
// accepted call reads as code 0.
TEST(ConsolePrint, PageSelectionFailures) {
    // This screen has page 0 only, while the default one used below also has page 1.
    StreamConsole single(25, 0);
    single.console.printItem("x", Separator::Semicolon);
    EXPECT_EQ(raisedCode([&] { single.console.setPages(1, 0); }), 5);
    EXPECT_EQ(raisedCode([&] { single.console.setPages(0, 1); }), 5);
    // A refused call must change neither page, even when the other number was valid, and must
    // leave the cursor alone.
    EXPECT_EQ(single.console.activePage(), 0);
    EXPECT_EQ(single.console.visiblePage(), 0);
    expectCursor(single.console, 1, 1);
    EXPECT_EQ(raisedCode([&] { single.console.setPages(0, 0); }), 0);

    StreamConsole pages;
    EXPECT_EQ(raisedCode([&] { pages.console.setPages(2, 0); }), 5);
    EXPECT_EQ(raisedCode([&] { pages.console.setPages(-1, 0); }), 5);
    EXPECT_EQ(raisedCode([&] { pages.console.setPages(1, 1); }), 0);
    EXPECT_EQ(pages.console.visiblePage(), 1);
    EXPECT_EQ(raisedCode([&] { pages.console.setPages(1, 1); }), 0);
}

// The value is shown as its unsigned 32-bit pattern, in capitals and without leading zeros. So
// -288 becomes FFFFFEE0, that is 2^32 - 288.
TEST(ConsolePrint, HexText) {
    const std::pair<std::int32_t, const char*> cases[] = {
        {0, "0"},         {255, "FF"},        {16384, "4000"},         {12292, "3004"},
        {-1, "FFFFFFFF"}, {-288, "FFFFFEE0"}, {INT32_MIN, "80000000"}, {INT32_MAX, "7FFFFFFF"},
        {10, "A"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(Console::hexText(value), text) << value;
    }
}

}  // namespace
}  // namespace wavecopy
