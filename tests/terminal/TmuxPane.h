#pragma once

#include <string>
#include <vector>

namespace wavecopy::host {

// A detached tmux server with one pane (80x25 unless asked) running a shell command: keys go in
// through send-keys, the screen comes back through capture-pane. The server ends with the object.
class TmuxPane {
  public:
    explicit TmuxPane(const std::string& command, int columns = 80);
    ~TmuxPane();
    TmuxPane(const TmuxPane&) = delete;
    TmuxPane& operator=(const TmuxPane&) = delete;

    // Key names as tmux knows them (Enter, Home, C-Left, BSpace ...).
    void keys(const std::vector<std::string>& names) const;
    // Text typed as it is.
    void type(const std::string& text) const;

    // The window gets `rows` rows of `columns` columns; the program is told with SIGWINCH.
    void resize(int rows, int columns = 80);

    // The modes of the pane's terminal as `stty -g` prints them.
    std::string terminalModes() const;
    // What escape sequences set on the pane: "scrolling rows 0 to 24, autowrap 1" for an 80x25
    // pane as it starts (rows from 0).
    std::string screenModes() const;

    // The rows of the pane, trailing blanks removed.
    std::vector<std::string> screen() const;
    // Column and row of the cursor, both from 0.
    std::pair<int, int> cursor() const;

    // Waits until some row holds `text`; false after a few seconds without it.
    bool waitFor(const std::string& text) const;
    // Waits until row `row` (from 0) reads `text`.
    bool waitForRow(int row, const std::string& text) const;
    // Waits until the cursor stands right behind `text` at the end of a row.
    bool waitForPrompt(const std::string& text) const;

  private:
    std::string tmux(const std::string& arguments) const;

    std::string socket_;
    int rows_ = 25;
};

// `text` in single quotes for the shell.
std::string shellQuoted(const std::string& text);

}  // namespace wavecopy::host
