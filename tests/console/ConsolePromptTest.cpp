/*
 * Runs the console's prompts on redirected input and checks the returned value, the rows on the
 * screen and the bytes on the stream. The console echoes each entry behind its prompt. A refused
 * entry uses up one input line, shows its messages and prompts again, so tests of refusals supply
 * a further line for the repeated prompt. If that line is absent, the prompt raises the
 * end-of-input error.
 */
#include <gtest/gtest.h>

#include <vector>

#include "console/Console.h"
#include "console/EntryFixtures.h"

namespace wavecopy {
namespace {

using testing::RedirectedConsole;
using testing::shownRow;

// The rows from the top down to the cursor's row, which must be empty with the cursor at its
// start: the line end behind the accepted entry.
void expectRowsThenFreshRow(const Console& console, const std::vector<Text>& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(shownRow(console, static_cast<int>(i) + 1), rows[i]) << "row " << i + 1;
    }
    // rows[0] is screen row 1, so the row after the last one is size + 1.
    const int next = static_cast<int>(rows.size()) + 1;
    EXPECT_EQ(shownRow(console, next), "");
    EXPECT_EQ(console.cursorPosition().row, next);
    EXPECT_EQ(console.printPosition(), 0);
}

// value is what the prompt finally returns, so a refused entry has the 5 of the second input line
// here. The rows are written without trailing blanks, which is why an empty entry leaves
// "Number?".
struct IntegerPromptCase {
    const char* entry;
    std::int16_t value;
    std::vector<Text> rows;
};

TEST(ConsolePromptTest, IntegerEntriesLeaveTheseRows) {
    // The empty row comes first because the entry's own line end is followed by another before the
    // message.
    const std::vector<Text> redo = {"", "Redo from start", "Number? 5"};
    const std::vector<Text> overflow = {"", "Overflow", "Redo from start", "Number? 5"};
    const auto rejected = [](const char* entry, const std::vector<Text>& tail) {
        std::vector<Text> rows{Text("Number? ") + entry};
        rows.insert(rows.end(), tail.begin(), tail.end());
        return rows;
    };
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. "&17" is octal, 8 + 7 = 15,
    // and &HFFFF is read as the 16-bit pattern of -1. A number out of range, or one that does not
    // suit its type mark, gets its own message above "Redo from start".
    const IntegerPromptCase cases[] = {
        {"", 0, {"Number?"}},
        {" 7 ", 7, {"Number?  7"}},
        {"-3", -3, {"Number? -3"}},
        {"2.5", 2, {"Number? 2.5"}},
        {"3.5", 4, {"Number? 3.5"}},
        {"1 2", 12, {"Number? 1 2"}},
        {"&H1F", 31, {"Number? &H1F"}},
        {"&17", 15, {"Number? &17"}},
        {"&HFFFF", -1, {"Number? &HFFFF"}},
        {"12a", 5, rejected("12a", redo)},
        {"5,6", 5, rejected("5,6", redo)},
        {"x", 5, rejected("x", redo)},
        {"40000", 5, rejected("40000", overflow)},
        {"-32769", 5, rejected("-32769", overflow)},
        {"2.5%", 5, rejected("2.5%", {"", "Type mismatch", "Redo from start", "Number? 5"})},
    };
    for (const IntegerPromptCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "entry '" << c.entry << "'");
        // Every case has "5" as its second line. Only a refused entry makes the prompt read it.
        RedirectedConsole screen(Text(c.entry) + "\n5\n");
        EXPECT_EQ(screen.console.promptInteger("Number"), c.value);
        expectRowsThenFreshRow(screen.console, c.rows);
    }
}

TEST(ConsolePromptTest, ARefusedEntryReadsLikeAConsoleSessionOnTheStream) {
    RedirectedConsole screen("40000\n12a\n7\n");
    EXPECT_EQ(screen.console.promptInteger("Which Instrument by number"), 7);
    EXPECT_EQ(screen.sink.written,
              "Which Instrument by number? 40000\n\nOverflow\nRedo from start\n"
              "Which Instrument by number? 12a\n\nRedo from start\n"
              "Which Instrument by number? 7\n");
}

Text withoutTrailingBlanks(Text row) {
    // For a row of blanks only, find_last_not_of returns npos, and npos + 1 wraps to 0, so the
    // whole row is erased.
    row.erase(row.find_last_not_of(' ') + 1);
    return row;
}

struct TextPromptCase {
    const char* entry;
    Text value;
    bool refused;
};

// Quotes keep outer blanks and commas, and the closing quote may be left out. A comma outside
// quotes, or text behind the closing quote, is refused.
TEST(ConsolePromptTest, TextEntriesLeaveTheseRows) {
    const TextPromptCase cases[] = {
        {"  abc  ", "abc", false}, {"\"  abc  \"", "  abc  ", false},
        {"\"a,b\"", "a,b", false}, {"\"abc", "abc", false},
        {"a,b", "next", true},     {"\"ab\"c", "next", true},
        {"", "", false},           {"    ", "", false},
    };
    for (const TextPromptCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "entry '" << c.entry << "'");
        RedirectedConsole screen(Text(c.entry) + "\nnext\n");
        EXPECT_EQ(screen.console.promptText("Open"), c.value);
        // The first row is taken from the screen and checked against the echoed entry on its own.
        // It then serves as the expected first row in both outcomes.
        std::vector<Text> rows{shownRow(screen.console, 1)};
        EXPECT_EQ(rows[0], withoutTrailingBlanks("Open? " + Text(c.entry)));
        if (c.refused) {
            rows = {rows[0], "", "Redo from start", "Open? next"};
        }
        expectRowsThenFreshRow(screen.console, rows);
    }
}

TEST(ConsolePromptTest, PromptsShowTheirQuestionMarkUnlessTold) {
    {
        RedirectedConsole screen("\n");
        screen.console.promptText("Open");
        EXPECT_EQ(screen.sink.written, "Open? \n");
    }
    {
        RedirectedConsole screen("NEW\n");
        // The question mark is added even when the prompt already ends in one.
        EXPECT_EQ(screen.console.promptText("File exists.  What new name to use?"), "NEW");
        EXPECT_EQ(screen.sink.written, "File exists.  What new name to use?? NEW\n");
    }
    {
        RedirectedConsole screen("\n");
        // The first flag leaves out the question mark and its blank, the second keeps the cursor
        // on the line. The position is therefore the 32 characters of the prompt itself.
        screen.console.promptText("Write protected disk. Hit <ret>.", {true, true});
        EXPECT_EQ(screen.console.cursorPosition().row, 1);
        EXPECT_EQ(screen.console.printPosition(), 32);
        screen.console.printItem("Creating: ", Separator::Semicolon);
        EXPECT_EQ(shownRow(screen.console, 1), "Write protected disk. Hit <ret>.Creating:");
        EXPECT_EQ(screen.sink.written, "Write protected disk. Hit <ret>.Creating: ");
    }
}

TEST(ConsolePromptTest, StayOnLineKeepsTheCursorBehindTheEntryAndRedoesBelowIt) {
    RedirectedConsole screen("x\n3\n");
    EXPECT_EQ(screen.console.promptInteger("N", {false, true}), 3);
    // No line end follows the entry here, so the one before the message just closes the row. There
    // is no empty row between them as there is without the flag.
    EXPECT_EQ(screen.sink.written, "N? x\nRedo from start\nN? 3");
}

// The prompt has 35 characters and starts at 70, so it is split after 10. printItem would have
// moved it whole to the next row.
TEST(ConsolePromptTest, ThePromptGetsNoFitTestAndWraps) {
    RedirectedConsole screen("N\n");
    screen.console.writeDirect(Text(70, '-'));
    screen.console.promptText("File exists.  What new name to use?");
    EXPECT_EQ(shownRow(screen.console, 1), Text(70, '-') + "File exist");
    EXPECT_EQ(shownRow(screen.console, 2), "s.  What new name to use?? N");
}

TEST(ConsolePromptTest, EndOfInputRaisesInputPastEndOfFile) {
    {
        RedirectedConsole screen("");
        EXPECT_EQ(testing::raisedCode([&] { screen.console.promptText("Open"); }), 62);
        EXPECT_EQ(screen.sink.written, "Open? ");
    }
    {
        // The only line is refused, so it is the repeated prompt that meets the end of the input.
        RedirectedConsole screen("12a\n");
        EXPECT_EQ(testing::raisedCode([&] { screen.console.promptInteger("N"); }), 62);
        EXPECT_EQ(screen.sink.written, "N? 12a\n\nRedo from start\nN? ");
    }
}

// The bytes before the Ctrl-C are already echoed, so the position is 6 + 3 = 9. No line end
// follows, and "K1" is not shown.
TEST(ConsolePromptTest, CtrlCInTheInputBreaksOffBehindTheTextReadSoFar) {
    RedirectedConsole screen("DIS\x03K1\n");
    EXPECT_THROW(screen.console.promptText("Open"), BreakRequest);
    EXPECT_EQ(screen.sink.written, "Open? DIS");
    EXPECT_EQ(screen.console.cursorPosition().row, 1);
    EXPECT_EQ(screen.console.printPosition(), 9);
}

}  // namespace
}  // namespace wavecopy
