// Line mode: the terminal echoes each answer itself, so the stream shows it only once.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "console/Console.h"
#include "console/RuntimeError.h"
#include "console/ScreenFixtures.h"
#include "support/RaisedCode.h"
#include "terminal/LineModeTerminal.h"

namespace wavecopy::host {
namespace {

// Lines as a terminal in its own line mode hands them over once Enter is pressed.
struct TypedLines {
    TypedLines() { EXPECT_EQ(::pipe(ends), 0); }
    ~TypedLines() {
        ::close(ends[0]);
        endInput();
    }
    void type(const std::string& keys) const {
        EXPECT_EQ(::write(ends[1], keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }
    void endInput() {
        if (ends[1] >= 0) {
            ::close(ends[1]);
            ends[1] = -1;
        }
    }
    int ends[2] = {-1, -1};
};

// A console in line mode over a stream whose bytes the test reads.
struct LineModeConsole {
    void type(const std::string& keys) const { typed.type(keys); }
    void endInput() { typed.endInput(); }

    TypedLines typed;  // first, so that its pipe is open for the entries
    testing::TextSink sink;
    StreamScreen stream{sink};
    LineModeScreen screen{stream};
    LineModeEntry entries{typed.ends[0], screen};
    Console console{screen, entries};
};

TEST(LineModeTerminalTest, AnAnswerAndItsEnterAreLeftToTheTerminalsEcho) {
    LineModeConsole line;
    line.type("abc\n");
    EXPECT_EQ(line.console.promptText("Open"), "abc");
    line.console.printItem("next", Separator::EndOfLine);
    EXPECT_EQ(line.sink.written, "Open? next\n");
    // The screen model still holds the answer where it was typed.
    EXPECT_EQ(testing::shownRow(line.console, 1), "Open? abc");
    EXPECT_EQ(testing::shownRow(line.console, 2), "next");
}

TEST(LineModeTerminalTest, ARejectedEntryShowsItsMessageOnce) {
    LineModeConsole line;
    line.type("x\n7\n");
    EXPECT_EQ(line.console.promptInteger("Which"), 7);
    EXPECT_EQ(line.sink.written, "Which? \nRedo from start\nWhich? ");
}

TEST(LineModeTerminalTest, WithoutEnterTheLineEndIsTheProgramsOwn) {
    LineModeConsole broken;
    broken.type("ab\x03");
    EXPECT_THROW(broken.console.promptText("Open"), BreakRequest);
    broken.console.lineEnd();
    EXPECT_EQ(broken.sink.written, "Open? \n");

    LineModeConsole ended;
    ended.endInput();
    EXPECT_EQ(testing::raisedCode([&] { ended.console.promptText("Open"); }),
              static_cast<int>(ErrorCode::inputPastEndOfFile));
    ended.console.lineEnd();
    EXPECT_EQ(ended.sink.written, "Open? \n");
}

TEST(LineModeTerminalTest, TerminalTypeDecidesLineMode) {
    const char* saved = std::getenv("TERM");
    const std::string savedTerm = saved != nullptr ? saved : "";
    struct Case {
        const char* term;  // null: unset
        bool dumb;
    } cases[] = {{nullptr, true}, {"", true}, {"dumb", true}, {"xterm", false}, {"linux", false}};
    for (const Case& c : cases) {
        if (c.term == nullptr) {
            ::unsetenv("TERM");
        } else {
            ::setenv("TERM", c.term, 1);
        }
        EXPECT_EQ(terminalTypeIsDumb(), c.dumb) << (c.term != nullptr ? c.term : "unset");
    }
    if (saved != nullptr) {
        ::setenv("TERM", savedTerm.c_str(), 1);
    } else {
        ::unsetenv("TERM");
    }
}

}  // namespace
}  // namespace wavecopy::host
