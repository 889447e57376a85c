/*
 * Feeds key scripts to a LineEditor and checks both the line it holds and what it leaves on the
 * screen model. The helper edit() starts a new editor on a screen owned by the test, feeds keys
 * until the status is no longer "more", and returns the editor's state with the bells found in the
 * sink. The first group of tests compares that state; the LineEditorScreenTest group then reads
 * rows and cursor from the console, where wrapping, scrolling and resizing move an entry that is
 * still being edited. An editor needs start() before the first key, and a further start() begins a
 * new entry.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "console/KeyScript.h"
#include "console/LineEditor.h"
#include "console/ScreenFixtures.h"

namespace wavecopy {
namespace {

using testing::keyScript;
using testing::shownRow;

struct Edited {
    Text line;
    std::size_t position = 0;
    bool insertMode = false;
    EditStatus status = EditStatus::more;
    int bells = 0;
};

// Feeds the keys to a fresh entry until the editor stops asking for more.
Edited edit(testing::StreamConsole& screen, const std::string& script) {
    // The editor lives for this call alone while the screen belongs to the caller, so the rows,
    // the cursor and the key label state can be checked after the return.
    LineEditor editor(screen.console);
    editor.start();
    Edited result;
    for (const KeyEvent& key : keyScript(script)) {
        result.status = editor.feed(key);
        // Keys behind an Enter or a break stay unfed, so the state copied below is the one at the
        // moment the entry ended.
        if (result.status != EditStatus::more) {
            break;
        }
    }
    result.line = editor.line();
    result.position = editor.editPosition();
    result.insertMode = editor.insertMode();
    // This counts the bells in all the sink has received since it was made, not just in this call,
    // so a test that checks bells needs a new screen for each script.
    result.bells =
        static_cast<int>(std::count(screen.sink.written.begin(), screen.sink.written.end(), '\a'));
    return result;
}

struct EditCase {
    const char* name;
    std::string script;
    Text line;
    // An offset from 0 into the line; it equals the line's length when the cursor stands behind
    // the text.
    std::size_t position;
    bool insertMode = false;
};

TEST(LineEditorTest, EditsTheLineAsTheKeysSay) {
    // The words start at 0, 4 and 9, and the length is 14. Moving back from the end therefore
    // stops at 9, 4 and 0, and moving on from 0 stops at 4, 9 and 14; further moves stay at the
    // limit.
    const std::string full = "one two  three";
    // Letters and digits make up words here, while hyphen, underscore, dot and blank separate
    // them: in "a-b_c " two ^F go from 0 to 2 and then 4. Tab fills with blanks up to the next
    // multiple of 8, so from 3 it types five; in overwrite mode these replace characters, in
    // insert mode they push the rest along. A case that gives no fifth value expects overwrite
    // mode at the end.
    const EditCase cases[] = {
        {"typing extends the line", "abc", "abc", 3},
        {"overwrite by default", "abc<home>X", "Xbc", 1},
        {"Ins inserts", "abc<home><ins>X", "Xabc", 1, true},
        {"Ctrl-R inserts", "abc<left>^RX", "abXc", 3, true},
        {"Ins twice overwrites", "abc<home><ins><ins>X", "Xbc", 1},
        {"a cursor move ends insert mode", "abc<home><ins><right>X", "aXc", 2},
        {"Home and End", "abc<home>X<end>Y", "XbcY", 4},
        {"Ctrl-K and Ctrl-N", "abc^KX^NY", "XbcY", 4},
        {"Ctrl-] and Ctrl-\\ move", "abc^]^]^\\X", "abX", 3},
        {"Left at position 0 stays", "ab<home><left>X", "Xb", 1},
        {"Right within the line moves", "ab<home><right>X", "aX", 2},
        {"Right at the end types a blank", "ab<right><right>", "ab  ", 4},
        {"Backspace deletes to the left", "abc<left><bs>", "ac", 1},
        {"Backspace at 0 deletes under", "abc<home><bs>", "bc", 0},
        {"Backspace keeps insert mode", "abc<ins><bs>X", "abX", 3, true},
        {"Backspace on an empty line", "<bs>", "", 0},
        {"Del deletes under", "abc<home><del>", "bc", 0},
        {"Del at the end does nothing", "abc<del>", "abc", 3},
        {"previous word", full + "<^left>", full, 9},
        {"previous word twice", full + "<^left><^left>", full, 4},
        {"previous word to 0", full + "<^left><^left><^left><^left>", full, 0},
        {"Ctrl-B", full + "^B^B", full, 4},
        {"next word", full + "<home><^right>", full, 4},
        {"next word twice", full + "<home>^F^F", full, 9},
        {"next word to the end", full + "<home>^F^F^F^F", full, 14},
        {"next word from inside blanks", full + "<home>^F^F<left><left>^F", full, 9},
        {"the word rule", "a-b_c <home>^F^F", "a-b_c ", 4},
        {"previous word skips non-words", "x9..<^left>", "x9..", 0},
        {"Ctrl-End deletes to the end", "abcdef<home><right><right><^end>", "ab", 2},
        {"Ctrl-E deletes to the end", "abcdef<left><left>^E", "abcd", 4},
        {"Esc clears", "abc<esc>", "", 0},
        {"Ctrl-U clears", "abc^U", "", 0},
        {"Esc ends insert mode", "abc<ins><esc>X", "X", 1},
        {"Tab to 8", "<tab>", Text(8, ' '), 8},
        {"Tab from 3", "abc<tab>x", "abc     x", 9},
        {"Tab from 8 to 16", "abcdefgh<tab>", "abcdefgh" + Text(8, ' '), 16},
        {"Tab overwrites", "abcdefghij<home><tab>", "        ij", 8},
        {"Tab keeps insert mode", "ab<home><ins><tab>", Text(8, ' ') + "ab", 8, true},
        {"Ctrl-J is ignored", "ab^Jc", "abc", 3},
        {"Ctrl-J ends insert mode", "ab<home><ins>^JX", "Xb", 1},
        {"unlisted control bytes are typed", "^A^D^Z", "\x01\x04\x1A", 3},
        {"high bytes are typed", "\x81\xFF", "\x81\xFF", 2},
        {"keys that do nothing", "ab<f1><f10><pgup><pgdn><s-f1><^f1><a-f10><f12><a-1>", "ab", 2},
        {"shift with the editing keys", "ab<s-home>X<s-end>Y", "XbY", 3},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        testing::StreamConsole screen;
        const Edited result = edit(screen, c.script);
        EXPECT_EQ(result.line, c.line);
        EXPECT_EQ(result.position, c.position);
        EXPECT_EQ(result.insertMode, c.insertMode);
        EXPECT_EQ(result.status, EditStatus::more);
        EXPECT_EQ(result.bells, 0);
    }
}

TEST(LineEditorTest, BellKeysLeaveTheLineAsItWas) {
    const std::string bellKeys[] = {"<up>",    "<down>", "^G",      "^L",      "^^",
                                    "^_",      "<a-x>",  "<a-Q>",   "<^home>", "<^pgdn>",
                                    "<s-f11>", "<^f11>", "<a-f12>", "<^up>",   "<refused>"};
    for (const std::string& key : bellKeys) {
        SCOPED_TRACE(key);
        testing::StreamConsole screen;
        // The cursor stands at 2, inside the line, with insert mode on, so a key that moved,
        // typed, deleted or ended insert mode would change one of the values checked below.
        const Edited result = edit(screen, "abc<left><ins>" + key);
        EXPECT_EQ(result.line, "abc");
        EXPECT_EQ(result.position, 2u);
        EXPECT_TRUE(result.insertMode);
        EXPECT_EQ(result.bells, 1);
    }
}

TEST(LineEditorTest, RefusesTheTwoHundredAndFiftySixthCharacterWithTheBell) {
    // The longest line allowed, 255 characters; each case below starts from it with the cursor at
    // 255.
    const Text limit(entryLimit, 'a');
    // A key that would lengthen the full line rings and changes nothing, while overwriting needs
    // no room and works. In the Tab case ^E empties the line and 250 characters are typed; the
    // next stop is 256, so five blanks fit up to 255 and the sixth is refused with a single bell.
    const struct {
        const char* name;
        std::string keys;
        Text line;
        std::size_t position;
        int bells;
    } cases[] = {
        {"typing at the end", "b", limit, 255, 1},
        {"Right at the end", "<right>", limit, 255, 1},
        {"inserting", "<home><ins>b", limit, 0, 1},
        {"overwriting still works", "<home>b", "b" + limit.substr(1), 1, 0},
        {"Tab", "<home>^E" + Text(250, 'a') + "<tab>", limit.substr(0, 250) + "     ", 255, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::StreamConsole screen;
        const Edited result = edit(screen, limit + c.keys);
        EXPECT_EQ(result.line, c.line);
        EXPECT_EQ(result.position, c.position);
        EXPECT_EQ(result.bells, c.bells);
    }
}

TEST(LineEditorTest, EnterAndTheBreakKeysEndTheEntry) {
    const struct {
        std::string keys;
        EditStatus status;
    } cases[] = {
        {"abc<home><enter>", EditStatus::done},       {"abc<home>^M", EditStatus::done},
        {"abc<home><ctrl-c>", EditStatus::brokenOff}, {"abc<home><break>", EditStatus::brokenOff},
        {"abc<home><^break>", EditStatus::brokenOff},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        testing::StreamConsole screen;
        // Should the ending key return "more", these four letters would be typed over abc from
        // position 0 and the line check would fail.
        const Edited result = edit(screen, c.keys + "more");
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.line, "abc");
        EXPECT_FALSE(result.insertMode);
    }
}

TEST(LineEditorTest, EachEntryStartsEmptyInOverwriteMode) {
    testing::StreamConsole screen;
    LineEditor editor(screen.console);
    editor.start();
    // Leaves text, a position of 3 and insert mode behind, so the second start() has something to
    // reset in each of the three values checked.
    for (const KeyEvent& key : keyScript("abc<ins>")) {
        editor.feed(key);
    }
    editor.start();
    EXPECT_EQ(editor.line(), "");
    EXPECT_EQ(editor.editPosition(), 0u);
    EXPECT_FALSE(editor.insertMode());
}

TEST(LineEditorTest, CtrlTTogglesTheKeyLabelLineAndKeepsTheEntry) {
    testing::StreamConsole screen;
    const Edited shown = edit(screen, "ab<ins>^T");
    EXPECT_TRUE(screen.console.keyLabelsShown());
    EXPECT_EQ(shown.line, "ab");
    EXPECT_TRUE(shown.insertMode);
    // A second editor on the same screen switches the labels off again, because the label state is
    // held by the console and not by the editor.
    edit(screen, "^T");
    EXPECT_FALSE(screen.console.keyLabelsShown());
}

// ---------------------------------------------------------------------------------------------
// What the entry leaves on the screen model
// ---------------------------------------------------------------------------------------------

struct Cursor {
    int row;
    int column;
    // The print position. It reaches 80 on a full row, where the column stays at 79, so it tells a
    // full row from a cursor standing on the last cell.
    int p;
};

Cursor cursorOf(const Console& console) {
    const CellPosition at = console.cursorPosition();
    return {at.row, at.column, console.printPosition()};
}

void expectCursor(const Console& console, Cursor expected) {
    const Cursor actual = cursorOf(console);
    EXPECT_EQ(actual.row, expected.row);
    EXPECT_EQ(actual.column, expected.column);
    EXPECT_EQ(actual.p, expected.p);
}

TEST(LineEditorScreenTest, ALongLineRunsOverTwoRowsWithTheCursorOnItsEditPosition) {
    testing::StreamConsole screen;
    screen.console.writeDirect("Open? ");
    // The prompt takes 6 of the 80 columns, so the 74 a's fill row 1 exactly and the 26 b's make
    // up row 2.
    const Text typed = Text(74, 'a') + Text(26, 'b');
    edit(screen, typed);
    EXPECT_EQ(shownRow(screen.console, 1), "Open? " + Text(74, 'a'));
    EXPECT_EQ(shownRow(screen.console, 2), Text(26, 'b'));
    expectCursor(screen.console, {2, 26, 26});

    testing::StreamConsole again;
    again.console.writeDirect("Open? ");
    edit(again, typed + "<home>");
    // Home has to go back over the row boundary, to the column behind the prompt and not to column
    // 0.
    expectCursor(again.console, {1, 6, 6});
}

TEST(LineEditorScreenTest, ShorteningTheLineBlanksTheCellsItLeft) {
    testing::StreamConsole screen;
    screen.console.writeDirect("Open? ");
    // The 100 characters cover two rows. ^F runs to the end of this single word, so Esc clears
    // from row 2 and must blank both rows and bring the cursor back to row 1.
    edit(screen, Text(100, 'x') + "<home>^F<esc>");
    EXPECT_EQ(shownRow(screen.console, 1), "Open?");
    EXPECT_EQ(shownRow(screen.console, 2), "");
    expectCursor(screen.console, {1, 6, 6});

    testing::StreamConsole deleting;
    deleting.console.writeDirect("Open? ");
    edit(deleting, "abcdef<home><del><del>");
    // The text covered columns 6 to 11 and now ends at 9. An e or f left in the two freed cells
    // would show up here, as only blanks are trimmed.
    EXPECT_EQ(shownRow(deleting.console, 1), "Open? cdef");
    expectCursor(deleting.console, {1, 6, 6});
}

TEST(LineEditorScreenTest, ALineThatFillsTheRowLeavesTheCursorBehindIt) {
    testing::StreamConsole screen;
    screen.console.writeDirect("Open? ");
    edit(screen, Text(74, 'z'));
    // Six columns of prompt and 74 characters make 80. The move to the next row is held back until
    // another glyph or a line end comes.
    expectCursor(screen.console, {1, 79, 80});
    screen.console.lineEnd();
    // The line end uses up the move that was held back. Had the cursor wrapped at once, it would
    // now be on row 3 with a blank row between.
    expectCursor(screen.console, {2, 0, 0});
}

TEST(LineEditorScreenTest, AnEntryBehindAFullRowStartsOnTheNextRow) {
    testing::StreamConsole screen;
    screen.console.writeDirect(Text(80, '-'));
    edit(screen, "xy");
    EXPECT_EQ(shownRow(screen.console, 1), Text(80, '-'));
    EXPECT_EQ(shownRow(screen.console, 2), "xy");
    expectCursor(screen.console, {2, 2, 2});
}

TEST(LineEditorScreenTest, ALineRunningPastTheLastRowScrollsTheTextArea) {
    testing::StreamConsole screen;
    screen.console.placeCursor({23, 0});
    screen.console.writeDirect("top");
    screen.console.lineEnd();
    screen.console.writeDirect("Open? ");
    // The entry starts on row 24, the last text row. The a's fill that row and the 90 b's need two
    // more, so the area scrolls twice: "top" goes from 23 to 21 and the prompt from 24 to 22.
    edit(screen, Text(74, 'a') + Text(90, 'b'));
    EXPECT_EQ(shownRow(screen.console, 21), "top");
    EXPECT_EQ(shownRow(screen.console, 22), "Open? " + Text(74, 'a'));
    EXPECT_EQ(shownRow(screen.console, 23), Text(80, 'b'));
    EXPECT_EQ(shownRow(screen.console, 24), Text(10, 'b'));
    expectCursor(screen.console, {24, 10, 10});

    testing::StreamConsole home;
    home.console.placeCursor({24, 0});
    home.console.writeDirect("Open? ");
    // 74 c's fit behind the prompt and 6 run over, which scrolls once. The editor must move its
    // idea of the entry's start from row 24 to 23, or Home would land on the wrong row; x then
    // replaces the first c and 73 remain beside it.
    edit(home, Text(80, 'c') + "<home>x");
    EXPECT_EQ(shownRow(home.console, 23), "Open? x" + Text(73, 'c'));
    EXPECT_EQ(shownRow(home.console, 24), Text(6, 'c'));
    expectCursor(home.console, {23, 7, 7});
}

TEST(LineEditorScreenTest, TheLineFollowsTheRowsWhenTheWindowGetsSmaller) {
    testing::StreamConsole screen;
    screen.console.placeCursor({9, 0});
    screen.console.writeDirect("What? ");
    LineEditor editor(screen.console);
    editor.start();
    for (const KeyEvent& key : keyScript("12")) {
        editor.feed(key);
    }
    screen.console.resize(8);  // the entry's row 9 is now the last text row, 7
    // The 3 is typed at the moved cursor, and Home then has to find the entry's start on row 7,
    // behind the prompt, rather than on the old row 9.
    for (const KeyEvent& key : keyScript("3<home>x")) {
        editor.feed(key);
    }
    EXPECT_EQ(editor.line(), "x23");
    EXPECT_EQ(shownRow(screen.console, 7), "What? x23");
    expectCursor(screen.console, {7, 7, 7});

    // A line of two rows whose first row has left the top of a window of one text row.
    testing::StreamConsole tiny;
    tiny.console.placeCursor({5, 0});
    LineEditor longLine(tiny.console);
    longLine.start();
    // 80 characters fill row 5 and five stand on row 6, where the cursor is.
    for (const KeyEvent& key : keyScript(Text(85, 'a'))) {
        longLine.feed(key);
    }
    // Two rows leave one text row. The cursor's row 6 becomes row 1, so the first row of the
    // entry, and with it the entry's start, lies above the screen.
    tiny.console.resize(2);
    for (const KeyEvent& key : keyScript("b")) {
        longLine.feed(key);
    }
    // The second row alone is drawn: the five a's that ran over and the new b.
    EXPECT_EQ(shownRow(tiny.console, 1), "aaaaab");
    expectCursor(tiny.console, {1, 6, 6});
}

}  // namespace
}  // namespace wavecopy
