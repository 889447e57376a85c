#pragma once

#include "console/ByteSink.h"
#include "console/ProgressLine.h"

namespace wavecopy::host {

// Whether `descriptor` is a terminal that takes the progress line's escape sequences: not one
// whose TERM is unset, empty or "dumb", where the dialogue keeps to line mode too.
bool terminalTakesProgressLine(int descriptor);

// The progress line on a terminal: the line is rewritten in place from its first column, cut to
// one column less than the terminal is wide so that it never wraps; erasing it leaves the cursor
// at the start of an empty line.
class TerminalProgressLine final : public ProgressLine {
  public:
    // `terminal` is the descriptor asked for the width; the bytes go to `sink`.
    TerminalProgressLine(int terminal, ByteSink& sink) : terminal_(terminal), sink_(sink) {}
    ~TerminalProgressLine() override;
    TerminalProgressLine(const TerminalProgressLine&) = delete;
    TerminalProgressLine& operator=(const TerminalProgressLine&) = delete;

    void show(std::string_view text) override;
    void erase() override;

  private:
    // One write: back to the first column, the line erased, the text.
    void rewrite(std::string_view text);

    int terminal_;
    ByteSink& sink_;
    bool shown_ = false;
};

}  // namespace wavecopy::host
