#pragma once

#include <vector>

#include "console/Text.h"

namespace wavecopy {

// The text screen as data: pages of rows of 80 cells, each page with its own cursor row and print
// position p. The text area is every row but the bottom one; line ends scroll the text area only.
// p runs from 0 to 80: at 80 the cursor stays on column 79 and the row is not yet ended, so the
// next glyph makes the line end first. Operations act on the active page; nothing here talks to a
// device or raises an error.
class ScreenModel {
  public:
    static constexpr int width = 80;
    static constexpr unsigned char blank = ' ';

    // `rows` counts the bottom row too and is at least 2; `pageCount` is at least 1.
    ScreenModel(int rows, int pageCount);

    int rows() const { return rows_; }
    int lastTextRow() const { return rows_ - 1; }
    int pageCount() const { return static_cast<int>(pages_.size()); }
    // Gives every page `rows` rows. The bottom row stays the bottom row; the text area keeps its
    // top rows, unless the cursor's row would no longer fit: then just enough rows leave at the
    // top for it to stand on the last text row.
    void resize(int rows);

    int activePage() const { return active_; }
    int visiblePage() const { return visible_; }
    // Both pages must exist; the pages keep their own cursors.
    void selectPages(int activePage, int visiblePage);

    // The cursor and p of the active page. The cursor's column is p, or 79 while p is 80.
    int cursorRow() const { return page().row; }
    int cursorColumn() const { return page().p == width ? width - 1 : page().p; }
    int printPosition() const { return page().p; }

    struct GlyphPlacement {
        bool lineEndedFirst = false;  // p was 80, so a line end came before the glyph
        bool scrolled = false;        // that line end scrolled the text area
        int row = 1;                  // where the glyph now stands
        int column = 0;
    };
    // Puts a glyph at the cursor (after a line end when p is 80); p advances by one.
    GlyphPlacement showGlyph(unsigned char byte);
    // How many rows the text area of the active page has moved up since the start, by scrolling
    // or by a resize: a position taken earlier is that many rows higher now.
    long scrolledRows() const { return page().scrolledRows; }
    // Cursor to column 0 of the next row; on the last text row or below it the text area scrolls
    // up instead and the cursor stands on the last text row. Returns whether it scrolled.
    bool lineEnd();
    // The text area moves up one row, its last row becomes blank; the bottom row stays.
    void scrollTextArea();

    // The cursor controls of the control bytes; none of them scrolls.
    void cursorHome();   // row 1, column 0
    void cursorRight();  // from column 79 to column 0 of the next row, not beyond the text area
    void cursorLeft();   // from column 0 to column 79 of the row above, not above row 1
    void cursorUp();     // not above row 1
    void cursorDown();   // not below the last text row
    void placeCursor(int row, int column);  // clamped to the screen
    void placeCursorBehindRow(int row);     // p = 80 on that row

    // Blanks the text area of the active page, the bottom row too when asked; cursor home.
    void clear(bool bottomRowToo);
    // Writes a cell of the active page without moving the cursor.
    void putCell(int row, int column, unsigned char byte);

    unsigned char cell(int page, int row, int column) const;
    Text rowText(int page, int row) const;

    bool keyLabelsShown() const { return keyLabelsShown_; }
    // Shows the key-label line on the bottom row of the active page, or blanks that row.
    void showKeyLabels(bool shown);

  private:
    struct Page {
        std::vector<Text> cells;  // cells[row - 1], each `width` bytes
        int row = 1;
        int p = 0;
        long scrolledRows = 0;
    };

    Page& page() { return pages_[static_cast<std::size_t>(active_)]; }
    const Page& page() const { return pages_[static_cast<std::size_t>(active_)]; }
    static Text blankRow() { return Text(width, static_cast<char>(blank)); }

    int rows_;
    std::vector<Page> pages_;
    int active_ = 0;
    int visible_ = 0;
    bool keyLabelsShown_ = false;
};

}  // namespace wavecopy
