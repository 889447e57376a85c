/*
 * Checks how entries are taken from redirected input instead of keys. A RedirectedConsole holds
 * the given input, and each readEntry() takes one line from it, echoes it to the console and
 * returns it without its line end. The tests cover where a line ends, what the echo writes, the
 * 255 character limit, and the ways a read stops: end of input, a break or a failing read.
 */
#include <gtest/gtest.h>

#include <vector>

#include "console/EntryFixtures.h"
#include "console/RedirectedEntry.h"

namespace wavecopy {
namespace {

using testing::RedirectedConsole;

// Reads every entry the input holds; the input's end must then raise 62.
std::vector<Text> allEntries(RedirectedConsole& screen) {
    std::vector<Text> entries;
    for (;;) {
        try {
            entries.push_back(screen.entries.readEntry(screen.console));
        } catch (const RuntimeError& error) {
            // A different error fails this check but still ends the loop, so the helper cannot
            // spin on an input that keeps failing.
            EXPECT_EQ(error.errorCode, ErrorCode::inputPastEndOfFile);
            return entries;
        }
    }
}

TEST(RedirectedEntryTest, EachLineOfInputIsOneEntry) {
    // Just the one carriage return directly before a line feed belongs to the line end. In
    // "a\rb\r\r\n\r" the first two are kept as characters, the third is dropped, and the last,
    // with no line feed behind it, is an entry of its own. The byte case gives its length because
    // the text starts with a NUL.
    const struct {
        const char* name;
        Text input;
        std::vector<Text> entries;
    } cases[] = {
        {"no input", "", {}},
        {"lines", "DISK1\n2\n", {"DISK1", "2"}},
        {"CRLF line ends", "ab\r\ncd\r\n", {"ab", "cd"}},
        {"a last line without a line end", "ab\ncd", {"ab", "cd"}},
        {"empty lines", "\n\r\n\n", {"", "", ""}},
        {"a carriage return elsewhere is a character", "a\rb\r\r\n\r", {"a\rb\r", "\r"}},
        {"every other byte is a character",
         Text("\0\x01\b\t\f\x1b\x7f\xff\n", 9),
         {Text("\0\x01\b\t\f\x1b\x7f\xff", 8)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RedirectedConsole screen(c.input);
        EXPECT_EQ(allEntries(screen), c.entries);
        EXPECT_EQ(screen.bells(), 0);
    }
}

TEST(RedirectedEntryTest, TheEntryIsEchoedAsGlyphsAsIfTyped) {
    RedirectedConsole screen("abcd\t\f\a\rij\n");
    // The 75 dashes leave room for abcd and one more cell. The tab fills just that cell as a glyph
    // instead of moving to a tab stop, so the form feed starts row 2.
    screen.console.writeDirect(Text(75, '-'));
    screen.entries.readEntry(screen.console);
    EXPECT_EQ(screen.console.rowText(0, 1), Text(75, '-') + "abcd\t");
    EXPECT_EQ(testing::shownRow(screen.console, 2), "\f\a\rij");
    EXPECT_EQ(screen.console.cursorPosition().row, 2);
    EXPECT_EQ(screen.console.printPosition(), 5);
    EXPECT_EQ(screen.sink.written, Text(75, '-') + "abcd\t\n\f\a\rij");
}

TEST(RedirectedEntryTest, CharactersBeyondTheLimitAreRefusedWithTheBell) {
    const Text limit(255, 'x');
    const struct {
        const char* name;
        Text input;
        int bells;
    } cases[] = {
        {"exactly the limit", limit + "\n", 0},
        {"45 too many", limit + Text(45, 'y') + "\n", 45},
        {"a dropped carriage return is no character", limit + "\r\n", 0},
        {"a kept carriage return is", limit + "\rz\n", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RedirectedConsole screen(c.input + "next\n");
        EXPECT_EQ(screen.entries.readEntry(screen.console), limit);
        EXPECT_EQ(screen.bells(), c.bells);
        // The 255 accepted characters fill three rows of 80 and 15 cells of a fourth. The refused
        // ones add nothing but a bell each.
        EXPECT_EQ(screen.sink.written, Text(80, 'x') + "\n" + Text(80, 'x') + "\n" + Text(80, 'x') +
                                           "\n" + Text(15, 'x') +
                                           Text(static_cast<std::size_t>(c.bells), '\a'));
        // The refused characters were read and dropped, so none of them turns up in the next
        // entry.
        EXPECT_EQ(screen.entries.readEntry(screen.console), "next");
    }
}

TEST(RedirectedEntryTest, LinesAreReadWholeAcrossReadChunks) {
    std::vector<Text> lines;
    Text input;
    for (int i = 0; i < 300; ++i) {
        // Lengths run from 0 to 96 and the two kinds of line end alternate, so reads of a fixed
        // size will cut the input at varied places within lines.
        lines.push_back(Text(static_cast<std::size_t>(i % 97), static_cast<char>('a' + i % 26)));
        input += lines.back() + (i % 2 == 0 ? "\n" : "\r\n");
    }
    ASSERT_GT(input.size(), 3u * 4096u);
    RedirectedConsole screen(input);
    EXPECT_EQ(allEntries(screen), lines);
}

TEST(RedirectedEntryTest, ByteThreeBreaksOffAfterEchoingTheTextSoFar) {
    // The literal is split because a hex escape takes in every hex digit that follows, and c and d
    // would become part of it.
    RedirectedConsole screen(
        "ab\r\x03"
        "cd\nnext\n");
    EXPECT_THROW(screen.entries.readEntry(screen.console), BreakRequest);
    // No line feed follows the carriage return, so it counts as text and is echoed with ab.
    EXPECT_EQ(screen.sink.written, "ab\r");
}

bool alwaysInterrupted() {
    return true;
}

TEST(RedirectedEntryTest, TheBreakSignalBreaksOffBeforeReading) {
    RedirectedConsole screen("DISK1\n", alwaysInterrupted);
    EXPECT_THROW(screen.entries.readEntry(screen.console), BreakRequest);
    // Input was waiting, yet none of it was echoed: the break is noticed first.
    EXPECT_EQ(screen.sink.written, "");
}

TEST(RedirectedEntryTest, AFailingReadIsADeviceError) {
    testing::StreamConsole screen;
    // No open file has the descriptor -1, so the first read fails.
    RedirectedEntry entries(-1);
    EXPECT_EQ(testing::raisedCode([&] { entries.readEntry(screen.console); }), 57);
}

}  // namespace
}  // namespace wavecopy
