#pragma once

#include "console/EntrySource.h"
#include "console/RedirectedEntry.h"
#include "console/ScreenObserver.h"

namespace wavecopy::host {

// Whether the terminal named by TERM cannot be driven by escape sequences: TERM unset, empty or
// "dumb".
bool terminalTypeIsDumb();

// The screen of line mode, for a terminal that shows no screen of its own: the stream's output,
// except what the terminal has shown already while it echoed an entry line as it was typed (the
// line, and the line end of the Enter key behind it).
class LineModeScreen final : public ScreenObserver {
  public:
    explicit LineModeScreen(ScreenObserver& stream) : stream_(stream) {}

    // From the start of an entry line to its end the terminal does the echoing; `enterPressed`
    // when the line was ended with Enter, which the terminal echoed as a line end.
    void entryEchoStarts();
    void entryEchoEnds(bool enterPressed);

    void glyphShown(int page, int row, int column, unsigned char byte) override;
    void lineEnded(int page, bool scrolled) override;
    void cursorMoved(int page, int row, int column) override;
    void screenCleared(int page, bool bottomRowToo) override;
    void bell() override;
    void pagesSelected(int activePage, int visiblePage) override;
    void keyLabelsChanged(bool shown) override;
    void flush() override;

  private:
    ScreenObserver& stream_;
    bool echoing_ = false;
    bool lineEndEchoed_ = false;  // the terminal moved to a new row after the entry
};

// Entry lines read from a terminal in its own line mode (cooked: the terminal edits and echoes
// each line), shown once on the screen of line mode.
class LineModeEntry final : public EntrySource {
  public:
    LineModeEntry(int terminalFd, LineModeScreen& screen);

    Text readEntry(Console& console) override;

  private:
    RedirectedEntry lines_;
    LineModeScreen& screen_;
};

}  // namespace wavecopy::host
