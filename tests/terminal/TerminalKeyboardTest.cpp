#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <csignal>
#include <future>
#include <thread>

#include "PseudoTerminal.h"
#include "terminal/Terminal.h"
#include "terminal/TerminalKeyboard.h"

namespace wavecopy::host {
namespace {

using std::chrono::milliseconds;

struct TerminalKeyboardTest : ::testing::Test {
    PseudoTerminal pty;
    Terminal terminal{pty.terminal, pty.terminal};
    TerminalKeyboard keyboard{terminal, true};

    void SetUp() override {
        ASSERT_TRUE(pty.ok());
        terminal.enterRawMode();
    }
};

KeyEvent byteKey(unsigned char byte) {
    KeyEvent key;
    key.byte = byte;
    return key;
}

TEST_F(TerminalKeyboardTest, KeysComeDecodedAndALoneEscAfterTheWait) {
    pty.type("a\x1b[1;5D\xc3\xa9");
    KeyEvent ctrlLeft;
    ctrlLeft.key = Key::Left;
    ctrlLeft.ctrl = true;
    EXPECT_EQ(keyboard.nextKey(), byteKey('a'));
    EXPECT_EQ(keyboard.nextKey(), ctrlLeft);
    EXPECT_EQ(keyboard.nextKey(), byteKey(0x82));

    pty.type("\x1b");
    EXPECT_EQ(keyboard.nextKey(), byteKey(27));
}

TEST_F(TerminalKeyboardTest, NoKeyOnceTheTerminalHasGone) {
    pty.closeController();
    EXPECT_EQ(keyboard.nextKey(), std::nullopt);
}

TEST_F(TerminalKeyboardTest, AResizeIsFollowedWhileAKeyIsAwaited) {
    int resizes = 0;
    keyboard.onRedraw([&] { ++resizes; });
    ::raise(SIGWINCH);
    pty.type("z");
    EXPECT_EQ(keyboard.nextKey(), byteKey('z'));
    EXPECT_EQ(resizes, 1);
}

TEST_F(TerminalKeyboardTest, KeyWaitDiscardsTypedAheadKeysAndTakesOneSequenceAsOneKey) {
    pty.type("abc");
    std::this_thread::sleep_for(milliseconds(20));
    auto waiting = std::async(std::launch::async, [&] { keyboard.waitForAnyKey(); });
    EXPECT_EQ(waiting.wait_for(TerminalKeyboard::pauseBeforeWait + milliseconds(200)),
              std::future_status::timeout);
    // An unknown sequence is still one key press.
    pty.type("\x1b[99z");
    EXPECT_EQ(waiting.wait_for(milliseconds(2000)), std::future_status::ready);
    EXPECT_EQ(terminal.read(milliseconds(20)).kind, TerminalInput::Kind::Timeout);
}

TEST_F(TerminalKeyboardTest, KeyWaitTakesALoneEsc) {
    auto waiting = std::async(std::launch::async, [&] { keyboard.waitForAnyKey(); });
    std::this_thread::sleep_for(TerminalKeyboard::pauseBeforeWait + milliseconds(100));
    pty.type("\x1b");
    EXPECT_EQ(waiting.wait_for(milliseconds(2000)), std::future_status::ready);
    EXPECT_EQ(pty.output(milliseconds(20)), "");  // the key is not shown
}

}  // namespace
}  // namespace wavecopy::host
