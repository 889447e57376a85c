#pragma once

#include <chrono>
#include <deque>
#include <functional>

#include "console/KeySource.h"
#include "console/KeyboardWait.h"
#include "terminal/KeyDecoder.h"
#include "terminal/Terminal.h"

namespace wavecopy::host {

// The keyboard of a terminal in raw mode: keys for the line entry, decoded with the short wait
// that tells a lone Esc from a sequence, and the key wait of the failure ending.
class TerminalKeyboard final : public KeySource, public KeyboardWait {
  public:
    // How long the rest of an escape sequence may take to arrive.
    static constexpr std::chrono::milliseconds escapeWait{50};
    // The pause before the key wait, so that keys still held down are not taken for the answer.
    static constexpr std::chrono::milliseconds pauseBeforeWait{100};

    TerminalKeyboard(Terminal& terminal, bool utf8Input);

    // Called when the screen must be drawn again while a key is awaited: the window size changed,
    // or the program was stopped and continued.
    void onRedraw(std::function<void()> redraw) { redraw_ = std::move(redraw); }

    // Gives nothing once the terminal has gone away.
    std::optional<KeyEvent> nextKey() override;

    void discardTypedAhead() override;
    // Discards what was typed, then waits for one key press, an escape sequence being one key.
    void waitForAnyKey() override;

  private:
    // Reads until at least one key is decoded; false when input has ended.
    bool readKeys();

    Terminal& terminal_;
    KeyDecoder decoder_;
    std::deque<KeyEvent> keys_;
    // Reads one input event for the decoder, drawing the screen again when asked to.
    TerminalInput nextInput();

    std::function<void()> redraw_;
};

}  // namespace wavecopy::host
