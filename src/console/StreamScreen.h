#pragma once

#include "console/ByteSink.h"
#include "console/ScreenObserver.h"

namespace wavecopy {

// The back end for an output that is not a terminal (a file or a pipe): writes what the screen
// shows in reading order. Glyphs go out as the bytes they are, every line end (a wrap at column 80
// too) as "\n", a cleared screen as "\f", the bell as "\a". Cursor moves and redraws write nothing,
// and no page hides anything: output to the hidden page is written as well.
class StreamScreen final : public ScreenObserver {
  public:
    explicit StreamScreen(ByteSink& sink) : sink_(sink) {}

    void glyphShown(int page, int row, int column, unsigned char byte) override;
    void lineEnded(int page, bool scrolled) override;
    void cursorMoved(int, int, int) override {}
    void screenCleared(int page, bool bottomRowToo) override;
    void bell() override;
    void pagesSelected(int, int) override {}
    void keyLabelsChanged(bool) override {}
    void flush() override;

  private:
    ByteSink& sink_;
};

}  // namespace wavecopy
