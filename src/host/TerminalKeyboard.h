#pragma once

#include <chrono>
#include <deque>
#include <functional>

#include "console/KeySource.h"
#include "console/KeyboardWait.h"
#include "host/KeyDecoder.h"

namespace wavecopy::host {

class Terminal;

// The keyboard of a terminal in raw mode: keys for the line entry, decoded with the short wait
// that tells a lone Esc from a sequence, and the key wait of the failure ending.
class TerminalKeyboard final : public KeySource, public KeyboardWait {
  public:
    // How long the rest of an escape sequence may take to arrive.
    static constexpr std::chrono::milliseconds escapeWait{50};
    // The pause before the key wait, so that keys still held down are not taken for the answer.
    static constexpr std::chrono::milliseconds pauseBeforeWait{100};

    TerminalKeyboard(Terminal& terminal, bool utf8Input);

    // Called when the window size changed while a key was awaited.
    void onResize(std::function<void()> follow) { followResize_ = std::move(follow); }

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
    std::function<void()> followResize_;
};

}  // namespace wavecopy::host
