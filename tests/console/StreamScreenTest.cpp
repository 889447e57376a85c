/*
 * Checks the bytes that a console on a StreamScreen sends to its sink. Output appears in the order
 * it was made, whichever page it went to, and a row that fills up gets a line feed when more text
 * follows. Redrawing an entry, placing the cursor and toggling the labels change the screen model
 * alone.
 */
#include <gtest/gtest.h>

#include "console/ScreenFixtures.h"
#include "console/StreamScreen.h"

namespace wavecopy {
namespace {

using testing::StreamConsole;

TEST(StreamScreen, WritesWhatTheScreenShowsInReadingOrder) {
    StreamConsole screen;
    Console& console = screen.console;
    console.printItem(Text(100, 'w'), Separator::EndOfLine);
    console.clearScreen();
    console.bell();
    // The tab moves to column 8 and comes out as seven blanks, while the vertical tab and the four
    // codes from 1C to 1F write no bytes.
    console.writeDirect("a\tb\vc\x1C\x1D\x1E\x1F");
    console.writeDirect("\x0C");
    // Four glyphs are printed, and the comma fills up with ten blanks to column 14, where the next
    // item starts.
    console.printItem(Text("\0\x80\xFF\x1B", 4), Separator::Comma);
    console.printItem("end", Separator::EndOfLine);
    EXPECT_EQ(screen.sink.written, Text(80, 'w') + "\n" + Text(20, 'w') + "\n" + "\f\a" +
                                       "a       bc" + "\f" + Text("\0\x80\xFF\x1B", 4) +
                                       Text(10, ' ') + "end\n");
}

TEST(StreamScreen, HiddenPageOutputIsWrittenToo) {
    StreamConsole screen;
    Console& console = screen.console;
    console.printItem("Creating: ", Separator::Semicolon);
    console.setPages(1, 0);
    console.printItem("B:\\", Separator::EndOfLine);
    console.printItem("PIANO   .W99", Separator::EndOfLine);
    console.setPages(0, 0);
    console.printItem("PIANO.w99", Separator::EndOfLine);
    EXPECT_EQ(screen.sink.written, "Creating: B:\\\nPIANO   .W99\nPIANO.w99\n");
    // Page 0 never got the two lines sent to page 1, so its last item goes on directly behind
    // "Creating: " at column 10.
    EXPECT_EQ(console.rowText(0, 1).substr(0, 19), "Creating: PIANO.w99");
}

TEST(StreamScreen, EchoWritesTheEntryBytesAsTheyAre) {
    StreamConsole screen;
    Console& console = screen.console;
    console.writeDirect("Open? ");
    // The prompt and the six bytes before the K's take 12 cells, control bytes included, so 68 K's
    // fill the row and 12 go to the next.
    console.echoGlyphs(Text("DI\r\a\t\x0C", 6) + Text(80, 'K'));
    console.lineEnd();
    EXPECT_EQ(screen.sink.written,
              "Open? DI\r\a\t\x0C" + Text(68, 'K') + "\n" + Text(12, 'K') + "\n");
    // Column 8 follows the prompt and DI: an echoed carriage return is kept as a glyph and does
    // not move the cursor to the row's start.
    EXPECT_EQ(console.cell(0, 1, 8), '\r');
}

TEST(StreamScreen, RedrawsWriteNothingAndFlushReachesTheSink) {
    StreamConsole screen;
    Console& console = screen.console;
    CellPosition origin{1, 0};
    console.drawEntry(origin, "typed", 3, 2);
    console.placeCursor({4, 4});
    console.toggleKeyLabels();
    EXPECT_EQ(screen.sink.written, "");
    EXPECT_EQ(console.rowText(0, 1).substr(0, 5), "typed");
    console.flush();
    EXPECT_EQ(screen.sink.flushes, 1);
}

}  // namespace
}  // namespace wavecopy
