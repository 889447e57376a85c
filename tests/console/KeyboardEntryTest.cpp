/*
 * Runs console prompts on scripted keys and checks the answer, the rows left on the screen model
 * and the flushes made on the way. A prompt asks KeyboardEntry for a line, KeyboardEntry draws its
 * keys from ScriptedKeys, and what the console shows ends up as bytes in a TextSink. That one sink
 * is shared: the screen writes to it while ScriptedKeys reads its flush count at each key request.
 */
#include <gtest/gtest.h>

#include <vector>

#include "console/KeyScript.h"
#include "console/KeyboardEntry.h"
#include "console/ScreenFixtures.h"

namespace wavecopy {
namespace {

using testing::keyScript;
using testing::shownRow;

// Keys from a script; it notes how often the console's output had been flushed when each key
// was asked for.
class ScriptedKeys final : public KeySource {
  public:
    ScriptedKeys(const std::string& script, const testing::TextSink& sink)
        : keys_(keyScript(script)), sink_(sink) {}

    std::optional<KeyEvent> nextKey() override {
        // Noted before the end test, so a request made after the script has run out is recorded
        // too.
        flushesSeen.push_back(sink_.flushes);
        if (next_ == keys_.size()) {
            return std::nullopt;
        }
        return keys_[next_++];
    }

    std::vector<int> flushesSeen;

  private:
    std::vector<KeyEvent> keys_;
    std::size_t next_ = 0;
    const testing::TextSink& sink_;
};

struct KeyboardConsole {
    explicit KeyboardConsole(const std::string& script) : keys(script, sink) {}

    // Members are built in this order: keys and screen take a reference to sink, entries takes
    // keys, and console takes screen and entries, so none may move ahead of what it uses.
    testing::TextSink sink;
    ScriptedKeys keys;
    KeyboardEntry entries{keys};
    StreamScreen screen{sink};
    Console console{screen, entries};
};

TEST(KeyboardEntryTest, EnterGivesTheWholeEditedLine) {
    // ^F jumps from 0 to the end of DISK, 2 extends the line, and the two lefts leave the cursor
    // at 3. Enter must still give all five characters, not just those before the cursor.
    KeyboardConsole keyboard("DISK<home>^F2<left><left><enter>");
    EXPECT_EQ(keyboard.console.promptText("Open"), "DISK2");
    EXPECT_EQ(shownRow(keyboard.console, 1), "Open? DISK2");
    EXPECT_EQ(keyboard.console.cursorPosition().row, 2);
}

TEST(KeyboardEntryTest, ARefusedEntryIsAskedAgainWithAnEmptyLine) {
    KeyboardConsole keyboard("12a<enter>7<enter>");
    EXPECT_EQ(keyboard.console.promptInteger("Which Instrument by number"), 7);
    EXPECT_EQ(shownRow(keyboard.console, 1), "Which Instrument by number? 12a");
    EXPECT_EQ(shownRow(keyboard.console, 2), "");
    EXPECT_EQ(shownRow(keyboard.console, 3), "Redo from start");
    EXPECT_EQ(shownRow(keyboard.console, 4), "Which Instrument by number? 7");
}

TEST(KeyboardEntryTest, TheBreakLeavesTheCursorBehindTheText) {
    for (const std::string breakKey : {"<ctrl-c>", "<break>"}) {
        SCOPED_TRACE(breakKey);
        // K1 and Enter follow the break, so a break key that was merely swallowed would yield an
        // answer instead of the exception.
        KeyboardConsole keyboard("DIS<home>" + breakKey + "K1<enter>");
        EXPECT_THROW(keyboard.console.promptText("Open"), BreakRequest);
        EXPECT_EQ(shownRow(keyboard.console, 1), "Open? DIS");
        EXPECT_EQ(keyboard.console.cursorPosition().row, 1);
        // "Open? " takes 6 columns and DIS 3, which gives 9, although Home had put the cursor back
        // at 6.
        EXPECT_EQ(keyboard.console.printPosition(), 9);
    }
}

TEST(KeyboardEntryTest, KeyInputEndingForGoodRaisesInputPastEndOfFile) {
    KeyboardConsole keyboard("ab");
    EXPECT_EQ(testing::raisedCode([&] { keyboard.console.promptText("Open"); }), 62);
}

TEST(KeyboardEntryTest, TheScreenReachesTheUserBeforeEachKeyIsAwaited) {
    KeyboardConsole keyboard("ab<enter>");
    keyboard.console.promptText("Open");
    ASSERT_EQ(keyboard.keys.flushesSeen.size(), 3u);
    // The requests are for a, b and Enter. Counts rising by one from 1 mean exactly one flush
    // ahead of each.
    EXPECT_EQ(keyboard.keys.flushesSeen, (std::vector<int>{1, 2, 3}));
}

}  // namespace
}  // namespace wavecopy
