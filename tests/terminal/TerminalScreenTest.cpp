#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/Cp437.h"
#include "terminal/TerminalOutput.h"
#include "terminal/TerminalScreen.h"

namespace wavecopy::host {
namespace {

struct RecordedOutput : TerminalOutput {
    std::vector<std::string> writes;
    void write(std::string_view bytes) override { writes.emplace_back(bytes); }
    std::string all() const {
        std::string text;
        for (const std::string& w : writes) {
            text += w;
        }
        return text;
    }
};

// The bytes a terminal shows as text: every CSI sequence and the ESC 7 / ESC 8 pairs removed.
std::string withoutSequences(const std::string& bytes) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\x1b') {
            text += bytes[i];
        } else if (i + 1 < bytes.size() && bytes[i + 1] == '[') {
            i += 2;
            while (i < bytes.size() && !(bytes[i] >= 0x40 && bytes[i] <= 0x7E)) {
                ++i;
            }
        } else {
            ++i;
        }
    }
    return text;
}

struct TerminalScreenTest : ::testing::Test {
    RecordedOutput output;
    TerminalScreen screen{output, 25, GlyphSet::Utf8};
};

TEST(TerminalScreenStartTest, SetsTheTextAreaAsScrollingRegionAndPlacesTheCursor) {
    struct Case {
        const char* name;
        CellPosition cursor;
        std::string written;
        CellPosition begins;
    };
    const Case cases[] = {
        {"in the text area",
         {12, 5},
         "\x1b[?7l\x1b"
         "7\x1b[1;24r\x1b"
         "8\x1b[12;6H",
         {12, 5}},
        // The whole screen scrolls up first, so that output begins on the row above.
        {"on the bottom row",
         {25, 3},
         "\x1b[25;4H\n\x1b[?7l\x1b"
         "7\x1b[1;24r\x1b"
         "8\x1b[24;4H",
         {24, 3}},
    };
    for (const Case& c : cases) {
        RecordedOutput output;
        TerminalScreen screen(output, 25, GlyphSet::Utf8);
        const CellPosition begins = screen.start(c.cursor);
        EXPECT_EQ(output.writes, std::vector<std::string>{c.written}) << c.name;
        EXPECT_EQ(begins.row, c.begins.row) << c.name;
        EXPECT_EQ(begins.column, c.begins.column) << c.name;
    }
}

TEST_F(TerminalScreenTest, GlyphsGoOutAsUtf8AndOnlyMoveTheCursorWhenNeeded) {
    screen.start({1, 0});
    output.writes.clear();
    screen.glyphShown(0, 1, 0, 'A');
    screen.glyphShown(0, 1, 1, 0x82);
    screen.glyphShown(0, 1, 2, 0xC9);
    screen.glyphShown(0, 3, 10, 0x01);
    EXPECT_EQ(output.writes,
              (std::vector<std::string>{"A", "\u00E9", "\u2554", "\x1b[3;11H\u263A"}));
}

TEST_F(TerminalScreenTest, NoByteOfANameEverReachesTheTerminalAsAControlByte) {
    screen.start({1, 0});
    for (int b = 0; b < 256; ++b) {
        output.writes.clear();
        screen.glyphShown(0, 2, 40, static_cast<unsigned char>(b));
        ASSERT_EQ(output.writes.size(), 1u);
        const std::string shown = withoutSequences(output.writes[0]);
        EXPECT_EQ(shown, cp437Glyph(static_cast<unsigned char>(b))) << "byte " << b;
        for (unsigned char c : shown) {
            EXPECT_FALSE(c < 0x20 || c == 0x7F) << "byte " << b << " sent " << int(c);
        }
    }
}

TEST_F(TerminalScreenTest, LineEndMovesDownOrScrollsTheTextAreaAtItsLastRow) {
    screen.start({3, 0});
    screen.glyphShown(0, 3, 0, 'x');
    output.writes.clear();
    screen.lineEnded(0, false);
    EXPECT_EQ(output.writes.back(), "\x1b[4;1H");
    screen.cursorMoved(0, 24, 5);
    output.writes.clear();
    screen.lineEnded(0, true);
    // A line feed on the last row of the scrolling region scrolls rows 1 to 24 only.
    EXPECT_EQ(output.writes, std::vector<std::string>{"\x1b[24;1H\n"});
    output.writes.clear();
    screen.glyphShown(0, 24, 0, 'y');
    EXPECT_EQ(output.writes, std::vector<std::string>{"y"});
}

TEST_F(TerminalScreenTest, LineEndFromTheBottomRowGoesToTheLastRowOfTheTextArea) {
    screen.start({25, 0});
    screen.glyphShown(0, 25, 0, 'A');
    output.writes.clear();
    screen.lineEnded(0, true);
    EXPECT_EQ(output.writes, std::vector<std::string>{"\x1b[24;1H\n"});
}

TEST_F(TerminalScreenTest, ClearingKeepsTheBottomRowOnlyWhileKeyLabelsShow) {
    screen.start({10, 4});
    output.writes.clear();
    screen.screenCleared(0, true);
    EXPECT_EQ(output.writes, std::vector<std::string>{"\x1b[2J\x1b[1;1H"});

    screen.keyLabelsChanged(true);
    output.writes.clear();
    screen.screenCleared(0, false);
    EXPECT_EQ(output.writes, std::vector<std::string>{"\x1b[24;1H\x1b[2K\x1b[1J\x1b[1;1H"});
}

TEST_F(TerminalScreenTest, KeyLabelLineIsTheNumbersOfTenKeysOnTheBottomRow) {
    const Text line = TerminalScreen::keyLabelLine();
    EXPECT_EQ(line,
              "1       2       3       4       5       6       7       8       9       10      ");
    EXPECT_EQ(line.size(), 80u);

    screen.start({5, 7});
    output.writes.clear();
    screen.keyLabelsChanged(true);
    ASSERT_EQ(output.writes.size(), 1u);
    EXPECT_EQ(output.writes[0],
              "\x1b[25;1H\x1b[2K1       2       3       4       5       6       7       8       9"
              "       10\x1b[5;8H");
    output.writes.clear();
    screen.keyLabelsChanged(false);
    EXPECT_EQ(output.writes, std::vector<std::string>{"\x1b[25;1H\x1b[2K\x1b[5;8H"});
}

TEST_F(TerminalScreenTest, PageOneIsNeverShownAndPageZeroGetsItsCursorBack) {
    screen.start({7, 3});
    screen.glyphShown(0, 7, 3, 'a');
    screen.pagesSelected(1, 0);
    output.writes.clear();
    screen.screenCleared(1, true);
    screen.glyphShown(1, 1, 0, 'B');
    screen.lineEnded(1, true);
    screen.cursorMoved(1, 12, 0);
    EXPECT_TRUE(output.writes.empty());
    screen.pagesSelected(0, 0);
    EXPECT_EQ(output.writes, std::vector<std::string>{"\x1b[7;5H"});
}

TEST_F(TerminalScreenTest, RedrawnCellsOfAnEntryLineAreWrittenInPlaceAsGlyphs) {
    screen.start({5, 6});
    output.writes.clear();
    screen.cellsRedrawn(0, 5, 6, "ab\x1b\x07 ");
    screen.cellsRedrawn(0, 5, 11, "c");
    EXPECT_EQ(output.writes, (std::vector<std::string>{"ab\u2190\u2022 ", "c"}));
    output.writes.clear();
    screen.cellsRedrawn(0, 6, 78, "xyz");
    EXPECT_EQ(output.writes, std::vector<std::string>{"\x1b[6;79Hxy"});
}

TEST_F(TerminalScreenTest, ScrollingForAnEntryLineKeepsTheCursorWhereThePageHasIt) {
    screen.start({24, 70});
    output.writes.clear();
    screen.textAreaScrolled(0);
    screen.textAreaScrolled(1);
    EXPECT_EQ(output.writes, std::vector<std::string>{"\x1b[24;1H\n\x1b[24;71H"});
}

TEST_F(TerminalScreenTest, BellIsBel) {
    screen.bell();
    EXPECT_EQ(output.writes, std::vector<std::string>{"\a"});
}

TEST(TerminalScreenAsciiTest, WithoutUtf8OnlyPrintableAsciiIsShownAsItIs) {
    RecordedOutput output;
    TerminalScreen screen(output, 25, GlyphSet::Ascii);
    screen.start({1, 0});
    const struct {
        unsigned char byte;
        const char* shown;
    } cases[] = {{'A', "A"},  {' ', " "},  {'~', "~"},  {0x00, " "}, {0xFF, " "},
                 {0x1B, "?"}, {0x07, "?"}, {0x7F, "?"}, {0x82, "?"}, {0xC9, "?"}};
    int column = 0;
    for (const auto& c : cases) {
        output.writes.clear();
        screen.glyphShown(0, 1, column++, c.byte);
        EXPECT_EQ(output.writes, std::vector<std::string>{c.shown}) << "byte " << int(c.byte);
    }
}

TEST(TerminalScreenRowsTest, TheTextAreaFollowsTheTerminalHeight) {
    RecordedOutput output;
    TerminalScreen screen(output, 40, GlyphSet::Utf8);
    screen.start({10, 0});
    EXPECT_NE(output.all().find("\x1b[1;39r"), std::string::npos);
    output.writes.clear();
    screen.lineEnded(0, true);
    EXPECT_EQ(output.writes, std::vector<std::string>{"\x1b[39;1H\n"});
}

TEST(TerminalScreenRowsTest, RedrawAfterAResizeShowsPageZeroInTheNewTextArea) {
    RecordedOutput output;
    TerminalScreen screen(output, 25, GlyphSet::Utf8);
    screen.start({25, 0});
    std::vector<Text> rows(4, Text(80, ' '));
    rows[0].replace(0, 3,
                    "A\x1b"
                    "B");
    rows[2].replace(78, 2, "yz");
    rows[3].replace(0, 2, "!!");
    output.writes.clear();
    screen.redraw(rows, CellPosition{3, 5});
    ASSERT_EQ(output.writes.size(), 1u);
    EXPECT_EQ(output.writes[0],
              "\x1b[?7l\x1b"
              "7\x1b[1;3r\x1b"
              "8\x1b[2J"
              "\x1b[1;1HA\u2190B\x1b[2;1H\x1b[3;1H" +
                  std::string(78, ' ') + "yz\x1b[4;1H\x1b[2K!!\x1b[3;6H");

    screen.keyLabelsChanged(true);
    output.writes.clear();
    // While page 1 is being written the cursor stays where page 0 had it.
    screen.redraw(rows, std::nullopt);
    const std::string& bytes = output.writes.at(0);
    EXPECT_NE(bytes.find("\x1b[4;1H\x1b[2K1       2"), std::string::npos);
    EXPECT_EQ(bytes.substr(bytes.size() - 6), "\x1b[3;6H");
}

TEST(TerminalScreenWidthTest, TheNoticeOfANarrowWindowBreaksBetweenWords) {
    using Notice = std::vector<std::string>;
    EXPECT_EQ(TerminalScreen::narrowWindowNotice(79),
              Notice{"wavecopy needs a window at least 80 columns wide; this one is 79"});
    EXPECT_EQ(TerminalScreen::narrowWindowNotice(60),
              (Notice{"wavecopy needs a window at least 80 columns wide; this one", "is 60"}));
    EXPECT_EQ(
        TerminalScreen::narrowWindowNotice(20),
        (Notice{"wavecopy needs a", "window at least 80", "columns wide; this", "one is 20"}));
    EXPECT_EQ(TerminalScreen::narrowWindowNotice(5),
              (Notice{"wavec", "opy", "needs", "a", "windo", "w at", "least", "80", "colum", "ns",
                      "wide;", "this", "one", "is 5"}));
}

TEST(TerminalScreenWidthTest, ANarrowWindowShowsOnlyTheNoticeUntilARedrawInAWideOne) {
    RecordedOutput output;
    TerminalScreen screen(output, 25, GlyphSet::Utf8, 60);
    screen.start({3, 0});
    ASSERT_EQ(output.writes.size(), 1u);
    EXPECT_NE(output.writes[0].find("\x1b[2J\x1b[1;1Hwavecopy needs"), std::string::npos);
    output.writes.clear();
    screen.glyphShown(0, 3, 0, 'A');
    screen.lineEnded(0, false);
    screen.keyLabelsChanged(true);
    EXPECT_TRUE(output.writes.empty());

    std::vector<Text> rows(25, Text(80, ' '));
    rows[2].replace(0, 1, "A");
    screen.redraw(rows, CellPosition{4, 0}, 80);
    const std::string& bytes = output.writes.at(0);
    EXPECT_NE(bytes.find("\x1b[3;1HA"), std::string::npos);
    EXPECT_NE(bytes.find("\x1b[25;1H\x1b[2K1       2"), std::string::npos) << "the key labels";
    EXPECT_EQ(bytes.substr(bytes.size() - 6), "\x1b[4;1H");
}

}  // namespace
}  // namespace wavecopy::host
