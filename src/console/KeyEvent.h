#pragma once

namespace wavecopy {

// A key as the line editor sees it: a byte (printable or control, as the PC keyboard gives it) or
// one of the extended keys, with the modifiers held down.
enum class Key {
    Byte,
    Up,
    Down,
    Left,
    Right,
    Home,
    End,
    Insert,
    Delete,
    PageUp,
    PageDown,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Break,
    // A typed character the PC character set does not have: answered with the bell.
    Refused,
};

struct KeyEvent {
    Key key = Key::Byte;
    unsigned char byte = 0;  // for Key::Byte; Backspace is 8, Enter 13, Ctrl-C 3
    bool shift = false;
    bool ctrl = false;
    bool alt = false;

    friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

}  // namespace wavecopy
