#pragma once

#include <cstddef>
#include <cstdint>

#include "console/Text.h"

namespace wavecopy {

class ScreenObserver;
class EntrySource;

enum class Separator { Semicolon, Comma, EndOfLine };

struct PromptOptions {
    bool noQuestionMark = false;
    bool stayOnLine = false;
};

struct CellPosition {
    int row = 1;  // 1 is the top row
    int column = 0;
};

// The single path of the dialogue to and from the user: items printed in print zones on a text
// screen of two pages, the prompts with their line entry, hexadecimal text and page selection.
class Console {
  public:
    static constexpr int lineWidth = 80;
    static constexpr int printZoneWidth = 14;

    // `rows` counts the bottom row too: the text area is every row above it.
    // `highestPage` is the display's highest text page: 0 on a display without a second page.
    Console(ScreenObserver& observer, EntrySource& entries, int rows = 25, int highestPage = 1);
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    void printItem(std::int16_t value, Separator separator);
    void printItem(std::int32_t value, Separator separator);
    void printItem(double value, Separator separator);
    void printItem(const Text& text, Separator separator);
    void printItem(const char* text, Separator separator);

    static Text hexText(std::int32_t value);
    void clearScreen();
    // Raises 5 when a page is above the display's highest page.
    void setPages(int activePage, int visiblePage);

    Text promptText(const Text& prompt, PromptOptions options = {});
    std::int16_t promptInteger(const Text& prompt, PromptOptions options = {});

    // Shows bytes at the cursor of the active page without the fit rule; control bytes act.
    void writeDirect(const Text& bytes);
    void bell();

    // --- the line editor's and the back ends' view of the screen ---
    int rows() const;
    // Keeps the cursor's row in view: rows leave at the top when it would not fit.
    void resize(int rows);
    // Rows the active page's text area has moved up so far (scrolling, a smaller window).
    long scrolledRows() const;
    void placeCursor(CellPosition position);  // start-up: output begins where the cursor stands
    CellPosition cursorPosition() const;      // of the active page
    int printPosition() const;                // p of the active page, 0 to 80
    int activePage() const;
    int visiblePage() const;
    unsigned char cell(int page, int row, int column) const;
    Text rowText(int page, int row) const;  // the 80 cells of a row
    bool keyLabelsShown() const;
    void toggleKeyLabels();

    // Shows the bytes of an entry as glyphs at the cursor, wrapping and scrolling as text does.
    void echoGlyphs(const Text& bytes);
    // Redraws an entry line as glyphs from `origin` (moved up when the text area scrolls), blanks
    // `staleLength` further cells, and puts the cursor on `editPosition` of the line.
    void drawEntry(CellPosition& origin, const Text& line, std::size_t staleLength,
                   std::size_t editPosition);
    // A line end on the active page.
    void lineEnd();
    // Makes everything shown so far reach the user; the line entry calls it before reading input.
    void flush();

  private:
    // The line entry's source of entry lines, for the prompts.
    EntrySource& entrySource();

    struct State;
    State* state_;
};

}  // namespace wavecopy
