/*
 * Edits one entry line on the console, key by key. start() must run before the first feed(), as it
 * ties the line to the cursor's place. feed() turns a key into an action through two binding
 * tables and applies it to the text, position and insert mode held in the editor. When the text or
 * position has changed, show() redraws the whole line, using the length and scroll count
 * remembered from the last drawing to find the line again and blank what is left over.
 */
#include "console/LineEditor.h"

#include <algorithm>
#include <array>

namespace wavecopy {

// ---------------------------------------------------------------------------------------------
// Key bindings of the PC keyboard
// ---------------------------------------------------------------------------------------------

namespace {

struct ByteBinding {
    unsigned char byte;
    EditAction action;
};

// Control bytes with a meaning; every other byte is typed as a character.
constexpr std::array<ByteBinding, 20> byteBindings{{
    {2, EditAction::previousWord},      // Ctrl-B
    {3, EditAction::breakOff},          // Ctrl-C
    {5, EditAction::deleteToEnd},       // Ctrl-E
    {6, EditAction::nextWord},          // Ctrl-F
    {7, EditAction::ringBell},          // Ctrl-G
    {8, EditAction::deleteLeft},        // Backspace
    {9, EditAction::tabulate},          // Tab
    {10, EditAction::ignore},           // Ctrl-J
    {11, EditAction::moveHome},         // Ctrl-K
    {12, EditAction::ringBell},         // Ctrl-L
    {13, EditAction::finish},           // Enter
    {14, EditAction::moveEnd},          // Ctrl-N
    {18, EditAction::toggleInsert},     // Ctrl-R
    {20, EditAction::toggleKeyLabels},  // Ctrl-T
    {21, EditAction::clearLine},        // Ctrl-U
    {27, EditAction::clearLine},        // Esc
    {28, EditAction::moveRight},        // Ctrl-Backslash
    {29, EditAction::moveLeft},         // Ctrl-]
    {30, EditAction::ringBell},         // Ctrl-^
    {31, EditAction::ringBell},         // Ctrl-_
}};

// Which modifiers an extended key binding asks for. Shift alone counts as no modifier for the
// editing keys, as on the PC keypad.
enum class Held { noCtrlOrAlt, ctrlOnly, anything, shiftCtrlOrAlt };

struct ExtendedBinding {
    Key key;
    Held held;
    EditAction action;
};

// Searched in order, the first match wins; an extended key without a match does nothing.
constexpr std::array<ExtendedBinding, 17> extendedBindings{{
    {Key::Left, Held::ctrlOnly, EditAction::previousWord},
    {Key::Left, Held::noCtrlOrAlt, EditAction::moveLeft},
    {Key::Right, Held::ctrlOnly, EditAction::nextWord},
    {Key::Right, Held::noCtrlOrAlt, EditAction::moveRight},
    {Key::Home, Held::ctrlOnly, EditAction::ringBell},
    {Key::Home, Held::noCtrlOrAlt, EditAction::moveHome},
    {Key::End, Held::ctrlOnly, EditAction::deleteToEnd},
    {Key::End, Held::noCtrlOrAlt, EditAction::moveEnd},
    {Key::Insert, Held::noCtrlOrAlt, EditAction::toggleInsert},
    {Key::Delete, Held::noCtrlOrAlt, EditAction::deleteUnder},
    {Key::PageDown, Held::ctrlOnly, EditAction::ringBell},
    {Key::Up, Held::anything, EditAction::ringBell},
    {Key::Down, Held::anything, EditAction::ringBell},
    {Key::F11, Held::shiftCtrlOrAlt, EditAction::ringBell},
    {Key::F12, Held::shiftCtrlOrAlt, EditAction::ringBell},
    {Key::Break, Held::anything, EditAction::breakOff},
    {Key::Refused, Held::anything, EditAction::ringBell},
}};

bool matches(Held held, const KeyEvent& key) {
    switch (held) {
        case Held::noCtrlOrAlt:
            return !key.ctrl && !key.alt;
        case Held::ctrlOnly:
            // Ctrl and Alt together meet neither this case nor the one above, so Ctrl-Alt-Left
            // finds no binding.
            return key.ctrl && !key.alt;
        case Held::anything:
            return true;
        case Held::shiftCtrlOrAlt:
            return key.shift || key.ctrl || key.alt;
    }
    return false;
}

bool isLetter(unsigned char byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

bool isWordCharacter(unsigned char byte) {
    // Bytes above 127 do not count, so previousWord and nextWord treat them as gaps between words.
    return isLetter(byte) || (byte >= '0' && byte <= '9');
}

// The actions that end insert mode before they act.
bool endsInsertMode(EditAction action) {
    switch (action) {
        case EditAction::moveLeft:
        case EditAction::moveRight:
        case EditAction::moveHome:
        case EditAction::moveEnd:
        case EditAction::previousWord:
        case EditAction::nextWord:
        case EditAction::deleteToEnd:
        case EditAction::clearLine:
        case EditAction::ignore:
        case EditAction::finish:
        case EditAction::breakOff:
            return true;
        // Typing, single deletions and tabs leave the mode as it is. toggleInsert has to be in
        // this group too: if the mode were ended first, its flip would start from false and could
        // not switch insert mode off.
        default:
            return false;
    }
}

}  // namespace

EditAction actionFor(const KeyEvent& key) {
    if (key.key == Key::Byte) {
        // Alt is tested before the byte table, so Alt with a control byte does nothing instead of
        // running that byte's action.
        if (key.alt) {
            // Alt with a letter has no character on the PC keyboard.
            return isLetter(key.byte) ? EditAction::ringBell : EditAction::nothing;
        }
        for (const ByteBinding& binding : byteBindings) {
            if (binding.byte == key.byte) {
                return binding.action;
            }
        }
        return EditAction::typeCharacter;
    }
    for (const ExtendedBinding& binding : extendedBindings) {
        if (binding.key == key.key && matches(binding.held, key)) {
            return binding.action;
        }
    }
    return EditAction::nothing;
}

// ---------------------------------------------------------------------------------------------
// Editing
// ---------------------------------------------------------------------------------------------

void LineEditor::start() {
    // The origin and the scroll count are a pair: a later count minus this one tells how many rows
    // the origin has moved up since.
    origin_ = console_.cursorPosition();
    originScrolledRows_ = console_.scrolledRows();
    // At print position 80 the row has no cell left for the entry. The new row is opened by the
    // first show(), not here, so an entry finished without any change leaves the screen alone.
    rowToOpen_ = console_.printPosition() == Console::lineWidth;
    line_.clear();
    position_ = 0;
    shownLength_ = 0;
    insertMode_ = false;
}

EditStatus LineEditor::feed(const KeyEvent& key) {
    const EditAction action = actionFor(key);
    if (endsInsertMode(action)) {
        insertMode_ = false;
    }
    // Comparing with a copy spares the actions from reporting their changes. Home at the start of
    // the line, or a character refused at the limit, causes no redraw.
    const Text lineBefore = line_;
    const std::size_t positionBefore = position_;
    switch (action) {
        case EditAction::typeCharacter:
            typeCharacter(key.byte);
            break;
        case EditAction::deleteLeft:
            deleteLeft();
            break;
        case EditAction::deleteUnder:
            deleteUnder();
            break;
        case EditAction::moveLeft:
            moveLeft();
            break;
        case EditAction::moveRight:
            moveRight();
            break;
        case EditAction::moveHome:
            moveHome();
            break;
        case EditAction::moveEnd:
            moveEnd();
            break;
        case EditAction::previousWord:
            previousWord();
            break;
        case EditAction::nextWord:
            nextWord();
            break;
        case EditAction::deleteToEnd:
            deleteToEnd();
            break;
        case EditAction::clearLine:
            clearLine();
            break;
        case EditAction::tabulate:
            tabulate();
            break;
        case EditAction::toggleInsert:
            toggleInsert();
            break;
        case EditAction::toggleKeyLabels:
            toggleKeyLabels();
            break;
        case EditAction::ringBell:
            console_.bell();
            break;
        case EditAction::ignore:
        case EditAction::nothing:
            break;
        case EditAction::finish:
            // Finishing and breaking off skip the redraw, as neither has changed the line or the
            // position.
            return EditStatus::done;
        case EditAction::breakOff:
            return EditStatus::brokenOff;
    }
    if (line_ != lineBefore || position_ != positionBefore) {
        show();
    }
    return EditStatus::more;
}

void LineEditor::moveCursorToEnd() {
    // With the cursor already at the end nothing is drawn, so an empty line still waiting for its
    // new row does not open it.
    if (position_ != line_.size()) {
        position_ = line_.size();
        show();
    }
}

void LineEditor::show() {
    // Happens at most once per entry. The line end may itself scroll, so origin and scroll count
    // are both read afresh behind it.
    if (rowToOpen_) {
        console_.lineEnd();
        origin_ = console_.cursorPosition();
        originScrolledRows_ = console_.scrolledRows();
        rowToOpen_ = false;
    }
    // The screen may have moved up under the line since it was last drawn (a smaller window).
    origin_.row -= static_cast<int>(console_.scrolledRows() - originScrolledRows_);
    // Cells the last drawing covered and this one does not: 10 shown and 7 left gives 3 to blank.
    // The comparison keeps the unsigned difference from wrapping.
    const std::size_t stale = shownLength_ > line_.size() ? shownLength_ - line_.size() : 0;
    console_.drawEntry(origin_, line_, stale, position_);
    // drawEntry corrects origin_ for the scrolling it causes. Keeping the older count would
    // subtract those rows a second time at the next show().
    originScrolledRows_ = console_.scrolledRows();
    shownLength_ = line_.size();
}

// Puts one byte into the line and steps behind it, or rings the bell and gives false when the line
// is full. The limit applies only when the line would grow, so a full line can still be overtyped.
bool LineEditor::type(unsigned char byte) {
    // At the end of the line there is nothing to overtype, so the byte is appended even with
    // insert mode off.
    const bool extends = position_ == line_.size() || insertMode_;
    if (extends && line_.size() >= entryLimit) {
        console_.bell();
        return false;
    }
    if (extends) {
        line_.insert(position_, 1, static_cast<char>(byte));
    } else {
        line_[position_] = static_cast<char>(byte);
    }
    ++position_;
    return true;
}

void LineEditor::typeCharacter(unsigned char byte) {
    type(byte);
}

void LineEditor::deleteLeft() {
    if (position_ > 0) {
        --position_;
    }
    deleteUnder();
}

void LineEditor::deleteUnder() {
    if (position_ < line_.size()) {
        line_.erase(position_, 1);
    }
}

void LineEditor::moveLeft() {
    if (position_ > 0) {
        --position_;
    }
}

void LineEditor::moveRight() {
    if (position_ < line_.size()) {
        ++position_;
    } else {
        // Behind the last character the move adds a blank, and at the length limit it rings the
        // bell as typing does.
        type(' ');
    }
}

void LineEditor::moveHome() {
    position_ = 0;
}

void LineEditor::moveEnd() {
    position_ = line_.size();
}

void LineEditor::previousWord() {
    auto wordAt = [this](std::size_t at) { return isWordCharacter(line_[at]); };
    // Skips the gap first and then the word, ending on its first character: in "copy file" the
    // position goes from 9 to 5, then to 0.
    while (position_ > 0 && !wordAt(position_ - 1)) {
        --position_;
    }
    while (position_ > 0 && wordAt(position_ - 1)) {
        --position_;
    }
}

void LineEditor::nextWord() {
    auto wordAt = [this](std::size_t at) { return isWordCharacter(line_[at]); };
    // Takes the word first and the gap second, to land on the next word's start: in "copy file"
    // from 0 to 5, then to 9, the end of the line.
    while (position_ < line_.size() && wordAt(position_)) {
        ++position_;
    }
    while (position_ < line_.size() && !wordAt(position_)) {
        ++position_;
    }
}

void LineEditor::deleteToEnd() {
    // Relies on position_ never passing the line's length, a bound the moves and edits here all
    // keep. At the end of the line nothing is removed.
    line_.erase(position_);
}

void LineEditor::clearLine() {
    // shownLength_ keeps its old value, since show() needs it to blank the cells of the cleared
    // text.
    line_.clear();
    position_ = 0;
}

void LineEditor::tabulate() {
    // Tab stops are counted from the start of the entry, not from the screen's left edge: position
    // 5 takes 3 blanks, position 8 takes 8. The number is fixed beforehand because type() moves
    // position_.
    std::size_t blanks = 8 - position_ % 8;
    // Stops at the first refused blank, so a full line rings the bell once. With insert mode off
    // the blanks replace the characters they pass over.
    while (blanks > 0 && type(' ')) {
        --blanks;
    }
}

void LineEditor::toggleInsert() {
    insertMode_ = !insertMode_;
}

void LineEditor::toggleKeyLabels() {
    // Neither the line nor the position changes, so feed() does not redraw the entry afterwards.
    console_.toggleKeyLabels();
}

}  // namespace wavecopy
