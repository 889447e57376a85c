#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/KeyDecoder.h"

namespace wavecopy::host {
namespace {

enum Modifiers { none = 0, shift = 1, alt = 2, ctrl = 4 };

KeyEvent key(Key which, int modifiers = none) {
    KeyEvent event;
    event.key = which;
    event.shift = (modifiers & shift) != 0;
    event.alt = (modifiers & alt) != 0;
    event.ctrl = (modifiers & ctrl) != 0;
    return event;
}

KeyEvent byte(unsigned char value, int modifiers = none) {
    KeyEvent event = key(Key::Byte, modifiers);
    event.byte = value;
    return event;
}

const KeyEvent refused = key(Key::Refused);

// Feeds every byte, then lets the Esc wait run out as the reader does when no byte follows.
std::vector<KeyEvent> decode(const std::string& bytes, bool utf8 = true) {
    KeyDecoder decoder(utf8);
    std::vector<KeyEvent> keys;
    for (char c : bytes) {
        for (const KeyEvent& k : decoder.feed(static_cast<unsigned char>(c))) {
            keys.push_back(k);
        }
    }
    if (decoder.pending()) {
        for (const KeyEvent& k : decoder.flush()) {
            keys.push_back(k);
        }
    }
    EXPECT_FALSE(decoder.pending());
    return keys;
}

std::string describe(const std::vector<KeyEvent>& keys) {
    std::string text;
    for (const KeyEvent& k : keys) {
        text += "{key " + std::to_string(static_cast<int>(k.key)) + " byte " +
                std::to_string(k.byte) + (k.shift ? " shift" : "") + (k.alt ? " alt" : "") +
                (k.ctrl ? " ctrl" : "") + "} ";
    }
    return text;
}

struct Case {
    const char* name;
    std::string bytes;
    std::vector<KeyEvent> keys;
};

void expectCases(const std::vector<Case>& cases, bool utf8 = true) {
    for (const Case& c : cases) {
        const std::vector<KeyEvent> keys = decode(c.bytes, utf8);
        EXPECT_EQ(keys, c.keys) << c.name << ": got " << describe(keys) << "want "
                                << describe(c.keys);
    }
}

TEST(KeyDecoderTest, PlainAndControlBytes) {
    expectCases({
        {"letter", "a", {byte('a')}},
        {"blank", " ", {byte(' ')}},
        {"tilde", "~", {byte('~')}},
        {"several", "Ab1", {byte('A'), byte('b'), byte('1')}},
        {"Enter", "\r", {byte(13)}},
        {"Ctrl-J", "\n", {byte(10)}},
        {"Ctrl-C", "\x03", {byte(3)}},
        {"Tab", "\t", {byte(9)}},
        {"Ctrl-A", "\x01", {byte(1)}},
        {"Ctrl-]", "\x1d", {byte(0x1d)}},
        {"Ctrl-\\", "\x1c", {byte(0x1c)}},
        {"Ctrl-^", "\x1e", {byte(0x1e)}},
        {"Ctrl-_", "\x1f", {byte(0x1f)}},
        {"NUL", std::string(1, '\0'), {byte(0)}},
        {"Backspace as DEL", "\x7f", {byte(8)}},
        {"Backspace as Ctrl-H", "\x08", {byte(8)}},
    });
}

TEST(KeyDecoderTest, CursorKeysInCsiAndSs3Forms) {
    expectCases({
        {"Up", "\x1b[A", {key(Key::Up)}},
        {"Down", "\x1b[B", {key(Key::Down)}},
        {"Right", "\x1b[C", {key(Key::Right)}},
        {"Left", "\x1b[D", {key(Key::Left)}},
        {"Home", "\x1b[H", {key(Key::Home)}},
        {"End", "\x1b[F", {key(Key::End)}},
        {"Up, application mode", "\x1bOA", {key(Key::Up)}},
        {"Down, application mode", "\x1bOB", {key(Key::Down)}},
        {"Right, application mode", "\x1bOC", {key(Key::Right)}},
        {"Left, application mode", "\x1bOD", {key(Key::Left)}},
        {"Home, application mode", "\x1bOH", {key(Key::Home)}},
        {"End, application mode", "\x1bOF", {key(Key::End)}},
        {"Left with explicit 1", "\x1b[1D", {key(Key::Left)}},
    });
}

TEST(KeyDecoderTest, EditingKeysInTildeForm) {
    expectCases({
        {"Home (VT)", "\x1b[1~", {key(Key::Home)}},
        {"Insert", "\x1b[2~", {key(Key::Insert)}},
        {"Delete", "\x1b[3~", {key(Key::Delete)}},
        {"End (VT)", "\x1b[4~", {key(Key::End)}},
        {"PgUp", "\x1b[5~", {key(Key::PageUp)}},
        {"PgDn", "\x1b[6~", {key(Key::PageDown)}},
        {"Home (rxvt)", "\x1b[7~", {key(Key::Home)}},
        {"End (rxvt)", "\x1b[8~", {key(Key::End)}},
    });
}

TEST(KeyDecoderTest, FunctionKeysInEveryForm) {
    expectCases({
        {"F1 SS3", "\x1bOP", {key(Key::F1)}},
        {"F2 SS3", "\x1bOQ", {key(Key::F2)}},
        {"F3 SS3", "\x1bOR", {key(Key::F3)}},
        {"F4 SS3", "\x1bOS", {key(Key::F4)}},
        {"F1 CSI letter", "\x1b[P", {key(Key::F1)}},
        {"F4 CSI letter", "\x1b[S", {key(Key::F4)}},
        {"F1 tilde", "\x1b[11~", {key(Key::F1)}},
        {"F2 tilde", "\x1b[12~", {key(Key::F2)}},
        {"F3 tilde", "\x1b[13~", {key(Key::F3)}},
        {"F4 tilde", "\x1b[14~", {key(Key::F4)}},
        {"F5", "\x1b[15~", {key(Key::F5)}},
        {"F6", "\x1b[17~", {key(Key::F6)}},
        {"F7", "\x1b[18~", {key(Key::F7)}},
        {"F8", "\x1b[19~", {key(Key::F8)}},
        {"F9", "\x1b[20~", {key(Key::F9)}},
        {"F10", "\x1b[21~", {key(Key::F10)}},
        {"F11", "\x1b[23~", {key(Key::F11)}},
        {"F12", "\x1b[24~", {key(Key::F12)}},
        {"F1 Linux console", "\x1b[[A", {key(Key::F1)}},
        {"F3 Linux console", "\x1b[[C", {key(Key::F3)}},
        {"F5 Linux console", "\x1b[[E", {key(Key::F5)}},
    });
}

TEST(KeyDecoderTest, ModifierParameterGivesShiftAltCtrl) {
    expectCases({
        {"Shift-Left", "\x1b[1;2D", {key(Key::Left, shift)}},
        {"Alt-Left", "\x1b[1;3D", {key(Key::Left, alt)}},
        {"Shift-Alt-Left", "\x1b[1;4D", {key(Key::Left, shift | alt)}},
        {"Ctrl-Left", "\x1b[1;5D", {key(Key::Left, ctrl)}},
        {"Ctrl-Right", "\x1b[1;5C", {key(Key::Right, ctrl)}},
        {"Ctrl-Shift-Right", "\x1b[1;6C", {key(Key::Right, ctrl | shift)}},
        {"Ctrl-Alt-Up", "\x1b[1;7A", {key(Key::Up, ctrl | alt)}},
        {"Ctrl-Shift-Alt-Down", "\x1b[1;8B", {key(Key::Down, ctrl | shift | alt)}},
        {"Meta counts as Alt", "\x1b[1;9D", {key(Key::Left, alt)}},
        {"Ctrl-Home", "\x1b[1;5H", {key(Key::Home, ctrl)}},
        {"Ctrl-End", "\x1b[1;5F", {key(Key::End, ctrl)}},
        {"Ctrl-Home tilde", "\x1b[1;5~", {key(Key::Home, ctrl)}},
        {"Ctrl-End tilde", "\x1b[4;5~", {key(Key::End, ctrl)}},
        {"Ctrl-PgDn", "\x1b[6;5~", {key(Key::PageDown, ctrl)}},
        {"Ctrl-PgUp", "\x1b[5;5~", {key(Key::PageUp, ctrl)}},
        {"Shift-Del", "\x1b[3;2~", {key(Key::Delete, shift)}},
        {"Ctrl-Ins", "\x1b[2;5~", {key(Key::Insert, ctrl)}},
        {"Shift-F1", "\x1b[1;2P", {key(Key::F1, shift)}},
        {"Ctrl-F2", "\x1b[1;5Q", {key(Key::F2, ctrl)}},
        {"Alt-F3", "\x1b[1;3R", {key(Key::F3, alt)}},
        {"Ctrl-Shift-F4", "\x1b[1;6S", {key(Key::F4, ctrl | shift)}},
        {"Shift-F5", "\x1b[15;2~", {key(Key::F5, shift)}},
        {"Ctrl-F10", "\x1b[21;5~", {key(Key::F10, ctrl)}},
        {"Alt-F10", "\x1b[21;3~", {key(Key::F10, alt)}},
        {"Shift-F11", "\x1b[23;2~", {key(Key::F11, shift)}},
        {"Ctrl-F12", "\x1b[24;5~", {key(Key::F12, ctrl)}},
        {"Alt-F12", "\x1b[24;3~", {key(Key::F12, alt)}},
        {"Shift-F1, old xterm SS3", "\x1bO2P", {key(Key::F1, shift)}},
        {"Ctrl-F1, SS3 with 1;5", "\x1bO1;5P", {key(Key::F1, ctrl)}},
        {"Ctrl-Left, rxvt", "\x1bOd", {key(Key::Left, ctrl)}},
        {"Ctrl-Right, rxvt", "\x1bOc", {key(Key::Right, ctrl)}},
        {"Alt-Up as Esc Esc sequence", "\x1b\x1b[A", {key(Key::Up, alt)}},
    });
}

TEST(KeyDecoderTest, EscapeAndAltKeys) {
    expectCases({
        {"lone Esc after the wait", "\x1b", {byte(27)}},
        {"Alt-x", "\x1bx", {byte('x', alt)}},
        {"Alt-Shift-X", "\x1bX", {byte('X', alt)}},
        {"Alt-digit",
         "\x1b"
         "5",
         {byte('5', alt)}},
        {"Alt-Backspace", "\x1b\x7f", {byte(8, alt)}},
        {"Alt-[ after the wait", "\x1b[", {byte('[', alt)}},
        {"Alt-O after the wait", "\x1bO", {byte('O', alt)}},
        {"Esc Esc after the wait", "\x1b\x1b", {byte(27, alt)}},
        {"three Escs", "\x1b\x1b\x1b", {byte(27), byte(27, alt)}},
        {"Esc then a key after it", "\x1b\x1b[D", {key(Key::Left, alt)}},
        {"Esc before a non-ASCII character", "\x1b\xc3\xa9", {byte(27), byte(0x82)}},
    });
}

TEST(KeyDecoderTest, UnknownSequencesAreSwallowedWhole) {
    expectCases({
        {"unknown final", "\x1b[5z", {}},
        {"unknown tilde number", "\x1b[99~", {}},
        {"private marker", "\x1b[?1;2c", {}},
        {"intermediate byte", "\x1b[1 q", {}},
        {"focus report", "\x1b[I", {}},
        {"too many parameters", "\x1b[1;2;3;4;5D", {}},
        {"modifier on a non-1 first parameter", "\x1b[2;5D", {}},
        {"mouse report", "\x1b[<0;10;5M", {}},
        {"huge parameter", "\x1b[123456789012~", {}},
        {"unknown SS3 final", "\x1bOx", {}},
        {"unknown Linux console final", "\x1b[[Z", {}},
        {"shift-tab", "\x1b[Z", {}},
        {"keys around an unknown sequence", "a\x1b[5zb", {byte('a'), byte('b')}},
        {"sequence never finished", "\x1b[1;5", {}},
        {"control byte breaks a sequence off", "\x1b[1\r", {byte(13)}},
        {"Esc restarts inside a sequence", "\x1b[1\x1b[C", {key(Key::Right)}},
    });
}

TEST(KeyDecoderTest, KeypadEnterInApplicationMode) {
    expectCases({{"keypad Enter", "\x1bOM", {byte(13)}}});
}

TEST(KeyDecoderTest, Utf8CharactersOfThePcSetAreTypedAsTheirByte) {
    expectCases({
        {"e acute", "\xc3\xa9", {byte(0x82)}},
        {"u umlaut", "\xc3\xbc", {byte(0x81)}},
        {"pound sign", "\xc2\xa3", {byte(0x9C)}},
        {"no-break space", "\xc2\xa0", {byte(0xFF)}},
        {"full block", "\xe2\x96\x88", {byte(0xDB)}},
        {"box corner", "\xe2\x95\x94", {byte(0xC9)}},
        {"Greek alpha", "\xce\xb1", {byte(0xE0)}},
        {"Greek beta for sharp s", "\xce\xb2", {byte(0xE1)}},
        {"euro sign is not in the set", "\xe2\x82\xac", {refused}},
        {"emoji", "\xf0\x9f\x98\x80", {refused}},
        {"glyph of a control byte", "\xe2\x99\xa5", {refused}},
        {"house glyph of 127", "\xe2\x8c\x82", {refused}},
        {"stray continuation byte", "\x80", {refused}},
        {"invalid lead byte", "\xff", {refused}},
        {"overlong form of a slash", "\xc0\xaf", {refused, refused}},
        {"overlong three-byte form", "\xe0\x80\xa9", {refused}},
        {"surrogate", "\xed\xa0\x80", {refused}},
        {"character broken off by a letter",
         "\xc3"
         "a",
         {refused, byte('a')}},
        {"character broken off by a sequence", "\xe2\x96\x1b[D", {refused, key(Key::Left)}},
        {"character never finished", "\xe2\x96", {refused}},
        {"text around a character", "a\xc3\xa9z", {byte('a'), byte(0x82), byte('z')}},
    });
}

TEST(KeyDecoderTest, WithoutUtf8BytesAbove127AreRefused) {
    expectCases(
        {
            {"latin-1 e acute", "\xe9", {refused}},
            {"ASCII stays", "a\r", {byte('a'), byte(13)}},
            {"sequences stay", "\x1b[1;5D", {key(Key::Left, ctrl)}},
        },
        false);
}

TEST(KeyDecoderTest, PendingOnlyWhileASequenceIsUnfinished) {
    KeyDecoder decoder;
    EXPECT_FALSE(decoder.pending());
    EXPECT_TRUE(decoder.feed(0x1b).empty());
    EXPECT_TRUE(decoder.pending());
    EXPECT_TRUE(decoder.feed('[').empty());
    EXPECT_TRUE(decoder.pending());
    EXPECT_EQ(decoder.feed('D'), std::vector<KeyEvent>{key(Key::Left)});
    EXPECT_FALSE(decoder.pending());
    EXPECT_TRUE(decoder.flush().empty());

    EXPECT_TRUE(decoder.feed(0xc3).empty());
    EXPECT_TRUE(decoder.pending());
    decoder.reset();
    EXPECT_FALSE(decoder.pending());
    EXPECT_EQ(decoder.feed('a'), std::vector<KeyEvent>{byte('a')});
}

}  // namespace
}  // namespace wavecopy::host
