#include "terminal/KeyDecoder.h"

#include "terminal/Cp437.h"

namespace wavecopy::host {
namespace {

constexpr unsigned char escape = 0x1B;
constexpr unsigned char del = 0x7F;
constexpr unsigned char backspace = 8;
constexpr int largestParameter = 9999;

KeyEvent byteKey(unsigned char byte) {
    KeyEvent key;
    key.byte = byte == del ? backspace : byte;
    return key;
}

KeyEvent extendedKey(Key which) {
    KeyEvent key;
    key.key = which;
    return key;
}

KeyEvent refused() {
    return extendedKey(Key::Refused);
}

bool isFinalByte(unsigned char byte) {
    return byte >= 0x40 && byte <= 0x7E;
}
bool isIntermediateByte(unsigned char byte) {
    return byte >= 0x20 && byte <= 0x2F;
}
bool isParameterByte(unsigned char byte) {
    return byte >= 0x30 && byte <= 0x3F;
}

template <typename Code>
struct KeyBinding {
    Code code;
    Key key;
};

// The keys of "CSI n ~" sequences, by n.
constexpr KeyBinding<int> tildeKeys[] = {
    {1, Key::Home}, {7, Key::Home},   {2, Key::Insert},   {3, Key::Delete}, {4, Key::End},
    {8, Key::End},  {5, Key::PageUp}, {6, Key::PageDown}, {11, Key::F1},    {12, Key::F2},
    {13, Key::F3},  {14, Key::F4},    {15, Key::F5},      {17, Key::F6},    {18, Key::F7},
    {19, Key::F8},  {20, Key::F9},    {21, Key::F10},     {23, Key::F11},   {24, Key::F12},
};

// The cursor and function keys of sequences ending in a letter, CSI and SS3 alike.
constexpr KeyBinding<unsigned char> letterKeys[] = {
    {'A', Key::Up},  {'B', Key::Down}, {'C', Key::Right}, {'D', Key::Left}, {'H', Key::Home},
    {'F', Key::End}, {'P', Key::F1},   {'Q', Key::F2},    {'R', Key::F3},   {'S', Key::F4},
};

template <typename Code, std::size_t count>
bool lookUpKey(const KeyBinding<Code> (&bindings)[count], Code code, Key& key) {
    for (const KeyBinding<Code>& binding : bindings) {
        if (binding.code == code) {
            key = binding.key;
            return true;
        }
    }
    return false;
}

bool tildeKey(int number, Key& key) {
    return lookUpKey(tildeKeys, number, key);
}

bool letterKey(unsigned char final, Key& key) {
    return lookUpKey(letterKeys, final, key);
}

}  // namespace

KeyDecoder::KeyDecoder(bool utf8Input) : utf8Input_(utf8Input) {}

void KeyDecoder::reset() {
    state_ = State::Free;
    altPrefix_ = false;
    continuationBytes_ = 0;
}

std::vector<KeyEvent> KeyDecoder::feed(unsigned char byte) {
    std::vector<KeyEvent> keys;
    switch (state_) {
        case State::Free:
            feedFree(byte, keys);
            break;
        case State::Escape:
            feedEscape(byte, keys);
            break;
        case State::CsiParameters:
            feedCsi(byte, keys);
            break;
        case State::CsiIntermediate:
            feedCsiIntermediate(byte, keys);
            break;
        case State::LinuxFunction:
            feedLinuxFunction(byte, keys);
            break;
        case State::Ss3:
            feedSs3(byte, keys);
            break;
        case State::Utf8:
            feedUtf8(byte, keys);
            break;
    }
    return keys;
}

std::vector<KeyEvent> KeyDecoder::flush() {
    std::vector<KeyEvent> keys;
    const bool alt = altPrefix_;
    switch (state_) {
        case State::Free:
            break;
        case State::Escape: {
            KeyEvent key = byteKey(escape);
            key.alt = alt;
            keys.push_back(key);
            break;
        }
        case State::CsiParameters:
        case State::Ss3:
            // Esc '[' or Esc 'O' with nothing after it was Alt with that key.
            if (!sawParameterByte_ && !unknownSequence_) {
                KeyEvent key = byteKey(state_ == State::Ss3 ? 'O' : '[');
                key.alt = true;
                keys.push_back(key);
            }
            break;
        case State::CsiIntermediate:
        case State::LinuxFunction:
            break;
        case State::Utf8:
            keys.push_back(refused());
            break;
    }
    reset();
    return keys;
}

void KeyDecoder::feedFree(unsigned char byte, std::vector<KeyEvent>& keys) {
    if (byte == escape) {
        state_ = State::Escape;
        altPrefix_ = false;
    } else if (byte < 0x80) {
        keys.push_back(byteKey(byte));
    } else if (utf8Input_) {
        beginUtf8(byte, keys);
    } else {
        keys.push_back(refused());
    }
}

void KeyDecoder::feedEscape(unsigned char byte, std::vector<KeyEvent>& keys) {
    if (byte == '[') {
        beginSequence(State::CsiParameters);
    } else if (byte == 'O') {
        beginSequence(State::Ss3);
    } else if (byte == escape) {
        if (altPrefix_) {
            keys.push_back(byteKey(escape));
        }
        altPrefix_ = true;
    } else if (byte < 0x80) {
        KeyEvent key = byteKey(byte);
        key.alt = true;
        keys.push_back(key);
        reset();
    } else {
        // Esc and then a character beyond ASCII: no Alt form of it is known, so the Esc stands.
        KeyEvent key = byteKey(escape);
        key.alt = altPrefix_;
        keys.push_back(key);
        reset();
        feedFree(byte, keys);
    }
}

void KeyDecoder::beginSequence(State state) {
    state_ = state;
    parameters_.fill(0);
    parameterCount_ = 0;
    sawParameterByte_ = false;
    unknownSequence_ = false;
}

void KeyDecoder::addParameterDigit(unsigned char digit) {
    if (parameterCount_ == 0) {
        parameterCount_ = 1;
    }
    int& value = parameters_[static_cast<std::size_t>(parameterCount_ - 1)];
    value = value * 10 + (digit - '0');
    if (value > largestParameter) {
        value = largestParameter;
    }
}

void KeyDecoder::nextParameter() {
    if (parameterCount_ == 0) {
        parameterCount_ = 1;
    }
    if (parameterCount_ == maxParameters) {
        unknownSequence_ = true;
        return;
    }
    ++parameterCount_;
}

void KeyDecoder::feedCsi(unsigned char byte, std::vector<KeyEvent>& keys) {
    if (byte == '[' && !sawParameterByte_) {
        state_ = State::LinuxFunction;
        return;
    }
    if (byte >= '0' && byte <= '9') {
        sawParameterByte_ = true;
        addParameterDigit(byte);
    } else if (byte == ';') {
        sawParameterByte_ = true;
        nextParameter();
    } else if (isParameterByte(byte)) {
        sawParameterByte_ = true;
        unknownSequence_ = true;
    } else if (isIntermediateByte(byte)) {
        state_ = State::CsiIntermediate;
    } else if (isFinalByte(byte)) {
        finishCsi(byte, keys);
    } else if (byte == escape) {
        reset();
        state_ = State::Escape;
    } else {
        // Any other byte breaks the sequence off; it stands for itself.
        reset();
        feedFree(byte, keys);
    }
}

void KeyDecoder::feedCsiIntermediate(unsigned char byte, std::vector<KeyEvent>& keys) {
    if (isFinalByte(byte)) {
        reset();
    } else if (isIntermediateByte(byte) || isParameterByte(byte)) {
        // still inside a sequence no key sends
    } else if (byte == escape) {
        reset();
        state_ = State::Escape;
    } else {
        reset();
        feedFree(byte, keys);
    }
}

void KeyDecoder::feedLinuxFunction(unsigned char byte, std::vector<KeyEvent>& keys) {
    // The Linux console sends Esc [ [ A to Esc [ [ E for F1 to F5.
    if (byte >= 'A' && byte <= 'E') {
        KeyEvent key = extendedKey(static_cast<Key>(static_cast<int>(Key::F1) + (byte - 'A')));
        emitKey(key, 1, keys);
        reset();
    } else if (byte == escape) {
        reset();
        state_ = State::Escape;
    } else if (byte >= 0x20 && byte < 0x7F) {
        reset();
    } else {
        reset();
        feedFree(byte, keys);
    }
}

void KeyDecoder::finishCsi(unsigned char final, std::vector<KeyEvent>& keys) {
    Key which{};
    if (!unknownSequence_) {
        if (final == '~') {
            if (parameterCount_ >= 1 && parameterCount_ <= 2 && tildeKey(parameters_[0], which)) {
                emitKey(extendedKey(which), parameterCount_ == 2 ? parameters_[1] : 1, keys);
            }
        } else if (letterKey(final, which)) {
            const bool plain =
                parameterCount_ == 0 || (parameterCount_ == 1 && parameters_[0] <= 1);
            const bool modified = parameterCount_ == 2 && parameters_[0] <= 1;
            if (plain || modified) {
                emitKey(extendedKey(which), modified ? parameters_[1] : 1, keys);
            }
        }
    }
    reset();
}

void KeyDecoder::feedSs3(unsigned char byte, std::vector<KeyEvent>& keys) {
    if (byte >= '0' && byte <= '9') {
        sawParameterByte_ = true;
        addParameterDigit(byte);
    } else if (byte == ';') {
        sawParameterByte_ = true;
        nextParameter();
    } else if (isFinalByte(byte)) {
        finishSs3(byte, keys);
    } else if (byte == escape) {
        reset();
        state_ = State::Escape;
    } else if (byte >= 0x20 && byte < 0x7F) {
        reset();
    } else {
        reset();
        feedFree(byte, keys);
    }
}

void KeyDecoder::finishSs3(unsigned char final, std::vector<KeyEvent>& keys) {
    // Old xterms put the modifier alone before the final byte (Esc O 5 P); others as "1;5".
    const int modifier =
        parameterCount_ == 0 ? 1 : parameters_[static_cast<std::size_t>(parameterCount_ - 1)];
    Key which{};
    if (!unknownSequence_) {
        if (letterKey(final, which)) {
            emitKey(extendedKey(which), modifier, keys);
        } else if (final >= 'a' && final <= 'd') {
            // rxvt: Ctrl with the arrows
            constexpr Key arrows[] = {Key::Up, Key::Down, Key::Right, Key::Left};
            KeyEvent key = extendedKey(arrows[final - 'a']);
            key.ctrl = true;
            emitKey(key, modifier, keys);
        } else if (final == 'M') {
            emitKey(byteKey('\r'), modifier, keys);  // Enter of the keypad
        }
    }
    reset();
}

void KeyDecoder::emitKey(KeyEvent key, int modifierParameter, std::vector<KeyEvent>& keys) const {
    // xterm's modifier parameter is 1 plus a bit set: 1 Shift, 2 Alt, 4 Ctrl, 8 Meta.
    const int bits = modifierParameter > 1 ? modifierParameter - 1 : 0;
    key.shift = key.shift || (bits & 1) != 0;
    key.alt = key.alt || (bits & 2) != 0 || (bits & 8) != 0 || altPrefix_;
    key.ctrl = key.ctrl || (bits & 4) != 0;
    keys.push_back(key);
}

void KeyDecoder::beginUtf8(unsigned char lead, std::vector<KeyEvent>& keys) {
    if (lead >= 0xC2 && lead <= 0xDF) {
        codePoint_ = lead & 0x1F;
        continuationBytes_ = 1;
        smallestCodePoint_ = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        codePoint_ = lead & 0x0F;
        continuationBytes_ = 2;
        smallestCodePoint_ = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        codePoint_ = lead & 0x07;
        continuationBytes_ = 3;
        smallestCodePoint_ = 0x10000;
    } else {
        keys.push_back(refused());
        return;
    }
    state_ = State::Utf8;
}

void KeyDecoder::feedUtf8(unsigned char byte, std::vector<KeyEvent>& keys) {
    if ((byte & 0xC0) != 0x80) {
        keys.push_back(refused());
        reset();
        feedFree(byte, keys);
        return;
    }
    codePoint_ = (codePoint_ << 6) | (byte & 0x3F);
    if (--continuationBytes_ > 0) {
        return;
    }
    reset();
    const bool wellFormed = codePoint_ >= smallestCodePoint_ && codePoint_ <= 0x10FFFF &&
                            !(codePoint_ >= 0xD800 && codePoint_ <= 0xDFFF);
    // A glyph of a control byte would act as an editing key, so only 128 to 255 can be typed.
    const std::optional<unsigned char> pcByte = wellFormed ? cp437Byte(codePoint_) : std::nullopt;
    if (pcByte && *pcByte >= 0x80) {
        KeyEvent key;
        key.byte = *pcByte;
        keys.push_back(key);
    } else {
        keys.push_back(refused());
    }
}

}  // namespace wavecopy::host
