#pragma once

#include "console/Text.h"

namespace wavecopy {

// What a back end sees of the screen model: each change, after the model has made it. The model is
// the truth for cells, cursor and print position; a back end only mirrors it (a text stream, or a
// terminal through ANSI sequences). Rows count from 1, columns from 0.
class ScreenObserver {
  public:
    virtual ~ScreenObserver() = default;

    // A glyph was put into a cell of a page; the cursor now stands behind it.
    virtual void glyphShown(int page, int row, int column, unsigned char byte) = 0;
    // A line end on a page; `scrolled` when the text area moved up by one row to make room.
    virtual void lineEnded(int page, bool scrolled) = 0;
    // The cursor of a page moved without showing anything (control bytes, entry editing, pages).
    virtual void cursorMoved(int page, int row, int column) = 0;
    // The text area of a page was cleared, and the bottom row too when `bottomRowToo`.
    virtual void screenCleared(int page, bool bottomRowToo) = 0;
    virtual void bell() = 0;
    virtual void pagesSelected(int activePage, int visiblePage) = 0;
    // The key-label line on the bottom row was switched on or off.
    virtual void keyLabelsChanged(bool shown) = 0;

    // The entry editor redrew cells of a row in place: `bytes` now stand from `column` on. Nothing
    // new was shown, so a text stream writes nothing for it.
    virtual void cellsRedrawn(int /*page*/, int /*row*/, int /*column*/, const Text& /*bytes*/) {}
    // The text area of a page moved up one row to make room for a redrawn entry line.
    virtual void textAreaScrolled(int /*page*/) {}
    // Input is about to be read (or the program ends): what was shown must reach the user now.
    virtual void flush() {}
};

}  // namespace wavecopy
