#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/Console.h"
#include "console/ScreenObserver.h"
#include "console/Text.h"

namespace wavecopy::host {

class TerminalOutput;

// How glyphs reach the terminal: the PC character set as UTF-8, or, when the terminal's character
// set is not UTF-8, printable ASCII as it is and '?' for every other glyph.
enum class GlyphSet { Utf8, Ascii };

// Shows page 0 of the screen model on an ANSI/VT terminal. The text area is every terminal row
// but the bottom one, set as the scrolling region so that scrolling leaves the bottom row alone;
// page 1 is never shown. Every change goes out as one write. A window narrower than the screen's
// lines shows a notice instead, and nothing else until a redraw in a window wide enough.
class TerminalScreen : public ScreenObserver {
  public:
    TerminalScreen(TerminalOutput& output, int rows, GlyphSet glyphs,
                   int columns = Console::lineWidth);
    TerminalScreen(const TerminalScreen&) = delete;
    TerminalScreen& operator=(const TerminalScreen&) = delete;

    // Sets the terminal's modes and scrolling region and puts the cursor where output begins,
    // which it returns: where `cursor` stands, except on the bottom row, outside the text area;
    // from there the whole terminal is scrolled up one row first and output begins on the row
    // above.
    CellPosition start(CellPosition cursor);
    // Shows the model again after the terminal changed its size or was handed back and taken
    // again: new scrolling region, then page 0 (one text of cells per row, the bottom row last)
    // and the key-label line drawn again. The cursor goes to `page0Cursor`, or where page 0's
    // cursor stood when page 1 is being written. Too few `columns` show the notice instead.
    void redraw(const std::vector<Text>& page0Rows, std::optional<CellPosition> page0Cursor,
                int columns = Console::lineWidth);

    // The notice of a window too narrow, in rows of at most `columns` characters (broken
    // between words where a row would be too long).
    static std::vector<std::string> narrowWindowNotice(int columns);

    void glyphShown(int page, int row, int column, unsigned char byte) override;
    void lineEnded(int page, bool scrolled) override;
    void cursorMoved(int page, int row, int column) override;
    void screenCleared(int page, bool bottomRowToo) override;
    void bell() override;
    void pagesSelected(int activePage, int visiblePage) override;
    void keyLabelsChanged(bool shown) override;
    // Runs `awaited` each time input is about to be read.
    void flush() override;
    void onInputAwaited(std::function<void()> awaited) { inputAwaited_ = std::move(awaited); }
    void cellsRedrawn(int page, int row, int column, const Text& bytes) override;
    void textAreaScrolled(int page) override;

    // The bottom row while the key-label line is shown: the numbers of function keys 1 to 10,
    // each at the start of its 8 columns, no key having a text.
    static Text keyLabelLine();

  private:
    int textRows() const { return rows_ - 1; }
    bool tooNarrow() const { return columns_ < Console::lineWidth; }
    void appendNarrowWindowNotice(std::string& out);
    void appendGlyph(std::string& out, unsigned char byte) const;
    void appendCells(std::string& out, const Text& cells) const;
    void moveCursor(std::string& out, CellPosition position);
    void drawBottomRow(std::string& out, const Text& cells);
    void send(const std::string& bytes);

    TerminalOutput& output_;
    int rows_;
    GlyphSet glyphs_;
    int columns_;
    CellPosition page0Cursor_;
    std::optional<CellPosition> terminalCursor_;  // unknown after writes that may clip or wrap
    bool keyLabelsShown_ = false;
    std::function<void()> inputAwaited_;
};

}  // namespace wavecopy::host
