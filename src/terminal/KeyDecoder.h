#pragma once

#include <array>
#include <vector>

#include "console/KeyEvent.h"

namespace wavecopy::host {

// Turns the bytes a terminal sends for key presses into key events: plain and control bytes, the
// xterm, VT and Linux console sequences of the editing and function keys with their modifiers,
// Alt as a leading Esc, and UTF-8 characters as their PC character set byte. Sequences it does
// not know are swallowed whole.
//
// A lone Esc cannot be told from the start of a sequence by its byte alone: while `pending()` is
// true, the reader waits a short time for the next byte and calls `flush()` when none comes.
class KeyDecoder {
  public:
    // With `utf8Input` false, bytes above 127 are refused: their meaning depends on a character
    // set that is not known here.
    explicit KeyDecoder(bool utf8Input = true);

    // Decodes one more byte; gives the keys it completes (none, one, or two when it breaks off an
    // unfinished character).
    std::vector<KeyEvent> feed(unsigned char byte);

    // A sequence or character has begun and is not complete.
    bool pending() const { return state_ != State::Free; }

    // No further byte came in time: gives what the bytes so far stand for alone (a lone Esc, an
    // Alt key) and starts afresh.
    std::vector<KeyEvent> flush();

    // Forgets any unfinished sequence.
    void reset();

  private:
    enum class State {
        Free,
        Escape,
        CsiParameters,
        CsiIntermediate,
        LinuxFunction,
        Ss3,
        Utf8,
    };

    void feedFree(unsigned char byte, std::vector<KeyEvent>& keys);
    void feedEscape(unsigned char byte, std::vector<KeyEvent>& keys);
    void feedCsi(unsigned char byte, std::vector<KeyEvent>& keys);
    void feedCsiIntermediate(unsigned char byte, std::vector<KeyEvent>& keys);
    void feedLinuxFunction(unsigned char byte, std::vector<KeyEvent>& keys);
    void feedSs3(unsigned char byte, std::vector<KeyEvent>& keys);
    void feedUtf8(unsigned char byte, std::vector<KeyEvent>& keys);

    void beginSequence(State state);
    void addParameterDigit(unsigned char digit);
    void nextParameter();
    void finishCsi(unsigned char final, std::vector<KeyEvent>& keys);
    void finishSs3(unsigned char final, std::vector<KeyEvent>& keys);
    void emitKey(KeyEvent key, int modifierParameter, std::vector<KeyEvent>& keys) const;
    void beginUtf8(unsigned char lead, std::vector<KeyEvent>& keys);

    static constexpr int maxParameters = 4;

    bool utf8Input_;
    State state_ = State::Free;
    bool altPrefix_ = false;  // Esc Esc: Alt with the key that follows
    std::array<int, maxParameters> parameters_{};
    int parameterCount_ = 0;  // parameters begun; the last one may still grow
    bool sawParameterByte_ = false;
    bool unknownSequence_ = false;  // private markers, intermediates, too many parameters
    char32_t codePoint_ = 0;
    int continuationBytes_ = 0;
    char32_t smallestCodePoint_ = 0;
};

}  // namespace wavecopy::host
