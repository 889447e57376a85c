#include "terminal/TerminalKeyboard.h"

#include <thread>

#include "terminal/Terminal.h"

namespace wavecopy::host {

TerminalKeyboard::TerminalKeyboard(Terminal& terminal, bool utf8Input)
    : terminal_(terminal), decoder_(utf8Input) {}

TerminalInput TerminalKeyboard::nextInput() {
    constexpr std::chrono::milliseconds forever{-1};
    for (;;) {
        const TerminalInput input = terminal_.read(decoder_.pending() ? escapeWait : forever);
        if (input.kind != TerminalInput::Kind::Redraw) {
            return input;
        }
        if (redraw_) {
            redraw_();
        }
    }
}

bool TerminalKeyboard::readKeys() {
    while (keys_.empty()) {
        const TerminalInput input = nextInput();
        switch (input.kind) {
            case TerminalInput::Kind::Byte:
                for (const KeyEvent& key : decoder_.feed(input.byte)) {
                    keys_.push_back(key);
                }
                break;
            case TerminalInput::Kind::Timeout:
                for (const KeyEvent& key : decoder_.flush()) {
                    keys_.push_back(key);
                }
                break;
            case TerminalInput::Kind::Redraw:
            case TerminalInput::Kind::Ended:
                return false;
        }
    }
    return true;
}

std::optional<KeyEvent> TerminalKeyboard::nextKey() {
    if (!readKeys()) {
        return std::nullopt;
    }
    const KeyEvent key = keys_.front();
    keys_.pop_front();
    return key;
}

void TerminalKeyboard::discardTypedAhead() {
    terminal_.discardInput();
    decoder_.reset();
    keys_.clear();
}

void TerminalKeyboard::waitForAnyKey() {
    std::this_thread::sleep_for(pauseBeforeWait);
    discardTypedAhead();
    for (;;) {
        const TerminalInput input = nextInput();
        switch (input.kind) {
            case TerminalInput::Kind::Byte:
                // A finished sequence is a key even when it stands for no key the editor knows.
                decoder_.feed(input.byte);
                if (!decoder_.pending()) {
                    return;
                }
                break;
            case TerminalInput::Kind::Timeout:
                // The wait ran out inside a sequence: whatever it was, one key was pressed.
                decoder_.reset();
                return;
            case TerminalInput::Kind::Redraw:
            case TerminalInput::Kind::Ended:
                return;
        }
    }
}

}  // namespace wavecopy::host
