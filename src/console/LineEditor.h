#pragma once

#include <cstddef>

#include "console/Console.h"
#include "console/KeyEvent.h"
#include "console/Text.h"

namespace wavecopy {

inline constexpr std::size_t entryLimit = 255;

// What the editor wants after a key: more keys, or the entry is finished (Enter), or broken off
// (Ctrl-C, Ctrl-Break).
enum class EditStatus { more, done, brokenOff };

// The editing actions a key can be bound to.
enum class EditAction {
    typeCharacter,
    deleteLeft,
    deleteUnder,
    moveLeft,
    moveRight,
    moveHome,
    moveEnd,
    previousWord,
    nextWord,
    deleteToEnd,
    clearLine,
    tabulate,
    toggleInsert,
    toggleKeyLabels,
    ignore,  // Ctrl-J: does nothing, but ends insert mode like the cursor moves
    nothing,
    finish,
    breakOff,
    ringBell,
};

// The action a key is bound to on the PC keyboard.
EditAction actionFor(const KeyEvent& key);

// Edits one entry line of up to 255 characters at the console's cursor, fed one key at a time.
// The line is shown through the console, which keeps the cursor and print position right as the
// line runs over rows and scrolls.
class LineEditor {
  public:
    explicit LineEditor(Console& console) : console_(console) {}

    // Begins a fresh, empty entry at the cursor, in overwrite mode.
    void start();
    EditStatus feed(const KeyEvent& key);
    // Puts the cursor behind the last character of the line.
    void moveCursorToEnd();

    const Text& line() const { return line_; }
    std::size_t editPosition() const { return position_; }
    bool insertMode() const { return insertMode_; }

  private:
    void typeCharacter(unsigned char byte);
    void deleteLeft();
    void deleteUnder();
    void moveLeft();
    void moveRight();
    void moveHome();
    void moveEnd();
    void previousWord();
    void nextWord();
    void deleteToEnd();
    void clearLine();
    void tabulate();
    void toggleInsert();
    void toggleKeyLabels();

    bool type(unsigned char byte);
    void show();

    Console& console_;
    CellPosition origin_;
    long originScrolledRows_ = 0;  // the console's scrolled rows when `origin_` was last right
    Text line_;
    std::size_t position_ = 0;
    std::size_t shownLength_ = 0;
    bool insertMode_ = false;
    // The entry began behind a full row (p = 80): its first glyph opens the next row.
    bool rowToOpen_ = false;
};

}  // namespace wavecopy
